#include "messages/messages.hpp"

#include "platform/console.hpp"
#include "platform/file.hpp"
#include "settings/sjis.hpp"

namespace messages {
namespace {

bool japanese = false;

// The text for a count of n ('%' is never a byte of a Shift-JIS double-byte character).
const char* text_for(const Message& m, std::uint64_t n) {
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

void put_formatted(const char* text, const Arg* args, std::size_t count) {
    for (const char* p = text; *p; ++p) {
        const std::size_t i = static_cast<std::size_t>(p[1] - '1');
        if (p[0] == '%' && i < count) {
            args[i].write(args[i]);
            ++p;
        } else {
            put_char(static_cast<std::uint8_t>(*p));
        }
    }
}

constexpr char hex_digits[] = "0123456789abcdef";

void put_hex_byte(std::uint8_t b) {
    put_text("\\x");
    put_char(hex_digits[b >> 4]);
    put_char(hex_digits[b & 15]);
}

bool is_trail_byte(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The pairs that are no character of CP932: runs of trail bytes after a lead byte (rows 85,
// 86, EB, EC and EF hold none), and the user-defined rows F0 to F9, which show as nothing on
// most displays.
struct Run {
    std::uint8_t lead, from, to;
};
constexpr Run holes[] = {
    {0x81, 0xAD, 0xB7}, {0x81, 0xC0, 0xC7}, {0x81, 0xCF, 0xD9}, {0x81, 0xE9, 0xEF}, {0x81, 0xF8, 0xFB},
    {0x82, 0x40, 0x4E}, {0x82, 0x59, 0x5F}, {0x82, 0x7A, 0x80}, {0x82, 0x9B, 0x9E}, {0x82, 0xF2, 0xFC},
    {0x83, 0x97, 0x9E}, {0x83, 0xB7, 0xBE}, {0x83, 0xD7, 0xFC}, {0x84, 0x61, 0x6F}, {0x84, 0x92, 0x9E},
    {0x84, 0xBF, 0xFC}, {0x85, 0x40, 0xFC}, {0x86, 0x40, 0xFC}, {0x87, 0x5E, 0x5E}, {0x87, 0x76, 0x7D},
    {0x87, 0x9D, 0xFC}, {0x88, 0x40, 0x9E}, {0x98, 0x73, 0x9E}, {0xEA, 0xA5, 0xFC}, {0xEB, 0x40, 0xFC},
    {0xEC, 0x40, 0xFC}, {0xEE, 0xED, 0xEE}, {0xEF, 0x40, 0xFC}, {0xFC, 0x4C, 0xFC},
};

bool is_character(std::uint8_t lead, std::uint8_t trail) {
    if (!is_trail_byte(trail) || (lead >= 0xF0 && lead <= 0xF9)) return false;
    for (const Run& r : holes)
        if (r.lead == lead && trail >= r.from && trail <= r.to) return false;
    return true;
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

// The writers of the kinds of argument.
void put_number_arg(const Arg& a) { put_decimal(a.number); }

void put_key_arg(const Arg& a) {
    put_text("0x");
    for (int shift = 12; shift >= 0; shift -= 4) put_char(hex_digits[(a.number >> shift) & 15]);
}

void put_raw_arg(const Arg& a) { put_bytes(reinterpret_cast<const char*>(a.bytes), a.size); }

void put_host_arg(const Arg& a) { put_host(reinterpret_cast<const char*>(a.bytes)); }

void put_plain_arg(const Arg& a) { put_escaped(a.bytes, a.size, false); }

void put_quoted_arg(const Arg& a) {
    put_char('"');
    put_escaped(a.bytes, a.size, true);
    put_char('"');
}

void put_accepted_arg(const Arg& a) {
    const settings::Directive& d = settings::directives[a.number];
    const char* separator = "";
    for (std::uint32_t v = 0; v < 32; ++v) {
        if (!settings::accepts(d, static_cast<std::uint16_t>(v))) continue;
        put_text(separator);
        put_decimal(v);
        separator = ", ";
    }
}

void put_group_arg(const Arg& a) {
    const char* separator = "";
    for (const settings::Directive& d : settings::directives) {
        if (static_cast<std::uint8_t>(d.code[0]) != a.number) continue;
        put_text(separator);
        put_bytes(d.code, 2);
        separator = ", ";
    }
}

void put_text_of_arg(const Arg& a) { put_message(*a.msg, nullptr, 0); }

void put_slot_arg(const Arg& a) {
    put_text("UP ");
    put_decimal(a.number);
}

void put_counted_arg(const Arg& a) {
    const Arg n = number(a.number);
    put_formatted(text_for(*a.msg, a.number), &n, 1);
}

Arg with_number(void (*write)(const Arg&), std::uint64_t v) { return Arg{write, {.bytes = nullptr}, {.number = v}}; }
Arg with_bytes(void (*write)(const Arg&), settings::Text t) { return Arg{write, {.bytes = t.bytes}, {.size = t.size}}; }
Arg with_message(void (*write)(const Arg&), const Message& m, std::uint64_t n) {
    return Arg{write, {.msg = &m}, {.number = n}};
}

settings::Text text_bytes(const char* text) {
    return settings::Text{reinterpret_cast<const std::uint8_t*>(text), plat::text_length(text)};
}

}  // namespace

// Not inlined: on DOS an argument built in place, at each of the many calls, takes more bytes
// than the call does.
[[gnu::noinline]] Arg number(std::uint64_t v) { return with_number(put_number_arg, v); }
[[gnu::noinline]] Arg key(std::uint16_t v) { return with_number(put_key_arg, v); }
[[gnu::noinline]] Arg raw(const char* text) { return with_bytes(put_raw_arg, text_bytes(text)); }
[[gnu::noinline]] Arg host(const char* name) { return with_bytes(put_host_arg, text_bytes(name)); }
[[gnu::noinline]] Arg plain(settings::Text t) { return with_bytes(put_plain_arg, t); }
[[gnu::noinline]] Arg plain(const char* text) { return plain(text_bytes(text)); }
[[gnu::noinline]] Arg quoted(settings::Text t) { return with_bytes(put_quoted_arg, t); }
[[gnu::noinline]] Arg code(const settings::Directive& d) {
    return plain(settings::Text{reinterpret_cast<const std::uint8_t*>(d.code), 2});
}
[[gnu::noinline]] Arg accepted(const settings::Directive& d) {
    return with_number(put_accepted_arg, static_cast<std::uint32_t>(&d - settings::directives));
}
[[gnu::noinline]] Arg group(std::uint8_t letter) { return with_number(put_group_arg, letter); }
[[gnu::noinline]] Arg text_of(const Message& m) { return with_message(put_text_of_arg, m, 0); }
[[gnu::noinline]] Arg counted(std::uint64_t n, const Message& m) { return with_message(put_counted_arg, m, n); }
[[gnu::noinline]] Arg slot(std::uint32_t n) { return with_number(put_slot_arg, n); }

void use_japanese(bool on) { japanese = on; }

void begin(To to) {
    flush();
    line.to = to;
}

void put_text(const char* text) { put_bytes(text, plat::text_length(text)); }

// The line so far goes out first, as the texts are; the name joins it as the host's bytes.
void put_host(const char* name) {
    flush();
    if (line.to == To::out) plat::out_host_bytes(name, plat::text_length(name));
    else plat::err_host_bytes(name, plat::text_length(name));
}

void put_bytes(const char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) put_char(static_cast<std::uint8_t>(bytes[i]));
}

// Divided by 10 a 16-bit part at a time: a 64-bit division would need a library routine
// that the DOS build lacks.
void put_decimal(std::uint64_t v) {
    char digits[20];
    std::size_t n = 0;
    do {
        std::uint32_t rest = 0;
        std::uint64_t quotient = 0;
        for (int shift = 48; shift >= 0; shift -= 16) {
            const std::uint32_t part = rest << 16 | static_cast<std::uint32_t>(v >> shift & 0xFFFF);
            quotient = quotient << 16 | part / 10;
            rest = part % 10;
        }
        digits[n++] = static_cast<char>('0' + rest);
        v = quotient;
    } while (v != 0);
    while (n > 0) put_char(static_cast<std::uint8_t>(digits[--n]));
}

void put_message(const Message& m, const Arg* args, std::size_t count) { put_formatted(text_for(m, 1), args, count); }

void end_line() {
    put_char('\n');
    flush();
}

void say(To to, const Message& m, std::initializer_list<Arg> args) {
    begin(to);
    put_message(m, args.begin(), args.size());
    end_line();
}

namespace {

void begin_failure(const char* program) {
    begin(To::err);
    put_text(program);
    put_text(": ");
}

void begin_failure(const char* program, const char* name) {
    begin_failure(program);
    put_host(name);
    put_text(": ");
}

// The catalog's words for each reason that the platform tells, in the order of Reason
// from missing on.
using Reason = texts::messages::Msg;
constexpr Reason reason_texts[] = {
    Reason::missing,   Reason::denied,    Reason::not_permitted, Reason::is_directory,  Reason::not_regular,
    Reason::not_directory, Reason::no_space, Reason::quota,   Reason::read_only,     Reason::io_error,
    Reason::too_large, Reason::no_memory, Reason::name_too_long, Reason::loop,        Reason::too_many_open,
    Reason::busy,
};
static_assert(std::size(reason_texts) == static_cast<std::size_t>(plat::Reason::busy));

void put_reason(int error) {
    const plat::Reason reason = plat::error_reason(error);
    if (reason == plat::Reason::other) {
        char words[128];
        plat::error_text(error, words, sizeof words);
        put_host(words);
    } else {
        put_message(texts::messages::message(reason_texts[static_cast<int>(reason) - 1]), nullptr, 0);
    }
}

}  // namespace

void say_failure(const char* program, const char* name, int error) {
    begin_failure(program, name);
    put_reason(error);
    end_line();
}

void say_failure(const char* program, const Message& what, int error) {
    begin_failure(program);
    put_message(what, nullptr, 0);
    put_text(": ");
    put_reason(error);
    end_line();
}

void say_failure(const char* program, const char* name, const Message& reason, std::initializer_list<Arg> args) {
    begin_failure(program, name);
    put_message(reason, args.begin(), args.size());
    end_line();
}

bool say_case_variants(const char* program, const char* name) {
    char found[512];
    const std::size_t n = plat::file_case_variants(name, found, sizeof found);
    if (n < 2) return false;
    using texts::messages::Msg;
    if (n == 2) say_failure(program, name, texts::messages::message(Msg::case_two), {host(found)});
    else say_failure(program, name, texts::messages::message(Msg::case_many), {number(n), host(found)});
    return true;
}

}  // namespace messages
