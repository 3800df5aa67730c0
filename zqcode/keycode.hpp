#pragma once
// Key codes: what one key press delivers to console input, joined into one 16-bit value.
#include <cstdint>

namespace zqcode {

// Where key bytes come from: wait() blocks for the next byte, waiting() takes one only if it
// is already there. Both return 0..255, or a negative value at the end of input (waiting()
// also when nothing is there).
struct KeySource {
    int (*wait)();
    int (*waiting)();
};

constexpr long end_of_input = -1;
constexpr std::uint16_t esc_alone = 0x001B;

// Reads one key press: its key code 0..0xFFFF, or end_of_input when input ends first.
long next_key_code(const KeySource& keys);

// "key code is '0x%04x'" and a LF, as the program shows it (the catalog's zqcode.key_code);
// line holds 22 bytes and a NUL.
void format_key_line(std::uint16_t code, char (&line)[23]);

}  // namespace zqcode
