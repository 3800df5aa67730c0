#pragma once
// The key table: the text file that stands in for the PC-98's key assignments on a host.
// Each key number that has been set has one key line, in ascending order of numbers:
//     0x1a 1b 01 00 00 00 00
// the number (at least two digits) and the six bytes of its record, in lower-case
// hexadecimal. A key line is read in any letter case and with an LF, a CR LF or no line end
// (the last line of the file); lines of any other form are kept as they stand, after the key
// lines. This part knows only the text: each host layer reads and replaces the file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/keyassign.hpp"

namespace plat::keytab {

constexpr std::size_t size_limit = 1 << 20;  // a larger file is no table
constexpr std::size_t key_line_max = 25;     // "0xffff" and six bytes, with the LF

// The length of the line at the start of text, with its LF; all of text when it has none.
std::size_t line_length(std::span<const char> text);

// Whether line (one that line_length cut) is a key line; if it is, its number and record.
bool parse_key_line(std::span<const char> line, std::uint16_t& key, KeyData& data);

// Writes the key line as the table holds it, with its LF; returns its length.
std::size_t format_key_line(std::uint16_t key, const KeyData& data, std::span<char, key_line_max> out);

// Calls found(key, data) for each key line of text, in the order of the text.
template <class Found>
void for_each_key_line(std::span<const char> text, Found found) {
    while (!text.empty()) {
        const std::size_t length = line_length(text);
        std::uint16_t key;
        KeyData data;
        if (parse_key_line(text.first(length), key, data)) found(key, data);
        text = text.subspan(length);
    }
}

// Key numbers with their records: at most one record for each number.
struct KeySet {
    std::array<std::uint32_t, 65536 / 32> present;
    std::array<KeyData, 65536> data;
};

void set_key(KeySet& keys, std::uint16_t key, const KeyData& data);
bool has_key(const KeySet& keys, std::uint16_t key);

// Sets every key line of text in keys, a later line of a number over an earlier one.
void read_keys(std::span<const char> text, KeySet& keys);

// Sets every key of from in into.
void set_keys(KeySet& into, const KeySet& from);

constexpr std::size_t too_large = static_cast<std::size_t>(-1);

// The table that old becomes with the records of keys as its key lines: those in ascending
// order, then old's other lines as they stand. Returns its length, or too_large when it is
// longer than out (a table may not grow past size_limit).
std::size_t write_table(const KeySet& keys, std::span<const char> old, std::span<char> out);

}  // namespace plat::keytab
