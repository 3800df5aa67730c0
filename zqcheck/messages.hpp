#pragma once
// ZQCHECK's output one line at a time: its messages (po/, in English and in Japanese) with
// their arguments written as zq.cfg writes values.
#include <cstddef>
#include <cstdint>

#include "po/texts.hpp"
#include "settings/directives.hpp"

namespace zqcheck {

// How an argument is written.
enum class As : std::uint8_t {
    number,    // decimal
    key,       // 0x and four hex digits, as ZQCODE shows key codes
    plain,     // bytes as they are, control bytes and broken Shift-JIS as \xNN
    quoted,    // the same in double quotes, with " and \ escaped
    c_text,    // a text up to its NUL, as plain: a file name, a reason
    accepted,  // the accepted values of a directive: 0, 1, 9, 14, 25
    group,     // the codes of a directive group: SA, SH
    text_of,   // another message, without arguments
    counted,   // a message that counts, with its count as %1 and the form for it
    slot,      // a user program slot as the EXE part names it: UP 3
};

using texts::Message;
using texts::zqcheck::Msg;
using texts::zqcheck::message;

// Eight bytes on DOS, where every argument of every message is built in place.
struct Arg {
    As as;
    Msg msg;             // text_of, counted
    std::uint16_t size;  // plain, quoted: bytes from a line or a field, never more than a few dozen
    union {
        // number, key, counted, slot; accepted: the row in the table; group: its letter
        std::uint32_t number;
        const std::uint8_t* bytes;  // plain, quoted, c_text
    };
};

Arg number(std::uint32_t v);
Arg key(std::uint16_t v);
Arg plain(settings::Text t);
Arg quoted(settings::Text t);
Arg c_text(const char* text);
Arg code(const settings::Directive& d);
Arg accepted(const settings::Directive& d);
Arg group(std::uint8_t letter);
Arg text_of(Msg m);
Arg counted(std::uint32_t n, Msg m);
Arg slot(std::uint32_t n);

void use_japanese(bool japanese);

// One line of output at a time, on standard output or standard error: begun, filled, and
// written out at its end.
enum class To : std::uint8_t { out, err };
void begin(To to);
void put(const char* ascii);
void put_bytes(const char* bytes, std::size_t count);
void put_number(std::uint32_t v);
void put_message(const Message& m, const Arg* args, std::size_t count);
void end_line();

}  // namespace zqcheck
