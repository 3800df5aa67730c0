/*
 * Turns numbers into digits and appends them through put(), which drops what does not fit.
 */
#include "zqdump/line.hpp"

namespace zqdump {

void put_decimal(Line& line, std::uint32_t value) {
    // Ten places hold the largest 32-bit value, 4294967295; the digits are stored lowest first.
    char digits[10];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) put(line, digits[--n]);
}

void put_hex(Line& line, std::uint16_t value, int digits) {
    constexpr char hex[] = "0123456789abcdef";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) put(line, hex[(value >> shift) & 0xF]);
}

}  // namespace zqdump
