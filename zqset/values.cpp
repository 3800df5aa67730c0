/*
 * Cuts numbers, words and line remainders out of byte runs that need no terminator, since the size
 * is tested before a byte is read. The returned Text points into the caller's buffer and is valid
 * only as long as that is.
 */
#include "zqset/values.hpp"

namespace zqset {
namespace {

bool is_blank(std::uint8_t b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }

// 99 lies above both 10 and 16, so a byte that is no digit ends the number.
unsigned digit_value(std::uint8_t b) {
    if (b >= '0' && b <= '9') return b - '0';
    if (b >= 'a' && b <= 'f') return b - 'a' + 10;
    if (b >= 'A' && b <= 'F') return b - 'A' + 10;
    return 99;
}

Text skip_blanks(Text t) {
    while (t.size > 0 && is_blank(t.bytes[0])) ++t.bytes, --t.size;
    return t;
}

}  // namespace

bool read_number(Text t, unsigned base, std::uint16_t* value) {
    t = skip_blanks(t);
    std::size_t i = 0;
    const bool negative = i < t.size && t.bytes[i] == '-';
    if (i < t.size && (t.bytes[i] == '-' || t.bytes[i] == '+')) ++i;
    bool prefix = false;
    if (base == 16 && i + 1 < t.size && t.bytes[i] == '0' && (t.bytes[i + 1] | 0x20) == 'x') {
        prefix = true;
        i += 2;
    }
    const std::size_t first = i;
    std::uint16_t v = 0;
    // Each step wraps at 16 bits: 65537 gives 1, and -1 becomes 65535.
    for (; i < t.size && digit_value(t.bytes[i]) < base; ++i)
        v = static_cast<std::uint16_t>(v * base + digit_value(t.bytes[i]));
    if (i == first && !prefix) return false;
    *value = negative ? static_cast<std::uint16_t>(0u - v) : v;
    return true;
}

Text word_value(Text t) {
    t = skip_blanks(t);
    std::size_t n = 0;
    while (n < t.size && !is_blank(t.bytes[n])) ++n;
    return Text{t.bytes, n};
}

Text line_value(Text t) {
    while (t.size > 0 && t.bytes[0] == ' ') ++t.bytes, --t.size;
    return t;
}

}  // namespace zqset
