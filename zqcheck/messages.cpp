/*
 * Collects output in one shared line buffer and writes it to the chosen stream. An Arg only
 * records a value or a pointer and how to write it; the formatting happens when put_message walks
 * the text and meets the placeholder. All the put functions end in put_char, so bytes leave in
 * call order. A line is begin, the puts, then end_line, and use_japanese affects only texts
 * written after it.
 */
#include "zqcheck/messages.hpp"

#include "platform/console.hpp"
#include "settings/sjis.hpp"

namespace zqcheck {
namespace {

bool japanese = false;

// The text for a count of n; %1 to %4 stand for the arguments ('%' is never a byte of a
// Shift-JIS double-byte character).
const char* text_for(const Message& m, std::uint32_t n) {
    // The Japanese text has one form for every count. In English, 0 takes the plural as 2 does, if
    // the message has one.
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
    // A line longer than the buffer goes out in parts: the 257th byte first writes out the 256
    // before it, so nothing is cut off.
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

// Printable ASCII and the half-width katakana stand for themselves on a Shift-JIS display.
bool shows_alone(std::uint8_t b) { return (b >= 0x20 && b < 0x7F) || (b >= 0xA1 && b <= 0xDF); }

void put_escaped(const std::uint8_t* b, std::size_t n, bool quoted) {
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = b[i];
        // A double-byte character is copied whole before the quote test, because its second byte
        // can be 0x5C, the backslash: 0x95 0x5C stays as it is even in quotes. Without a valid
        // second byte, 0x95 is written as \x95.
        if (settings::is_lead_byte(c) && i + 1 < n && is_trail_byte(b[i + 1])) {
            put_char(c);
            put_char(b[++i]);
        } else if (quoted && (c == '"' || c == '\\')) {
            put_char('\\');
            put_char(c);
        } else if (shows_alone(c)) {
            put_char(c);
        } else {
            put_hex_byte(c);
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

// Declared here because put_arg and put_text call each other. The nesting ends quickly: a counted
// message gets one plain number, a text_of message no arguments.
void put_text(const char* text, const Arg* args, std::size_t count);

void put_arg(const Arg& a) {
    switch (a.as) {
    case As::number: put_number(a.number); break;
    case As::key: put_key(static_cast<std::uint16_t>(a.number)); break;
    case As::plain: put_escaped(a.bytes, a.size, false); break;
    case As::quoted:
        put_char('"');
        put_escaped(a.bytes, a.size, true);
        put_char('"');
        break;
    case As::accepted: put_accepted(settings::directives[a.number]); break;
    case As::group: put_group(static_cast<std::uint8_t>(a.number)); break;
    case As::text_of: put_message(*a.msg, nullptr, 0); break;
    case As::counted: {
        const Arg n = number(a.number);
        put_text(text_for(*a.msg, a.number), &n, 1);
        break;
    }
    }
}

void put_text(const char* text, const Arg* args, std::size_t count) {
    for (const char* p = text; *p; ++p) {
        // %1 gives index 0. A character below '1', the ending zero included, wraps to a huge
        // unsigned value, so the one test against count also leaves a lone % or a placeholder
        // without an argument as plain text.
        const std::size_t i = static_cast<std::size_t>(p[1] - '1');
        if (p[0] == '%' && i < count) {
            put_arg(args[i]);
            ++p;
        } else {
            put_char(static_cast<std::uint8_t>(*p));
        }
    }
}

Arg arg(As as) { return Arg{as, 0, {nullptr}, 0}; }

}  // namespace

Arg number(std::uint32_t v) {
    Arg a = arg(As::number);
    a.number = v;
    return a;
}
Arg key(std::uint16_t v) {
    Arg a = arg(As::key);
    a.number = v;
    return a;
}
// Only the pointer is kept, so the bytes must stay unchanged until the message is written.
Arg plain(settings::Text t) {
    Arg a = arg(As::plain);
    a.bytes = t.bytes;
    a.size = t.size;
    return a;
}
Arg quoted(settings::Text t) {
    Arg a = plain(t);
    a.as = As::quoted;
    return a;
}
Arg code(const settings::Directive& d) {
    return plain(settings::Text{reinterpret_cast<const std::uint8_t*>(d.code), 2});
}
Arg accepted(const settings::Directive& d) {
    Arg a = arg(As::accepted);
    // The row comes from subtracting addresses, so d must be an element of the table itself, not a
    // copy.
    a.number = static_cast<std::uint32_t>(&d - settings::directives);
    return a;
}
Arg group(std::uint8_t letter) {
    Arg a = arg(As::group);
    a.number = letter;
    return a;
}
Arg text_of(const Message& m) {
    Arg a = arg(As::text_of);
    a.msg = &m;
    return a;
}
Arg counted(std::uint32_t n, const Message& m) {
    Arg a = text_of(m);
    a.as = As::counted;
    a.number = n;
    return a;
}

void use_japanese(bool on) { japanese = on; }

void begin(To to) {
    // Bytes of an unfinished line still go to the stream they were begun for.
    flush();
    line.to = to;
}

void put(const char* ascii) { put_bytes(ascii, plat::text_length(ascii)); }

void put_bytes(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) put_char(static_cast<std::uint8_t>(bytes[i]));
}

void put_number(std::uint32_t v) {
    // Ten digits hold the largest value, 4294967295. They are gathered last digit first and
    // written in reverse; the do loop gives 0 its one digit.
    char digits[10];
    std::size_t n = 0;
    do digits[n++] = static_cast<char>('0' + v % 10);
    while ((v /= 10) != 0);
    while (n > 0) put_char(static_cast<std::uint8_t>(digits[--n]));
}

// The message itself takes the form for 1; plurals come in through counted arguments.
void put_message(const Message& m, const Arg* args, std::size_t count) { put_text(text_for(m, 1), args, count); }

void end_line() {
    put_char('\n');
    flush();
}

}  // namespace zqcheck
