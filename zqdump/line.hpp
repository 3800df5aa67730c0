#pragma once
// One line of ZQDUMP's text and the pieces it is made of.
#include <cstddef>
#include <cstdint>

namespace zqdump {

// ZQSET reads 79 bytes as one line; the LF comes on top.
constexpr std::size_t line_max = 79;

struct Line {
    char bytes[line_max + 1];
    std::uint8_t size;
};

// A byte that would run past the room is dropped: callers keep their lines within it.
inline void put(Line& line, char c) {
    if (line.size < sizeof line.bytes) line.bytes[line.size++] = c;
}
inline void put_text(Line& line, const char* text) {
    while (*text) put(line, *text++);
}
void put_decimal(Line& line, std::uint32_t value);
void put_hex(Line& line, std::uint16_t value, int digits);  // lower-case digits, no prefix

}  // namespace zqdump
