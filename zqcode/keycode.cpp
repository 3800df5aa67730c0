#include "zqcode/keycode.hpp"

#include "po/texts.hpp"
#include "settings/sjis.hpp"

namespace zqcode {
namespace {

constexpr int esc = 0x1B;

constexpr bool is_prefix(int b) { return b == 0x00 || b == 0x80; }

constexpr const char* key_line = texts::zqcode::message(texts::zqcode::Msg::key_code).ja;

// The length of the line that format_key_line() makes: four digits for each %1.
constexpr std::size_t key_line_length() {
    std::size_t n = 0;
    for (const char* p = key_line; *p; ++p, ++n)
        if (p[0] == '%' && p[1] == '1') ++p, n += 3;
    return n;
}
static_assert(key_line_length() < 23, "the key code line and its NUL fit the buffer");

}  // namespace

long next_key_code(const KeySource& keys) {
    const int first = keys.wait();
    if (first < 0) return end_of_input;
    if (first == esc) {
        // A waiting 0x00 is taken and dropped: the console reports "nothing" the same way.
        const int b = keys.waiting();
        return b > 0 ? 0xFF00 + b : esc_alone;
    }
    if (settings::is_lead_byte(static_cast<std::uint8_t>(first)) || is_prefix(first)) {
        const int next = keys.wait();
        if (next < 0) return end_of_input;
        return is_prefix(first) ? 0x8000 + next : first * 256 + next;
    }
    return first;
}

// The catalog's line, the four digits in place of %1.
void format_key_line(std::uint16_t code, char (&line)[23]) {
    constexpr char digits[] = "0123456789abcdef";
    int n = 0;
    for (const char* p = key_line; *p; ++p) {
        if (p[0] == '%' && p[1] == '1') {
            for (int shift = 12; shift >= 0; shift -= 4) line[n++] = digits[(code >> shift) & 0xF];
            ++p;
        } else {
            line[n++] = *p;
        }
    }
    line[n] = 0;
}

}  // namespace zqcode
