#include "zqcheck/messages.hpp"

#include "platform/console.hpp"
#include "settings/sjis.hpp"

namespace zqcheck {
namespace {

bool japanese = false;

// The text for a count of n; %1 to %4 stand for the arguments ('%' is never a byte of a
// Shift-JIS double-byte character).
const char* text_for(const Message& m, std::uint32_t n) {
    if (japanese) return m.ja;
    return n != 1 && m.en_plural ? m.en_plural : m.en;
}

struct Line {
    To to;
    std::size_t used;
    char bytes[256];
};
Line line;

void flush() {
    if (line.used == 0) return;
    if (line.to == To::out) plat::out_bytes(line.bytes, line.used);
    else plat::err_bytes(line.bytes, line.used);
    line.used = 0;
}

void put_char(std::uint8_t c) {
    if (line.used == sizeof line.bytes) flush();
    line.bytes[line.used++] = static_cast<char>(c);
}

constexpr char hex_digits[] = "0123456789abcdef";

void put_hex_byte(std::uint8_t b) {
    put("\\x");
    put_char(hex_digits[b >> 4]);
    put_char(hex_digits[b & 15]);
}

bool is_trail_byte(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The rows of CP932 that hold characters for only some trail bytes, or for none: the runs of
// trail bytes that they do hold. Every other lead byte makes a character with every trail byte.
struct Run {
    std::uint8_t lead, from, to;
};
constexpr Run partial_rows[] = {
    {0x81, 0x40, 0x7E}, {0x81, 0x80, 0xAC}, {0x81, 0xB8, 0xBF}, {0x81, 0xC8, 0xCE}, {0x81, 0xDA, 0xE8},
    {0x81, 0xF0, 0xF7}, {0x81, 0xFC, 0xFC}, {0x82, 0x4F, 0x58}, {0x82, 0x60, 0x79}, {0x82, 0x81, 0x9A},
    {0x82, 0x9F, 0xF1}, {0x83, 0x40, 0x7E}, {0x83, 0x80, 0x96}, {0x83, 0x9F, 0xB6}, {0x83, 0xBF, 0xD6},
    {0x84, 0x40, 0x60}, {0x84, 0x70, 0x7E}, {0x84, 0x80, 0x91}, {0x84, 0x9F, 0xBE}, {0x85, 1, 0},
    {0x86, 1, 0},       {0x87, 0x40, 0x5D}, {0x87, 0x5F, 0x75}, {0x87, 0x7E, 0x7E}, {0x87, 0x80, 0x9C},
    {0x88, 0x9F, 0xFC}, {0x98, 0x40, 0x72}, {0x98, 0x9F, 0xFC}, {0xEA, 0x40, 0x7E}, {0xEA, 0x80, 0xA4},
    {0xEB, 1, 0},       {0xEC, 1, 0},       {0xEE, 0x40, 0x7E}, {0xEE, 0x80, 0xEC}, {0xEE, 0xEF, 0xFC},
    {0xEF, 1, 0},       {0xFC, 0x40, 0x4B},
};

// The user-defined rows F0 to F9 show as nothing on most displays.
bool is_character(std::uint8_t lead, std::uint8_t trail) {
    if (!is_trail_byte(trail) || (lead >= 0xF0 && lead <= 0xF9)) return false;
    bool partial = false;
    for (const Run& r : partial_rows) {
        if (r.lead != lead) continue;
        if (trail >= r.from && trail <= r.to) return true;
        partial = true;
    }
    return !partial;
}

// Printable ASCII and the half-width katakana stand for themselves on a Shift-JIS display.
bool shows_alone(std::uint8_t b) { return (b >= 0x20 && b < 0x7F) || (b >= 0xA1 && b <= 0xDF); }

// A pair is shown only when it is a character. The bytes of 0x80 and above after an escaped
// one are escaped too, up to the next ASCII byte: they belong to the same foreign sequence,
// such as UTF-8's byte order mark \xef\xbb\xbf, which would show as nothing, or as noise.
void put_escaped(const std::uint8_t* b, std::size_t n, bool quoted) {
    bool foreign = false;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = b[i];
        foreign = foreign && c >= 0x80;
        if (!foreign && settings::is_lead_byte(c) && i + 1 < n && is_character(c, b[i + 1])) {
            put_char(c);
            put_char(b[++i]);
        } else if (quoted && (c == '"' || c == '\\')) {
            put_char('\\');
            put_char(c);
        } else if (!foreign && shows_alone(c)) {
            put_char(c);
        } else {
            put_hex_byte(c);
            foreign = c >= 0x80;
        }
    }
}

void put_key(std::uint16_t v) {
    put("0x");
    for (int shift = 12; shift >= 0; shift -= 4) put_char(hex_digits[(v >> shift) & 15]);
}

void put_accepted(const settings::Directive& d) {
    const char* separator = "";
    for (std::uint32_t v = 0; v < 32; ++v) {
        if (!settings::accepts(d, static_cast<std::uint16_t>(v))) continue;
        put(separator);
        put_number(v);
        separator = ", ";
    }
}

void put_group(std::uint8_t letter) {
    const char* separator = "";
    for (const settings::Directive& d : settings::directives) {
        if (static_cast<std::uint8_t>(d.code[0]) != letter) continue;
        put(separator);
        put_bytes(d.code, 2);
        separator = ", ";
    }
}

void put_text(const char* text, const Arg* args, std::size_t count);

void put_arg(const Arg& a) {
    switch (a.as) {
    case As::number: put_number(a.number); break;
    case As::key: put_key(static_cast<std::uint16_t>(a.number)); break;
    case As::plain: put_escaped(a.bytes, a.size, false); break;
    case As::c_text:
        put_escaped(a.bytes, plat::text_length(reinterpret_cast<const char*>(a.bytes)), false);
        break;
    case As::quoted:
        put_char('"');
        put_escaped(a.bytes, a.size, true);
        put_char('"');
        break;
    case As::accepted: put_accepted(settings::directives[a.number]); break;
    case As::group: put_group(static_cast<std::uint8_t>(a.number)); break;
    case As::text_of: put_message(message(a.msg), nullptr, 0); break;
    case As::slot:
        put("UP ");
        put_number(a.number);
        break;
    case As::counted: {
        const Arg n = number(a.number);
        put_text(text_for(message(a.msg), a.number), &n, 1);
        break;
    }
    }
}

void put_text(const char* text, const Arg* args, std::size_t count) {
    for (const char* p = text; *p; ++p) {
        const std::size_t i = static_cast<std::size_t>(p[1] - '1');
        if (p[0] == '%' && i < count) {
            put_arg(args[i]);
            ++p;
        } else {
            put_char(static_cast<std::uint8_t>(*p));
        }
    }
}

Arg make(As as, std::uint32_t v, Msg m = Msg{}) { return Arg{as, m, 0, {v}}; }

Arg text(As as, const std::uint8_t* bytes, std::size_t size) {
    Arg a{as, Msg{}, static_cast<std::uint16_t>(size), {0}};
    a.bytes = bytes;
    return a;
}

}  // namespace

Arg number(std::uint32_t v) { return make(As::number, v); }
Arg key(std::uint16_t v) { return make(As::key, v); }
Arg plain(settings::Text t) { return text(As::plain, t.bytes, t.size); }
Arg quoted(settings::Text t) { return text(As::quoted, t.bytes, t.size); }
Arg c_text(const char* s) { return text(As::c_text, reinterpret_cast<const std::uint8_t*>(s), 0); }
Arg code(const settings::Directive& d) { return text(As::plain, reinterpret_cast<const std::uint8_t*>(d.code), 2); }
Arg accepted(const settings::Directive& d) {
    return make(As::accepted, static_cast<std::uint32_t>(&d - settings::directives));
}
Arg group(std::uint8_t letter) { return make(As::group, letter); }
Arg text_of(Msg m) { return make(As::text_of, 0, m); }
Arg counted(std::uint32_t n, Msg m) { return make(As::counted, n, m); }
Arg slot(std::uint32_t n) { return make(As::slot, n); }

void use_japanese(bool on) { japanese = on; }

void begin(To to) {
    flush();
    line.to = to;
}

void put(const char* ascii) { put_bytes(ascii, plat::text_length(ascii)); }

void put_bytes(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) put_char(static_cast<std::uint8_t>(bytes[i]));
}

void put_number(std::uint32_t v) {
    char digits[10];
    std::size_t n = 0;
    do digits[n++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    while (n > 0) put_char(static_cast<std::uint8_t>(digits[--n]));
}

void put_message(const Message& m, const Arg* args, std::size_t count) { put_text(text_for(m, 1), args, count); }

void end_line() {
    put_char('\n');
    flush();
}

}  // namespace zqcheck
