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
    accepted,  // the accepted values of a directive: 0, 1, 9, 14, 25
    group,     // the codes of a directive group: SA, SH
    text_of,   // another message, without arguments
    counted,   // a message that counts, with its count as %1 and the form for it
};

using texts::Message;
using texts::zqcheck::Msg;
using texts::zqcheck::message;

struct Arg {
    As as;
    std::uint32_t number;  // number, key, counted; accepted: the row in the table; group: its letter
    union {
        const std::uint8_t* bytes;  // plain, quoted
        const Message* msg;         // text_of, counted
    };
    std::size_t size;  // plain, quoted
};

Arg number(std::uint32_t v);
Arg key(std::uint16_t v);
Arg plain(settings::Text t);
Arg quoted(settings::Text t);
Arg code(const settings::Directive& d);
Arg accepted(const settings::Directive& d);
Arg group(std::uint8_t letter);
Arg text_of(const Message& m);
Arg counted(std::uint32_t n, const Message& m);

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
