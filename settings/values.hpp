#pragma once
// The values that directives take from the rest of their line.
#include <cstddef>
#include <cstdint>

namespace settings {

// A run of bytes inside the line buffer.
struct Text {
    const std::uint8_t* bytes;
    std::size_t size;
};

bool is_blank(std::uint8_t b);
Text skip_blanks(Text text);

// A number as read: its value modulo 65536, and what was left of the text behind it.
struct Number {
    std::uint16_t value;
    bool wrapped;    // the digits alone are worth 65536 or more
    bool digitless;  // a hex prefix that no digit follows: the value is 0
    Text rest;       // the bytes after the last one taken
};

// Blanks, an optional sign, and for base 16 an optional 0x or 0X, then the digits up to the
// first byte that is not one. False when no number stands there.
bool read_number(Text text, unsigned base, Number* number);

// After any blanks, the bytes up to the next blank; empty when there is none.
Text word_value(Text text);

// After any spaces (only 0x20), everything that is left, the LF included.
Text line_value(Text text);

}  // namespace settings
