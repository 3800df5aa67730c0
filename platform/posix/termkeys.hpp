#pragma once
// The sequences that a terminal sends for the keys that stand for the PC-98 keyboard's
// programmable keys (platform/host/pc98keys.hpp). They come from the terminal's terminfo
// entry where it has one, and from the forms that xterm and its descendants, tmux, screen,
// the Linux console and rxvt send: CSI and SS3 sequences in normal and application cursor
// mode, with modifiers, which count for Shift with the function keys only. Plain code over
// bytes: the POSIX layer reads the keys and the terminfo file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace plat::host {

constexpr std::size_t sequence_max = 16;  // bytes of a sequence, ESC included

// A PC-98 key: its number (for the function keys f.1 to f.10) and whether Shift is held.
struct TermKey {
    std::uint8_t number;
    bool shift;
};

struct TermKeys {
    struct Entry {
        std::array<std::uint8_t, sequence_max - 1> bytes;
        std::uint8_t length;
        TermKey key;
    };
    std::array<Entry, 40> entries;  // from terminfo, looked at first
    std::size_t count;
    bool shift_adds_ten;  // CSI 23~ to 34~ are Shift+F1 to F10, as on the Linux console
};

// What the terminal's name ($TERM) tells: the Linux console and rxvt send Shift+F1 to F10
// as the codes of F11 to F20.
void use_terminal_name(TermKeys& keys, const char* name);

// Takes the key sequences of a compiled terminfo entry (legacy or 32-bit number format);
// false when the bytes are no such entry. Only sequences that begin with ESC count.
bool use_terminfo(TermKeys& keys, std::span<const std::uint8_t> entry);

enum class Match {
    more,     // a sequence's beginning: wait for its next byte
    key,      // a whole sequence of one of the keys
    unnamed,  // a whole sequence of another key: its bytes go on as they are
    broken,   // the last byte belongs to no sequence: the bytes before it go on as they are
};

// Judges the bytes read so far, which begin with ESC.
Match match_sequence(const TermKeys& keys, std::span<const std::uint8_t> bytes, TermKey& key);

}  // namespace plat::host
