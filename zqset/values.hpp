#pragma once
// The values that directives take from the rest of their line.
#include <cstddef>
#include <cstdint>

namespace zqset {

// A run of bytes inside the line buffer.
struct Text {
    const std::uint8_t* bytes;
    std::size_t size;
};

// Blanks, an optional sign, and for base 16 an optional 0x or 0X, then the digits up to the
// first byte that is not one, taken modulo 65536. False when no number stands there; a
// prefix with no digit after it is 0.
bool read_number(Text text, unsigned base, std::uint16_t* value);

// After any blanks, the bytes up to the next blank; empty when there is none.
Text word_value(Text text);

// After any spaces (only 0x20), everything that is left, the LF included.
Text line_value(Text text);

}  // namespace zqset
