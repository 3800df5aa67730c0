/*
 * Cuts values out of the bytes that follow a directive's code. The texts returned are views into
 * the caller's buffer, valid only while its bytes stay unchanged. Numbers and words skip leading
 * blanks of every kind, line ends included, but line values skip spaces only.
 */
#include "settings/values.hpp"

namespace settings {
namespace {

unsigned digit_value(std::uint8_t b, unsigned base) {
    unsigned d = 99;
    if (b >= '0' && b <= '9') d = b - '0';
    else if (b >= 'a' && b <= 'f') d = b - 'a' + 10;
    else if (b >= 'A' && b <= 'F') d = b - 'A' + 10;
    // A hex letter in base 10 also gives 99, so 12a reads as 12 and leaves the a.
    return d < base ? d : 99;
}

}  // namespace

bool is_blank(std::uint8_t b) { return b == ' ' || (b >= 0x09 && b <= 0x0D); }

Text skip_blanks(Text t) {
    while (t.size > 0 && is_blank(t.bytes[0])) ++t.bytes, --t.size;
    return t;
}

bool read_number(Text t, unsigned base, Number* number) {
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
    std::uint32_t v = 0;
    bool wrapped = false;
    for (unsigned d; i < t.size && (d = digit_value(t.bytes[i], base)) != 99; ++i) {
        // Cutting v to 16 bits after each digit keeps this sum within 32 bits: 65537 ends as 1
        // with wrapped set.
        v = v * base + d;
        wrapped = wrapped || v > 0xFFFF;
        v &= 0xFFFF;
    }
    if (i == first && !prefix) return false;
    const auto value = static_cast<std::uint16_t>(v);
    *number = Number{negative ? static_cast<std::uint16_t>(0u - value) : value, wrapped, i == first,
                     Text{t.bytes + i, t.size - i}};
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

}  // namespace settings
