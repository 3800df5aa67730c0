/*
 * Maps CP932 byte pairs to Unicode and back through tables, and writes code points as UTF-8.
 */
#include "platform/host/cp932.hpp"

namespace plat::host {

std::uint16_t cp932_pair(std::uint8_t lead, std::uint8_t trail) {
    if (trail < 0x40 || trail > 0xFC) return 0;
    // Row numbers skip A0h to DFh: lead 9Fh gives row 30, E0h row 31. Only trail is checked here.
    const int row = lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31;
    return cp932_double[row * 189 + (trail - 0x40)];
}

std::uint16_t cp932_encode(std::uint32_t code_point) {
    // Finds the first entry not below code_point, so the table must ascend by unicode.
    std::size_t low = 0, high = cp932_from_unicode_count;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (cp932_from_unicode[mid].unicode < code_point) low = mid + 1;
        else high = mid;
    }
    return low < cp932_from_unicode_count && cp932_from_unicode[low].unicode == code_point ? cp932_from_unicode[low].code : 0;
}

// Needs room for three bytes, adds no terminator; c must not exceed FFFFh.
std::size_t put_utf8(std::uint32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

}  // namespace plat::host
