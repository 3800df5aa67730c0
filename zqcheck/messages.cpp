#include "zqcheck/messages.hpp"

#include "platform/console.hpp"
#include "settings/sjis.hpp"

namespace zqcheck {
namespace {

// %1 to %4 stand for the arguments; '%' is never a byte of a Shift-JIS double-byte character.
struct Entry {
    Msg id;
    const char* english;
    const char* japanese;
};

constexpr Entry entries[] = {
    {Msg::not_code,
     "%1 is not a directive code",
     // %1 は指示のコードではありません
     "%1 \x82\xcd\x8e\x77\x8e\xa6\x82\xcc\x83\x52\x81\x5b\x83\x68\x82\xc5\x82\xcd\x82\xa0\x82\xe8"
     "\x82\xdc\x82\xb9\x82\xf1"},
    {Msg::blank_start,
     "the line begins with a blank byte",
     // 行が空白のバイトで始まります
     "\x8d\x73\x82\xaa\x8b\xf3\x94\x92\x82\xcc\x83\x6f\x83\x43\x83\x67\x82\xc5\x8e\x6e\x82\xdc"
     "\x82\xe8\x82\xdc\x82\xb7"},
    {Msg::blank_front,
     "blank bytes in front of %1: a code counts only at the start of a line",
     // %1 の前に空白があります: コードは行頭でなければ読まれません
     "%1 \x82\xcc\x91\x4f\x82\xc9\x8b\xf3\x94\x92\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb7: \x83\x52"
     "\x81\x5b\x83\x68\x82\xcd\x8d\x73\x93\xaa\x82\xc5\x82\xc8\x82\xaf\x82\xea\x82\xce\x93\xc7"
     "\x82\xdc\x82\xea\x82\xdc\x82\xb9\x82\xf1"},
    {Msg::lower_code,
     "%1: directive codes are upper case (%2)",
     // %1: 指示のコードは大文字です (%2)
     "%1: \x8e\x77\x8e\xa6\x82\xcc\x83\x52\x81\x5b\x83\x68\x82\xcd\x91\xe5\x95\xb6\x8e\x9a\x82\xc5"
     "\x82\xb7 (%2)"},
    {Msg::not_up,
     "%1: only UP opens a user program section",
     // %1: ユーザプログラムの節を始めるのは UP だけです
     "%1: \x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xcc\x90\xdf\x82\xf0"
     "\x8e\x6e\x82\xdf\x82\xe9\x82\xcc\x82\xcd UP \x82\xbe\x82\xaf\x82\xc5\x82\xb7"},
    {Msg::lone_group,
     "%1 alone names no directive; the %1 group has %2",
     // %1 だけでは指示になりません; %1 の指示は %2 です
     "%1 \x82\xbe\x82\xaf\x82\xc5\x82\xcd\x8e\x77\x8e\xa6\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb9"
     "\x82\xf1; %1 \x82\xcc\x8e\x77\x8e\xa6\x82\xcd %2 \x82\xc5\x82\xb7"},
    {Msg::unknown_code,
     "%1 names no directive; the %2 group has %3",
     // %1 という指示はありません; %2 の指示は %3 です
     "%1 \x82\xc6\x82\xa2\x82\xa4\x8e\x77\x8e\xa6\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1; "
     "%2 \x82\xcc\x8e\x77\x8e\xa6\x82\xcd %3 \x82\xc5\x82\xb7"},
    {Msg::no_value,
     "%1: no value",
     // %1: 値がありません
     "%1: \x92\x6c\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    {Msg::not_decimal,
     "%1 %2: not a decimal number",
     // %1 %2: 10 進数ではありません
     "%1 %2: 10 \x90\x69\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    {Msg::not_hex,
     "%1 %2: not a hexadecimal number",
     // %1 %2: 16 進数ではありません
     "%1 %2: 16 \x90\x69\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    {Msg::no_word,
     "%1: no word",
     // %1: 語がありません
     "%1: \x8c\xea\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    {Msg::not_accepted,
     "%1 %2: %1 accepts %3",
     // %1 %2: %1 に使える値は %3 です
     "%1 %2: %1 \x82\xc9\x8e\x67\x82\xa6\x82\xe9\x92\x6c\x82\xcd %3 \x82\xc5\x82\xb7"},
    {Msg::not_accepted_wrapped,
     "%1 %2 is read as %3: %1 accepts %4",
     // %1 %2 は %3 と読まれます: %1 に使える値は %4 です
     "%1 %2 \x82\xcd %3 \x82\xc6\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb7: %1 \x82\xc9\x8e\x67"
     "\x82\xa6\x82\xe9\x92\x6c\x82\xcd %4 \x82\xc5\x82\xb7"},
    {Msg::wrapped,
     "%1 %2 stores %3",
     // %1 %2 は %3 を格納します
     "%1 %2 \x82\xcd %3 \x82\xf0\x8a\x69\x94\x5b\x82\xb5\x82\xdc\x82\xb7"},
    {Msg::digitless,
     "%1 %2 stores 0: no digit follows the 0x",
     // %1 %2 は 0 を格納します: 0x の後に数字がありません
     "%1 %2 \x82\xcd 0 \x82\xf0\x8a\x69\x94\x5b\x82\xb5\x82\xdc\x82\xb7: 0x \x82\xcc\x8c\xe3"
     "\x82\xc9\x90\x94\x8e\x9a\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    {Msg::number_rest,
     "%1 %2 stores %3; %4 after the number is not read",
     // %1 %2 は %3 を格納します; 数の後の %4 は読まれません
     "%1 %2 \x82\xcd %3 \x82\xf0\x8a\x69\x94\x5b\x82\xb5\x82\xdc\x82\xb7; \x90\x94\x82\xcc\x8c\xe3"
     "\x82\xcc %4 \x82\xcd\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb9\x82\xf1"},
    {Msg::word_cut,
     "%1 %2 stores %3: a word keeps 8 bytes",
     // %1 %2 は %3 を格納します: 語は 8 バイトまでです
     "%1 %2 \x82\xcd %3 \x82\xf0\x8a\x69\x94\x5b\x82\xb5\x82\xdc\x82\xb7: \x8c\xea\x82\xcd 8 "
     "\x83\x6f\x83\x43\x83\x67\x82\xdc\x82\xc5\x82\xc5\x82\xb7"},
    {Msg::word_cut_inside,
     "%1 %2 stores %3: a word keeps 8 bytes, and the cut falls inside a double-byte character",
     // %1 %2 は %3 を格納します: 語は 8 バイトまでで、全角文字の途中で切れます
     "%1 %2 \x82\xcd %3 \x82\xf0\x8a\x69\x94\x5b\x82\xb5\x82\xdc\x82\xb7: \x8c\xea\x82\xcd 8 "
     "\x83\x6f\x83\x43\x83\x67\x82\xdc\x82\xc5\x82\xc5\x81\x41\x91\x53\x8a\x70\x95\xb6\x8e\x9a"
     "\x82\xcc\x93\x72\x92\x86\x82\xc5\x90\xd8\x82\xea\x82\xdc\x82\xb7"},
    {Msg::word_more,
     "%1 %2: %3 after the word is not read",
     // %1 %2: 語の後の %3 は読まれません
     "%1 %2: \x8c\xea\x82\xcc\x8c\xe3\x82\xcc %3 \x82\xcd\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb9"
     "\x82\xf1"},
    {Msg::line_cut,
     "%1 keeps %2 of its %3 bytes; %4 is lost",
     // %1 は %3 バイトのうち %2 バイトを格納します; %4 は失われます
     "%1 \x82\xcd %3 \x83\x6f\x83\x43\x83\x67\x82\xcc\x82\xa4\x82\xbf %2 \x83\x6f\x83\x43\x83\x67"
     "\x82\xf0\x8a\x69\x94\x5b\x82\xb5\x82\xdc\x82\xb7; %4 \x82\xcd\x8e\xb8\x82\xed\x82\xea\x82\xdc"
     "\x82\xb7"},
    {Msg::line_cut_inside,
     "%1 keeps %2 of its %3 bytes, and the cut falls inside a double-byte character; %4 is lost",
     // %1 は %3 バイトのうち %2 バイトを格納し、全角文字の途中で切れます; %4 は失われます
     "%1 \x82\xcd %3 \x83\x6f\x83\x43\x83\x67\x82\xcc\x82\xa4\x82\xbf %2 \x83\x6f\x83\x43\x83\x67"
     "\x82\xf0\x8a\x69\x94\x5b\x82\xb5\x81\x41\x91\x53\x8a\x70\x95\xb6\x8e\x9a\x82\xcc\x93\x72"
     "\x92\x86\x82\xc5\x90\xd8\x82\xea\x82\xdc\x82\xb7; %4 \x82\xcd\x8e\xb8\x82\xed\x82\xea\x82\xdc"
     "\x82\xb7"},
    {Msg::nul_ends,
     "a NUL byte at byte %1 ends the line; %2 is not read",
     // %1 バイト目の NUL バイトで行が終わります; %2 は読まれません
     "%1 \x83\x6f\x83\x43\x83\x67\x96\xda\x82\xcc NUL \x83\x6f\x83\x43\x83\x67\x82\xc5\x8d\x73"
     "\x82\xaa\x8f\x49\x82\xed\x82\xe8\x82\xdc\x82\xb7; %2 \x82\xcd\x93\xc7\x82\xdc\x82\xea\x82\xdc"
     "\x82\xb9\x82\xf1"},
    {Msg::user_cut,
     "the user program line keeps %1 of its %2 bytes; %3 is lost",
     // ユーザプログラム行は %2 バイトのうち %1 バイトを格納します; %3 は失われます
     "\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x8d\x73\x82\xcd %2 \x83\x6f"
     "\x83\x43\x83\x67\x82\xcc\x82\xa4\x82\xbf %1 \x83\x6f\x83\x43\x83\x67\x82\xf0\x8a\x69\x94\x5b"
     "\x82\xb5\x82\xdc\x82\xb7; %3 \x82\xcd\x8e\xb8\x82\xed\x82\xea\x82\xdc\x82\xb7"},
    {Msg::user_cut_whole,
     "the user program line keeps %1 of its %2 bytes, so that no double-byte character is cut; %3 i"
     "s lost",
     // ユーザプログラム行は全角文字を切らないよう %2 バイトのうち %1 バイトを格納します; %3 は失われます
     "\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x8d\x73\x82\xcd\x91\x53"
     "\x8a\x70\x95\xb6\x8e\x9a\x82\xf0\x90\xd8\x82\xe7\x82\xc8\x82\xa2\x82\xe6\x82\xa4 %2 \x83\x6f"
     "\x83\x43\x83\x67\x82\xcc\x82\xa4\x82\xbf %1 \x83\x6f\x83\x43\x83\x67\x82\xf0\x8a\x69\x94\x5b"
     "\x82\xb5\x82\xdc\x82\xb7; %3 \x82\xcd\x8e\xb8\x82\xed\x82\xea\x82\xdc\x82\xb7"},
    {Msg::by_line,
     "%1 by line %2",
     // %1 は %2 行目で設定し直されます
     "%1 \x82\xcd %2 \x8d\x73\x96\xda\x82\xc5\x90\xdd\x92\xe8\x82\xb5\x92\xbc\x82\xb3\x82\xea"
     "\x82\xdc\x82\xb7"},
    {Msg::by_lines,
     "%1 by lines %2 and %3",
     // %1 は %2 行目と %3 行目で設定し直されます
     "%1 \x82\xcd %2 \x8d\x73\x96\xda\x82\xc6 %3 \x8d\x73\x96\xda\x82\xc5\x90\xdd\x92\xe8\x82\xb5"
     "\x92\xbc\x82\xb3\x82\xea\x82\xdc\x82\xb7"},
    {Msg::section_gone,
     "the section is overwritten by the section of line %1; none of its slots survive",
     // この節は %1 行目の節で上書きされます; 残るスロットはありません
     "\x82\xb1\x82\xcc\x90\xdf\x82\xcd %1 \x8d\x73\x96\xda\x82\xcc\x90\xdf\x82\xc5\x8f\xe3\x8f\x91"
     "\x82\xab\x82\xb3\x82\xea\x82\xdc\x82\xb7; \x8e\x63\x82\xe9\x83\x58\x83\x8d\x83\x62\x83\x67"
     "\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1"},
    {Msg::section_one_left,
     "the section is overwritten by the section of line %1; slot %2 survives",
     // この節は %1 行目の節で上書きされます; スロット %2 が残ります
     "\x82\xb1\x82\xcc\x90\xdf\x82\xcd %1 \x8d\x73\x96\xda\x82\xcc\x90\xdf\x82\xc5\x8f\xe3\x8f\x91"
     "\x82\xab\x82\xb3\x82\xea\x82\xdc\x82\xb7; \x83\x58\x83\x8d\x83\x62\x83\x67 %2 \x82\xaa"
     "\x8e\x63\x82\xe8\x82\xdc\x82\xb7"},
    {Msg::section_some_left,
     "the section is overwritten by the section of line %1; slots %2 to %3 survive",
     // この節は %1 行目の節で上書きされます; スロット %2 から %3 が残ります
     "\x82\xb1\x82\xcc\x90\xdf\x82\xcd %1 \x8d\x73\x96\xda\x82\xcc\x90\xdf\x82\xc5\x8f\xe3\x8f\x91"
     "\x82\xab\x82\xb3\x82\xea\x82\xdc\x82\xb7; \x83\x58\x83\x8d\x83\x62\x83\x67 %2 \x82\xa9"
     "\x82\xe7 %3 \x82\xaa\x8e\x63\x82\xe8\x82\xdc\x82\xb7"},
    {Msg::split_two,
     "%1 bytes; bytes 80 on are read as a line of their own",
     // %1 バイト; 80 バイト目からは別の行として読まれます
     "%1 \x83\x6f\x83\x43\x83\x67; 80 \x83\x6f\x83\x43\x83\x67\x96\xda\x82\xa9\x82\xe7\x82\xcd"
     "\x95\xca\x82\xcc\x8d\x73\x82\xc6\x82\xb5\x82\xc4\x93\xc7\x82\xdc\x82\xea\x82\xdc\x82\xb7"},
    {Msg::split_more,
     "%1 bytes; bytes 80 on are read as %2 lines of their own, of up to 79 bytes each",
     // %1 バイト; 80 バイト目からは 79 バイトまでの %2 行として読まれます
     "%1 \x83\x6f\x83\x43\x83\x67; 80 \x83\x6f\x83\x43\x83\x67\x96\xda\x82\xa9\x82\xe7\x82\xcd 79 "
     "\x83\x6f\x83\x43\x83\x67\x82\xdc\x82\xc5\x82\xcc %2 \x8d\x73\x82\xc6\x82\xb5\x82\xc4\x93\xc7"
     "\x82\xdc\x82\xea\x82\xdc\x82\xb7"},
    {Msg::section_full,
     "the section of line %1 is full; this line is read as a directive",
     // %1 行目の節は満杯です; この行は指示として読まれます
     "%1 \x8d\x73\x96\xda\x82\xcc\x90\xdf\x82\xcd\x96\x9e\x94\x74\x82\xc5\x82\xb7; \x82\xb1\x82\xcc"
     "\x8d\x73\x82\xcd\x8e\x77\x8e\xa6\x82\xc6\x82\xb5\x82\xc4\x93\xc7\x82\xdc\x82\xea\x82\xdc"
     "\x82\xb7"},
    {Msg::after_end,
     "the text after the 0x1A byte is not read",
     // 0x1A バイトの後の内容は読まれません
     "0x1A \x83\x6f\x83\x43\x83\x67\x82\xcc\x8c\xe3\x82\xcc\x93\xe0\x97\x65\x82\xcd\x93\xc7\x82\xdc"
     "\x82\xea\x82\xdc\x82\xb9\x82\xf1"},
    {Msg::text_marker,
     "the %1 text holds the user program marker",
     // %1 のテキストがユーザプログラムのマーカーを含みます
     "%1 \x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xaa\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d"
     "\x83\x4f\x83\x89\x83\x80\x82\xcc\x83\x7d\x81\x5b\x83\x4a\x81\x5b\x82\xf0\x8a\xdc\x82\xdd"
     "\x82\xdc\x82\xb7"},
    {Msg::text_marker_part,
     "the %1 text holds part of the user program marker",
     // %1 のテキストがユーザプログラムのマーカーの一部を含みます
     "%1 \x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x82\xaa\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d"
     "\x83\x4f\x83\x89\x83\x80\x82\xcc\x83\x7d\x81\x5b\x83\x4a\x81\x5b\x82\xcc\x88\xea\x95\x94"
     "\x82\xf0\x8a\xdc\x82\xdd\x82\xdc\x82\xb7"},
    {Msg::value_marker_part,
     "the %1 value is part of the user program marker",
     // %1 の値がユーザプログラムのマーカーの一部になります
     "%1 \x82\xcc\x92\x6c\x82\xaa\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80"
     "\x82\xcc\x83\x7d\x81\x5b\x83\x4a\x81\x5b\x82\xcc\x88\xea\x95\x94\x82\xc9\x82\xc8\x82\xe8"
     "\x82\xdc\x82\xb7"},
    {Msg::count_marker_part,
     "the user program count is part of the user program marker",
     // ユーザプログラム数がユーザプログラムのマーカーの一部になります
     "\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x90\x94\x82\xaa\x83\x86"
     "\x81\x5b\x83\x55\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x82\xcc\x83\x7d\x81\x5b\x83\x4a"
     "\x81\x5b\x82\xcc\x88\xea\x95\x94\x82\xc9\x82\xc8\x82\xe8\x82\xdc\x82\xb7"},
    {Msg::slot_marker,
     "the user program line in slot %1 holds the attribute marker",
     // スロット %1 のユーザプログラム行が属性のマーカーを含みます
     "\x83\x58\x83\x8d\x83\x62\x83\x67 %1 \x82\xcc\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d\x83\x4f"
     "\x83\x89\x83\x80\x8d\x73\x82\xaa\x91\xae\x90\xab\x82\xcc\x83\x7d\x81\x5b\x83\x4a\x81\x5b"
     "\x82\xf0\x8a\xdc\x82\xdd\x82\xdc\x82\xb7"},
    {Msg::summary,
     "%1, %2, %3, %4",
     // %1、%2、%3、%4
     "%1\x81\x41%2\x81\x41%3\x81\x41%4"},
    {Msg::line_one,
     "%1 line",
     // %1 行
     "%1 \x8d\x73"},
    {Msg::line_many,
     "%1 lines",
     // %1 行
     "%1 \x8d\x73"},
    {Msg::directive_one,
     "%1 directive",
     // 指示 %1
     "\x8e\x77\x8e\xa6 %1"},
    {Msg::directive_many,
     "%1 directives",
     // 指示 %1
     "\x8e\x77\x8e\xa6 %1"},
    {Msg::user_line_one,
     "%1 user program line",
     // ユーザプログラム行 %1
     "\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x8d\x73 %1"},
    {Msg::user_line_many,
     "%1 user program lines",
     // ユーザプログラム行 %1
     "\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x8d\x73 %1"},
    {Msg::finding_one,
     "%1 finding",
     // 指摘 %1
     "\x8e\x77\x93\x45 %1"},
    {Msg::finding_many,
     "%1 findings",
     // 指摘 %1
     "\x8e\x77\x93\x45 %1"},
    {Msg::attr_at,
     "the attribute block is at offset %1",
     // 属性ブロックはオフセット %1 にあります
     "\x91\xae\x90\xab\x83\x75\x83\x8d\x83\x62\x83\x4e\x82\xcd\x83\x49\x83\x74\x83\x5a\x83\x62"
     "\x83\x67 %1 \x82\xc9\x82\xa0\x82\xe8\x82\xdc\x82\xb7"},
    {Msg::user_at,
     "the user program block is at offset %1",
     // ユーザプログラムブロックはオフセット %1 にあります
     "\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x83\x75\x83\x8d\x83\x62"
     "\x83\x4e\x82\xcd\x83\x49\x83\x74\x83\x5a\x83\x62\x83\x67 %1 \x82\xc9\x82\xa0\x82\xe8\x82\xdc"
     "\x82\xb7"},
    {Msg::user_in_attr,
     "the user program block at %1 lands inside the attribute block at %2",
     // オフセット %1 のユーザプログラムブロックはオフセット %2 の属性ブロックの中に入ります
     "\x83\x49\x83\x74\x83\x5a\x83\x62\x83\x67 %1 \x82\xcc\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d"
     "\x83\x4f\x83\x89\x83\x80\x83\x75\x83\x8d\x83\x62\x83\x4e\x82\xcd\x83\x49\x83\x74\x83\x5a"
     "\x83\x62\x83\x67 %2 \x82\xcc\x91\xae\x90\xab\x83\x75\x83\x8d\x83\x62\x83\x4e\x82\xcc\x92\x86"
     "\x82\xc9\x93\xfc\x82\xe8\x82\xdc\x82\xb7"},
    {Msg::attr_in_user,
     "the attribute block at %1 lands inside the user program block at %2",
     // オフセット %1 の属性ブロックはオフセット %2 のユーザプログラムブロックの中に入ります
     "\x83\x49\x83\x74\x83\x5a\x83\x62\x83\x67 %1 \x82\xcc\x91\xae\x90\xab\x83\x75\x83\x8d\x83\x62"
     "\x83\x4e\x82\xcd\x83\x49\x83\x74\x83\x5a\x83\x62\x83\x67 %2 \x82\xcc\x83\x86\x81\x5b\x83\x55"
     "\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x83\x75\x83\x8d\x83\x62\x83\x4e\x82\xcc\x92\x86"
     "\x82\xc9\x93\xfc\x82\xe8\x82\xdc\x82\xb7"},
    {Msg::change,
     "%1: %2 -> %3",
     // %1: %2 -> %3
     "%1: %2 -> %3"},
    {Msg::slot_change,
     "UP %1: %2 -> %3",
     // UP %1: %2 -> %3
     "UP %1: %2 -> %3"},
    {Msg::h_product,
     "H product",
     // H の積
     "H \x82\xcc\x90\xcf"},
    {Msg::user_count,
     "user program count",
     // ユーザプログラム数
     "\x83\x86\x81\x5b\x83\x55\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x90\x94"},
    {Msg::attr_marker,
     "attribute marker",
     // 属性のマーカー
     "\x91\xae\x90\xab\x82\xcc\x83\x7d\x81\x5b\x83\x4a\x81\x5b"},
    {Msg::reserved_zeroed,
     "reserved %1-%2: %3 non-zero bytes -> 0",
     // 予約 %1-%2: 0 でない %3 バイト -> 0
     "\x97\x5c\x96\xf1 %1-%2: 0 \x82\xc5\x82\xc8\x82\xa2 %3 \x83\x6f\x83\x43\x83\x67 -> 0"},
    {Msg::reserved_changed,
     "reserved %1-%2: %3 bytes change",
     // 予約 %1-%2: %3 バイトが変わります
     "\x97\x5c\x96\xf1 %1-%2: %3 \x83\x6f\x83\x43\x83\x67\x82\xaa\x95\xcf\x82\xed\x82\xe8\x82\xdc"
     "\x82\xb7"},
    {Msg::no_change,
     "ZQSET would change nothing",
     // ZQSET が変える所はありません
     "ZQSET \x82\xaa\x95\xcf\x82\xa6\x82\xe9\x8f\x8a\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9"
     "\x82\xf1"},
    {Msg::cannot_open,
     "%1: cannot open: %2",
     // %1 を開けません: %2
     "%1 \x82\xf0\x8a\x4a\x82\xaf\x82\xdc\x82\xb9\x82\xf1: %2"},
    {Msg::cannot_read,
     "%1: cannot read: %2",
     // %1 を読めません: %2
     "%1 \x82\xf0\x93\xc7\x82\xdf\x82\xdc\x82\xb9\x82\xf1: %2"},
    {Msg::file_changed,
     "%1: changed while being read",
     // %1 が読む間に変わりました
     "%1 \x82\xaa\x93\xc7\x82\xde\x8a\xd4\x82\xc9\x95\xcf\x82\xed\x82\xe8\x82\xdc\x82\xb5\x82\xbd"},
    {Msg::no_memory,
     "%1: not enough memory to read it",
     // %1 を読むメモリが足りません
     "%1 \x82\xf0\x93\xc7\x82\xde\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xdc\x82\xb9"
     "\x82\xf1"},
    {Msg::usage,
     "usage: zqcheck [CONFIG [EXE]]",
     // 使い方: zqcheck [CONFIG [EXE]]
     "\x8e\x67\x82\xa2\x95\xfb: zqcheck [CONFIG [EXE]]"},
    // The Japanese of these is to come with the text catalogs; until then they are English.
    {Msg::bom,
     "the file begins with a UTF-8 byte order mark, \\xef\\xbb\\xbf, which ZQSET reads as part of the directive "
     "code: line 1 is lost",
     // ファイルの先頭に UTF-8 のバイト順マーク \xef\xbb\xbf があり、ZQSET はこれを指示のコードの一部として読むので、1 行目は失われます
     nullptr},
    {Msg::utf8_line,
     "the line is UTF-8 text, but ZQ reads Shift-JIS: its characters will be garbled",
     // この行は UTF-8 のテキストですが、ZQ は Shift-JIS として読むので文字化けします
     nullptr},
    {Msg::utf8_hint,
     "the file looks like UTF-8; convert it to Shift-JIS: iconv -f UTF-8 -t CP932 %1 > new.cfg",
     // このファイルは UTF-8 のようです。Shift-JIS に変換してください: iconv -f UTF-8 -t CP932 %1 > new.cfg
     nullptr},
    {Msg::utf8_hint_bom,
     "the file looks like UTF-8; convert it to Shift-JIS without its byte order mark: "
     "tail -c +4 %1 | iconv -f UTF-8 -t CP932 > new.cfg",
     // このファイルは UTF-8 のようです。バイト順マークを除いて Shift-JIS に変換してください: tail -c +4 %1 | iconv -f UTF-8 -t CP932 > new.cfg
     nullptr},
    {Msg::control_byte,
     "%1 stores the control byte %2 as part of its text",
     // %1 はテキストの一部として制御バイト %2 を格納します
     nullptr},
    {Msg::order_shared,
     "%1 sets the %2, and %3 on line %4 sets it again: %1's value no longer counts in it",
     // %1 は %2 を設定しますが、%4 行目の %3 が設定し直すので、%1 の値はそこに効きません
     nullptr},
};

constexpr bool in_order() {
    for (std::size_t i = 0; i < sizeof entries / sizeof entries[0]; ++i)
        if (static_cast<std::size_t>(entries[i].id) != i) return false;
    return sizeof entries / sizeof entries[0] == static_cast<std::size_t>(Msg::count);
}
static_assert(in_order(), "one entry per message, in the order of Msg");

bool japanese = false;

const char* text_for(Msg m) {
    const Entry& e = entries[static_cast<std::size_t>(m)];
    return japanese && e.japanese ? e.japanese : e.english;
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
    case As::text_of: put_message(a.msg, nullptr, 0); break;
    case As::slot:
        put("UP ");
        put_number(a.number);
        break;
    case As::counted: {
        const Arg n = number(a.number);
        put_message(a.number == 1 ? a.msg : static_cast<Msg>(static_cast<int>(a.msg) + 1), &n, 1);
        break;
    }
    }
}

Arg make(As as, std::uint32_t v, Msg m = Msg::count) { return Arg{as, m, 0, {v}}; }

Arg text(As as, settings::Text t) {
    Arg a{as, Msg::count, t.size, {}};
    a.bytes = t.bytes;
    return a;
}

}  // namespace

Arg number(std::uint32_t v) { return make(As::number, v); }
Arg key(std::uint16_t v) { return make(As::key, v); }
Arg plain(settings::Text t) { return text(As::plain, t); }
Arg quoted(settings::Text t) { return text(As::quoted, t); }
Arg code(const settings::Directive& d) {
    return plain(settings::Text{reinterpret_cast<const std::uint8_t*>(d.code), 2});
}
Arg accepted(const settings::Directive& d) {
    return make(As::accepted, static_cast<std::uint32_t>(&d - settings::directives));
}
Arg group(std::uint8_t letter) { return make(As::group, letter); }
Arg text_of(Msg m) { return make(As::text_of, 0, m); }
Arg counted(std::uint32_t n, Msg one) { return make(As::counted, n, one); }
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

void put_message(Msg m, const Arg* args, std::size_t count) {
    for (const char* p = text_for(m); *p; ++p) {
        const std::size_t i = static_cast<std::size_t>(p[1] - '1');
        if (p[0] == '%' && i < count) {
            put_arg(args[i]);
            ++p;
        } else {
            put_char(static_cast<std::uint8_t>(*p));
        }
    }
}

void end_line() {
    put_char('\n');
    flush();
}

}  // namespace zqcheck
