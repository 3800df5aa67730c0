#pragma once
// The one way in which ZQCHECK and ZQDUMP write their messages: a line at a time, on
// standard output or standard error, each message of the catalogs (po/) in the user's
// language with its arguments written as zq.cfg writes values.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "po/texts.hpp"
#include "settings/directives.hpp"

namespace messages {

using texts::Message;

// An argument of a message and how it is written. Each kind has its own writer, so that a
// program links only the kinds that it uses.
struct Arg {
    void (*write)(const Arg& a);
    union {
        const std::uint8_t* bytes;  // raw, plain, quoted
        const Message* msg;         // text_of, counted
    };
    union {
        std::uint64_t number;  // number, key, counted; accepted: the row in the table; group: its letter
        std::size_t size;      // raw, plain, quoted
    };
};

Arg number(std::uint64_t v);                     // decimal
Arg key(std::uint16_t v);                        // 0x and four hex digits, as ZQCODE shows key codes
Arg raw(const char* text);                       // the bytes as they are
Arg host(const char* name);                      // the host's own bytes (a file's name): never
                                                 // converted as Shift-JIS, never cut
Arg plain(settings::Text t);                     // the same, control bytes and broken Shift-JIS as \xNN
Arg plain(const char* text);
Arg quoted(settings::Text t);                    // as plain, in double quotes, with " and \ escaped
Arg code(const settings::Directive& d);          // a directive's code
Arg accepted(const settings::Directive& d);      // the values it accepts: 0, 1, 9, 14, 25
Arg group(std::uint8_t letter);                  // the codes of a directive group: SA, SH
Arg text_of(const Message& m);                   // another message, without arguments
Arg counted(std::uint64_t n, const Message& m);  // a message that counts: n as %1, its form for n
Arg slot(std::uint32_t n);                       // a user program slot as ZQCHECK names it: UP 3

// The English texts until this says otherwise.
void use_japanese(bool japanese);

// One line of output at a time, on standard output or standard error: begun, filled, and
// written out at its end. In a message's text %1 to %9 stand for its arguments.
enum class To : std::uint8_t { out, err };
void begin(To to);
void put_text(const char* text);
void put_host(const char* name);
void put_bytes(const char* bytes, std::size_t count);
void put_decimal(std::uint64_t v);
void put_message(const Message& m, const Arg* args, std::size_t count);
void end_line();

// A line that is one message.
void say(To to, const Message& m, std::initializer_list<Arg> args = {});

// A failure about a file as a host's programs say it: one line "program: name: reason" on
// standard error, the name as the host's bytes. The reason of an error number is worded in
// the user's language where the catalog has it (the common ones), else in the system's
// words; or it is a message of the program's own.
void say_failure(const char* program, const char* name, int error);
void say_failure(const char* program, const char* name, const Message& reason,
                 std::initializer_list<Arg> args = {});
// The same where a message names what failed ("standard output").
void say_failure(const char* program, const Message& what, int error);

// Where no file has a default name as written but two or more differ from it only in
// letter case, which count as none: says so as a failure and returns true.
bool say_case_variants(const char* program, const char* name);

}  // namespace messages
