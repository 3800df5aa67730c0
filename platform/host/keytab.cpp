/*
 * Converts between the text of a key table and sets of key records. Going in, line_length cuts off
 * one line at a time and parse_key_line decides whether it is a key line; what it accepts reaches
 * a KeySet through set_key. Going out, write_table formats the set's records and then copies those
 * old lines that parse_key_line refuses. A record counts only while its present bit is set, so a
 * KeySet's bits must be clear before its first use.
 */
#include "platform/host/keytab.hpp"

#include <algorithm>

namespace plat::keytab {
namespace {

constexpr char digits[] = "0123456789abcdef";

// The value of a hexadecimal digit in either case, or -1.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The number of digits that a key number is written with: two at least, no leading zero
// beyond them.
std::size_t key_digits(std::uint16_t key) { return key >= 0x1000 ? 4 : key >= 0x100 ? 3 : 2; }

// The line without its line end: LF, CR LF, or a CR that ends the file.
std::span<const char> content(std::span<const char> line) {
    // The LF goes first, so that CR LF loses both. Only one CR is dropped: a second one stays and
    // makes the line no key line.
    if (!line.empty() && line.back() == '\n') line = line.first(line.size() - 1);
    if (!line.empty() && line.back() == '\r') line = line.first(line.size() - 1);
    return line;
}

}  // namespace

std::size_t line_length(std::span<const char> text) {
    const auto lf = std::find(text.begin(), text.end(), '\n');
    // Counting the LF makes the length of non-empty text at least 1, so loops that cut off lines
    // always advance.
    return static_cast<std::size_t>(lf - text.begin()) + (lf == text.end() ? 0 : 1);
}

// Exactly the form that format_key_line writes, but for the letter case and the line end.
bool parse_key_line(std::span<const char> line, std::uint16_t& key, KeyData& data) {
    const std::span<const char> c = content(line);
    // The shortest key line has 22 characters: 0x, two digits and 18 for the bytes. Testing this
    // first keeps the unsigned subtraction below from wrapping.
    if (c.size() < 2 + 2 + 3 * data.size() || c[0] != '0' || (c[1] != 'x' && c[1] != 'X')) return false;
    const std::size_t number_digits = c.size() - 2 - 3 * data.size();
    if (number_digits > 4) return false;
    unsigned number = 0;
    for (std::size_t i = 0; i < number_digits; ++i) {
        const int v = hex_value(c[2 + i]);
        if (v < 0) return false;
        number = number * 16 + static_cast<unsigned>(v);
    }
    // Refuses padding, so each number has one width: 0x001a has four digits where key_digits gives
    // 2.
    if (key_digits(static_cast<std::uint16_t>(number)) != number_digits) return false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const std::size_t at = 2 + number_digits + 3 * i;
        const int high = hex_value(c[at + 1]), low = hex_value(c[at + 2]);
        if (c[at] != ' ' || high < 0 || low < 0) return false;
        // A bad byte further on leaves data partly overwritten, while key changes only on success.
        data[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    key = static_cast<std::uint16_t>(number);
    return true;
}

std::size_t format_key_line(std::uint16_t key, const KeyData& data, std::span<char, key_line_max> out) {
    std::size_t n = 0;
    out[n++] = '0';
    out[n++] = 'x';
    // Highest digit first: 0x1a is shifted by 4 for the 1, then by 0 for the a.
    for (std::size_t i = key_digits(key); i-- > 0;) out[n++] = digits[(key >> (4 * i)) & 0xF];
    for (const std::uint8_t b : data) {
        out[n++] = ' ';
        out[n++] = digits[b >> 4];
        out[n++] = digits[b & 0xF];
    }
    out[n++] = '\n';
    return n;
}

void set_key(KeySet& keys, std::uint16_t key, const KeyData& data) {
    keys.present[key / 32] |= 1u << (key % 32);
    keys.data[key] = data;
}

bool has_key(const KeySet& keys, std::uint16_t key) { return (keys.present[key / 32] >> (key % 32)) & 1; }

void read_keys(std::span<const char> text, KeySet& keys) {
    for_each_key_line(text, [&keys](std::uint16_t key, const KeyData& data) { set_key(keys, key, data); });
}

void set_keys(KeySet& into, const KeySet& from) {
    for (std::size_t key = 0; key < from.data.size(); ++key) {
        if (from.present[key / 32] == 0) {
            // An empty word is met at its first key, so 31 and the loop's own step lead to the
            // next word.
            key += 31;
            continue;
        }
        const auto k = static_cast<std::uint16_t>(key);
        if (has_key(from, k)) set_key(into, k, from.data[key]);
    }
}

std::size_t write_table(const KeySet& keys, std::span<const char> old, std::span<char> out) {
    std::size_t n = 0;
    for (std::size_t key = 0; key < keys.data.size(); ++key) {
        if (keys.present[key / 32] == 0) {
            key += 31;
            continue;
        }
        if (!has_key(keys, static_cast<std::uint16_t>(key))) continue;
        std::array<char, key_line_max> line;
        const std::size_t length = format_key_line(static_cast<std::uint16_t>(key), keys.data[key], line);
        // n never exceeds out.size(), so the difference cannot wrap. On too_large, out may already
        // hold earlier lines.
        if (out.size() - n < length) return too_large;
        std::copy_n(line.begin(), length, out.begin() + n);
        n += length;
    }
    while (!old.empty()) {
        const std::size_t length = line_length(old);
        std::uint16_t key;
        KeyData data;
        // Old key lines are dropped even when keys lacks their number; to survive, they must be in
        // keys beforehand. old must not overlap out, which is written before old is read.
        if (!parse_key_line(old.first(length), key, data)) {
            if (out.size() - n < length) return too_large;
            std::copy_n(old.begin(), length, out.begin() + n);
            n += length;
        }
        old = old.subspan(length);
    }
    return n;
}

}  // namespace plat::keytab
