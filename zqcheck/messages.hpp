#pragma once
// ZQCHECK's texts: every message in English and in Japanese (Shift-JIS), and the writing of
// its output one line at a time, the arguments of a message written as zq.cfg writes values.
#include <cstddef>
#include <cstdint>

#include "settings/directives.hpp"

namespace zqcheck {

enum class Msg : std::uint8_t {
    not_code,
    blank_start,
    blank_front,
    lower_code,
    not_up,
    lone_group,
    unknown_code,
    no_value,
    not_decimal,
    not_hex,
    no_word,
    not_accepted,
    not_accepted_wrapped,
    wrapped,
    digitless,
    number_rest,
    word_cut,
    word_cut_inside,
    word_more,
    line_cut,
    line_cut_inside,
    nul_ends,
    user_cut,
    user_cut_whole,
    by_line,
    by_lines,
    section_gone,
    section_one_left,
    section_some_left,
    split_two,
    split_more,
    section_full,
    after_end,
    text_marker,
    text_marker_part,
    value_marker_part,
    count_marker_part,
    slot_marker,
    summary,
    line_one,
    line_many,
    directive_one,
    directive_many,
    user_line_one,
    user_line_many,
    finding_one,
    finding_many,
    attr_at,
    user_at,
    user_in_attr,
    attr_in_user,
    change,
    slot_change,
    h_product,
    user_count,
    attr_marker,
    reserved_zeroed,
    reserved_changed,
    no_change,
    cannot_open,
    cannot_read,
    file_changed,
    no_memory,
    usage,
    // Not yet in the Japanese table: written in English in both languages for now.
    bom,
    utf8_line,
    utf8_hint,
    utf8_hint_bom,
    control_byte,
    order_shared,
    count
};

// How an argument is written.
enum class As : std::uint8_t {
    number,    // decimal
    key,       // 0x and four hex digits, as ZQCODE shows key codes
    plain,     // bytes as they are, control bytes and broken Shift-JIS as \xNN
    quoted,    // the same in double quotes, with " and \ escaped
    accepted,  // the accepted values of a directive: 0, 1, 9, 14, 25
    group,     // the codes of a directive group: SA, SH
    text_of,   // another message, without arguments
    counted,   // a count and its noun: msg is the form for one, the next entry the form for many
    slot,      // a user program slot as the EXE part names it: UP 3
};

struct Arg {
    As as;
    Msg msg;           // text_of, counted
    std::size_t size;  // plain, quoted
    union {
        std::uint32_t number;       // number, key, counted, slot; accepted: the row in the table; group: its letter
        const std::uint8_t* bytes;  // plain, quoted
    };
};

Arg number(std::uint32_t v);
Arg key(std::uint16_t v);
Arg plain(settings::Text t);
Arg quoted(settings::Text t);
Arg code(const settings::Directive& d);
Arg accepted(const settings::Directive& d);
Arg group(std::uint8_t letter);
Arg text_of(Msg m);
Arg counted(std::uint32_t n, Msg one);
Arg slot(std::uint32_t n);

void use_japanese(bool japanese);

// One line of output at a time, on standard output or standard error: begun, filled, and
// written out at its end.
enum class To : std::uint8_t { out, err };
void begin(To to);
void put(const char* ascii);
void put_bytes(const char* bytes, std::size_t count);
void put_number(std::uint32_t v);
void put_message(Msg m, const Arg* args, std::size_t count);
void end_line();

}  // namespace zqcheck
