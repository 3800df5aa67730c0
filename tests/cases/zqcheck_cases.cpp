/*
 * Builds the table of end-to-end test cases for ZQCHECK and supplies the helpers a test runner
 * needs around it. Four builders return groups of cases, make_cases joins them, and zqcheck_cases
 * hands out the one resulting table. For a case, make_check_files puts its input files into a
 * directory; findings_in turns the program's output back into line and kind pairs that can be
 * compared with the case's findings. Expected texts spell out byte counts, line numbers and
 * offsets, so a change to an input usually needs a matching change to its expectations.
 */
#include "tests/cases/zqcheck_cases.hpp"

#include "tests/cases/texts.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"

namespace zqtest {
namespace {

using S = std::string;
using M = Marker;

// Round brackets matter: with braces the string would be built from a list of characters, not from
// a count and a character. The cases use it to sit exactly on a limit, such as 40 x that fit XS
// and 45 that lose five.
S rep(char c, size_t n) { return S(n, c); }

// Raw marker bytes, which two cases plant in a user program line. In slot 1 they lie 60 bytes
// behind the start of the user program block, which is how a block at 1000 leads to an attribute
// block found at 1060.
const S attr_marker = marker_bytes(M::attr);
// あ in Shift-JIS.
const S kana = "\x82\xa0";

// A section of n stored lines p1, p2, ...
S section_lines(int n) {
    S s;
    for (int i = 1; i <= n; ++i) s += "p" + std::to_string(i) + "\n";
    return s;
}

// These five shorthands keep the tables readable. The word must match the kind printed by the
// program letter for letter, because Seen compares it as a string. The kinds split, section, end,
// marker and bom have no shorthand and are spelled out in the cases.
Seen ig(unsigned l) { return {l, "ignored"}; }
Seen al(unsigned l) { return {l, "altered"}; }
Seen re(unsigned l) { return {l, "replaced"}; }
Seen od(unsigned l) { return {l, "order"}; }
Seen en(unsigned l) { return {l, "encoding"}; }

// Cases that need nothing but a zq.cfg. Those with findings leave status at its default of 1, so a
// new case without findings has to set 0 itself. Numbers wrap at 16 bits: 70000 - 65536 = 4464,
// -70000 + 131072 = 61072, and 65538 becomes 2, which SA then refuses. Inputs with a NUL inside
// pass their length explicitly, as the string would otherwise end at the first NUL; the length of
// 17 in nul_ends_the_line counts both NULs and both LFs.
std::vector<CheckCase> line_cases() {
    // A long line is read in pieces of at most 79 bytes, and findings on later pieces carry the
    // same line number. In split_line, XS, 109 x and the LF make 112 bytes: the first piece has 77
    // x behind XS, 40 kept and 37 lost, and the other 33 bytes begin with xx. In up_line_split the
    // first 79 bytes are UP and blanks, so prog becomes a user program line. XS keeps its LF, so
    // the marker text passes with an LF behind it and is reported where the file ends right after
    // it.
    return {
        // Lines that give no finding.
        {.name = "clean_lines", .cfg = "; settings\nSA 14\n\n  \t\nHL -1\nKX -0x10\nKE 0xff01\n", .findings = {},
         .status = 0, .shows = {"zq.cfg: 7 lines, 4 directives, 0 user program lines, 0 findings"}},
        {.name = "minus_sign_plus_sign_and_zeros", .cfg = "HL -1\nKX -0x10\nSH +1\nSA 014\nKE 0X1B\n",
         .findings = {}, .status = 0},
        {.name = "line_values_that_fit", .cfg = "XS " + rep('x', 40) + "\nAA " + rep('a', 20) + "\nXE\nAZ\n",
         .findings = {}, .status = 0},
        {.name = "section_lines_are_texts", .cfg = "UP\nSA 14\nsa 1\n;skip\n  x\n\n", .findings = {}, .status = 0,
         .shows = {"zq.cfg: 6 lines, 0 directives, 4 user program lines, 0 findings"}},
        {.name = "twenty_lines_then_the_end", .cfg = "UP\n" + section_lines(20), .findings = {}, .status = 0,
         .shows = {"zq.cfg: 21 lines, 0 directives, 20 user program lines, 0 findings"}},
        {.name = "hl_after_ha_uses_both", .cfg = "HA 3\nHL 10\n", .findings = {}, .status = 0},
        {.name = "blanks_after_ctrl_z", .cfg = "SA 1\n\x1a \r\n\t", .findings = {}, .status = 0},
        {.name = "xs_marker_text_with_its_lf", .cfg = "XS ZQ USER PROGURAM BUFFER\n", .findings = {}, .status = 0},
        {.name = "empty_file", .cfg = "", .findings = {}, .status = 0,
         .shows = {"zq.cfg: 0 lines, 0 directives, 0 user program lines, 0 findings"}},
        // ignored
        {.name = "not_a_directive", .cfg = "# comment\n1 2\n" + kana + "x\n", .findings = {ig(1), ig(2), ig(3)},
         .shows = {"zq.cfg:1: ignored: \"# \" is not a directive code",
                   "zq.cfg:3: ignored: \"" + kana + "\" is not a directive code"}},
        {.name = "lower_case_code", .cfg = "sa 1\nSa 1\nup\nUp\n", .findings = {ig(1), ig(2), ig(3), ig(4)},
         .shows = {"zq.cfg:1: ignored: sa: directive codes are upper case (SA)",
                   "zq.cfg:2: ignored: Sa: directive codes are upper case (SA)",
                   "zq.cfg:4: ignored: Up: directive codes are upper case (UP)"}},
        {.name = "blank_bytes_in_front", .cfg = " SA 1\n\tKX 1b\n  sa 1\n   hello\n",
         .findings = {ig(1), ig(2), ig(3), ig(3), ig(4)},
         .shows = {"zq.cfg:1: ignored: blank bytes in front of SA: a code counts only at the start of a line",
                   "zq.cfg:3: ignored: sa: directive codes are upper case (SA)",
                   "zq.cfg:4: ignored: the line begins with a blank byte"}},
        {.name = "unknown_code_of_a_group", .cfg = "SB 1\nKA 1\nS\nT 1\n", .findings = {ig(1), ig(2), ig(3), ig(4)},
         .shows = {"zq.cfg:1: ignored: SB names no directive; the S group has SA, SH",
                   "zq.cfg:2: ignored: KA names no directive; the K group has KX, KE, KD, KS, KO, KG, KC, KR, KH",
                   "zq.cfg:3: ignored: S alone names no directive; the S group has SA, SH",
                   "zq.cfg:4: ignored: T alone names no directive; the T group has TS"}},
        {.name = "u_without_p", .cfg = "UX\nU\n", .findings = {ig(1), ig(2)},
         .shows = {"zq.cfg:1: ignored: \"UX\": only UP opens a user program section",
                   "zq.cfg:2: ignored: \"U\": only UP opens a user program section"}},
        {.name = "missing_value", .cfg = "SA\nSA   \nKX\n", .findings = {ig(1), ig(2), ig(3)},
         .shows = {"zq.cfg:1: ignored: SA: no value", "zq.cfg:3: ignored: KX: no value"}},
        {.name = "malformed_value", .cfg = "SA x\nSA -\nKX x1b\n", .findings = {ig(1), ig(2), ig(3)},
         .shows = {"zq.cfg:1: ignored: SA x: not a decimal number", "zq.cfg:2: ignored: SA -: not a decimal number",
                   "zq.cfg:3: ignored: KX x1b: not a hexadecimal number"}},
        {.name = "value_not_accepted", .cfg = "SA 2\nHA 4\nSA 65538\nDH 2\n", .findings = {ig(1), ig(2), ig(3), ig(4)},
         .shows = {"zq.cfg:1: ignored: SA 2: SA accepts 0, 1, 9, 14, 25",
                   "zq.cfg:2: ignored: HA 4: HA accepts 1, 2, 3, 5",
                   "zq.cfg:3: ignored: SA 65538 is read as 2: SA accepts 0, 1, 9, 14, 25",
                   "zq.cfg:4: ignored: DH 2: DH accepts 0, 1"}},
        {.name = "empty_word", .cfg = "EH\nED \t\n", .findings = {ig(1), ig(2)},
         .shows = {"zq.cfg:1: ignored: EH: no word", "zq.cfg:2: ignored: ED: no word"}},
        // altered
        {.name = "numbers_that_wrap", .cfg = "KX 12345\nCR 70000\nHL -70000\n", .findings = {al(1), al(2), al(3)},
         .shows = {"zq.cfg:1: altered: KX 12345 stores 0x2345", "zq.cfg:2: altered: CR 70000 stores 4464",
                   "zq.cfg:3: altered: HL -70000 stores 61072"}},
        {.name = "bytes_after_the_number", .cfg = "SA 1x\nSH 0x19\nCR 14 ; fourteen\n",
         .findings = {al(1), al(2), al(3)},
         .shows = {"zq.cfg:1: altered: SA 1 stores 1; \"x\" after the number is not read",
                   "zq.cfg:2: altered: SH 0 stores 0; \"x19\" after the number is not read",
                   "zq.cfg:3: altered: CR 14 stores 14; \"; fourteen\" after the number is not read"}},
        {.name = "hex_prefix_without_digit", .cfg = "KX 0x\nKE -0X\n", .findings = {al(1), al(2)},
         .shows = {"zq.cfg:1: altered: KX 0x stores 0: no digit follows the 0x",
                   "zq.cfg:2: altered: KE -0X stores 0: no digit follows the 0x"}},
        {.name = "word_cut_or_followed", .cfg = "EH [>5habcdef\nED [>5l x y\n", .findings = {al(1), al(2)},
         .shows = {"zq.cfg:1: altered: EH \"[>5habcdef\" stores \"[>5habcd\": a word keeps 8 bytes",
                   "zq.cfg:2: altered: ED \"[>5l\": \"x y\" after the word is not read"}},
        {.name = "word_cut_inside_a_character", .cfg = "EH abcdefg" + kana + "\n", .findings = {al(1)},
         .shows = {"zq.cfg:1: altered: EH \"abcdefg" + kana +
                   "\" stores \"abcdefg\\x82\": a word keeps 8 bytes, and the cut falls inside a double-byte character"}},
        {.name = "line_value_cut", .cfg = "XS " + rep('x', 45) + "\n", .findings = {al(1)},
         .shows = {"zq.cfg:1: altered: XS keeps 40 of its 45 bytes; \"xxxxx\" is lost"}},
        {.name = "line_value_cut_inside_a_character", .cfg = "AA " + rep('a', 19) + kana + "\n", .findings = {al(1)},
         .shows = {"zq.cfg:1: altered: AA keeps 20 of its 21 bytes, and the cut falls inside a double-byte "
                   "character; \"\\xa0\" is lost"}},
        {.name = "line_value_cut_between_characters", .cfg = "AZ " + rep('a', 18) + kana + "b\n",
         .findings = {al(1)}, .shows = {"zq.cfg:1: altered: AZ keeps 20 of its 21 bytes; \"b\" is lost"}},
        {.name = "nul_ends_the_line", .cfg = S("XS abc\0def\nSA 1\0\n", 17), .findings = {al(1)},
         .shows = {"zq.cfg:1: altered: a NUL byte at byte 7 ends the line; \"def\\x0a\" is not read"}},
        {.name = "user_program_lines_cut", .cfg = "UP\n" + rep('u', 70) + "\n" + rep('v', 58) + kana + "w\n",
         .findings = {al(2), al(3)},
         .shows = {"zq.cfg:2: altered: the user program line keeps 59 of its 70 bytes; \"uuuuuuuuuuu\" is lost",
                   "zq.cfg:3: altered: the user program line keeps 58 of its 61 bytes, so that no double-byte "
                   "character is cut; \"" + kana + "w\" is lost"}},
        {.name = "nul_in_a_user_program_line", .cfg = S("UP\nrun\0 me\n", 11), .findings = {al(2)},
         .shows = {"zq.cfg:2: altered: a NUL byte at byte 4 ends the line; \" me\" is not read"}},
        // replaced
        {.name = "same_field_twice", .cfg = "SA 9\r\nSA 14\r\n", .findings = {re(1)},
         .shows = {"zq.cfg:1: replaced: SA by line 2"}},
        {.name = "ha_and_hl_interplay", .cfg = "HA 3\nHL 10\nHL 7\nHA 5\n", .findings = {re(1), re(2), od(3)},
         .shows = {"zq.cfg:1: replaced: HA by line 4", "zq.cfg:2: replaced: HL by lines 3 and 4"}},
        {.name = "altered_and_replaced", .cfg = "KX 12345\nKX 1b\n", .findings = {al(1), re(1)}},
        // A later section starts only after a full one.
        {.name = "section_replaced", .cfg = "UP\n" + section_lines(20) + "UP\nd\n", .findings = {re(1), {22, "section"}},
         .shows = {"zq.cfg:1: replaced: the section is overwritten by the section of line 22; slots 2 to 20 survive",
                   "zq.cfg: 23 lines, 0 directives, 1 user program line, 2 findings"}},
        {.name = "sections_replaced", .cfg = "UP\n" + section_lines(20) + "UP\n" + section_lines(20) + "UP\n",
         .findings = {re(1), {22, "section"}, re(22), {43, "section"}},
         .shows = {"zq.cfg:1: replaced: the section is overwritten by the section of line 43; none of its slots "
                   "survive",
                   "zq.cfg:22: replaced: the section is overwritten by the section of line 43; slots 1 to 20 "
                   "survive"}},
        {.name = "section_replaced_but_one_slot", .cfg = "UP\n" + section_lines(20) + "UP\n" + section_lines(19),
         .findings = {re(1), {22, "section"}},
         .shows = {"zq.cfg:1: replaced: the section is overwritten by the section of line 22; slot 20 survives"}},
        // split
        {.name = "split_line", .cfg = "XS" + rep('x', 109) + "\n", .findings = {{1, "split"}, al(1), ig(1)},
         .shows = {"zq.cfg:1: split: 112 bytes; bytes 80 on are read as a line of their own",
                   "zq.cfg:1: altered: XS keeps 40 of its 77 bytes; \"" + rep('x', 37) + "\" is lost",
                   "zq.cfg:1: ignored: \"xx\" is not a directive code"}},
        {.name = "split_in_three", .cfg = "SA 1" + rep(' ', 200) + "\n", .findings = {{1, "split"}},
         .shows = {"zq.cfg:1: split: 205 bytes; bytes 80 on are read as 2 lines of their own, of up to 79 bytes "
                   "each"}},
        {.name = "split_off_only_the_lf", .cfg = "SA 1" + rep(' ', 75) + "\nSH 1\n", .findings = {{1, "split"}},
         .shows = {"zq.cfg:1: split: 80 bytes; bytes 80 on are read as a line of their own"}},
        {.name = "up_line_split", .cfg = "UP" + rep(' ', 77) + "prog\n", .findings = {{1, "split"}},
         .shows = {"zq.cfg: 1 line, 0 directives, 1 user program line, 1 finding"}},
        // section
        {.name = "twenty_first_line", .cfg = "UP\n" + section_lines(21), .findings = {{22, "section"}, ig(22)},
         .shows = {"zq.cfg:22: section: the section of line 1 is full; this line is read as a directive"}},
        {.name = "full_section_then_up", .cfg = "UP\n" + section_lines(20) + "; end\n\nUP\nq\n",
         .findings = {re(1), {24, "section"}},
         .shows = {"zq.cfg:1: replaced: the section is overwritten by the section of line 24; slots 2 to 20 "
                   "survive"}},
        // end
        {.name = "text_after_ctrl_z", .cfg = "SA 1\n\x1aSA 2\n", .findings = {{2, "end"}},
         .shows = {"zq.cfg:2: end: the text after the 0x1A byte is not read",
                   "zq.cfg: 1 line, 1 directive, 0 user program lines, 1 finding"}},
        {.name = "ctrl_z_inside_a_line", .cfg = "SA 14\x1a junk", .findings = {{1, "end"}}},
        {.name = "ctrl_z_first", .cfg = "\x1aSA 1\n", .findings = {{1, "end"}},
         .shows = {"zq.cfg: 0 lines, 0 directives, 0 user program lines, 1 finding"}},
        // marker
        {.name = "xs_holds_the_user_marker", .cfg = "SA 9\nXS ZQ USER PROGURAM BUFFER", .findings = {{2, "marker"}},
         .shows = {"zq.cfg:2: marker: the XS text holds the user program marker"}},
        {.name = "marker_across_aa_and_az", .cfg = "AA 123456789012ZQ USER \nAZ PROGURAM BUFFER\n",
         .findings = {{1, "marker"}, {2, "marker"}},
         .shows = {"zq.cfg:1: marker: the AA text holds part of the user program marker",
                   "zq.cfg:2: marker: the AZ text holds part of the user program marker"}},
        {.name = "user_line_holds_the_attr_marker", .cfg = "UP\nrun " + attr_marker + "\n", .findings = {{2, "marker"}},
         .shows = {"zq.cfg:2: marker: the user program line in slot 1 holds the attribute marker"}},
    };
}

// What an editor of today does to zq.cfg: UTF-8 text, a byte order mark, a tab in a text; and
// settings whose effect depends on their order.
const S utf8_hint =
    "zq.cfg: the file looks like UTF-8; convert it to Shift-JIS: iconv -f UTF-8 -t CP932 zq.cfg > new.cfg";
// The tail command starts at byte 4 and so drops the three bytes of the mark before iconv sees
// them; CP932 has no character to convert the mark to.
const S bom_hint =
    "zq.cfg: the file looks like UTF-8; convert it to Shift-JIS: tail -c +4 zq.cfg | iconv -f UTF-8 -t CP932 > new.cfg";
// Kept as a string of its own so that text can be joined to it with +. Inside one literal, a hex
// escape would swallow following letters that are hex digits: the c of cmd would become part of
// the last escape. The same reason splits the literals that have a b behind \x01.
const S bom = "\xef\xbb\xbf";
// The doubled backslashes are intended: the program prints the mark as readable escapes, while bom
// above holds the raw bytes.
const S bom_finding = "zq.cfg:1: bom: the file begins with a UTF-8 byte order mark, \\xef\\xbb\\xbf, which ZQSET reads "
                      "as part of the directive code: line 1 is lost";
const S utf8_finding = ": encoding: the line is UTF-8 text, but ZQ reads Shift-JIS: its characters will be garbled";

// A zq.cfg in Japanese as a PC-98 user writes it: full-width and half-width katakana, kanji
// of both levels and of the NEC and IBM rows, mixed with ASCII. Each text fits its field.
const std::vector<S> japanese_lines = {
    "; ＺＱの設定：全角の注釈とｶﾀｶﾅの注釈", "XS lha x $F 解凍", "XE ｴﾃﾞｨﾀ $F", "AA ｱｰｶｲﾌﾞ圧縮",
    "AZ 展開ﾂｰﾙ", "EH ﾃｽﾄ", "ED 表示", "UP", "メモ帳で開く $F", "ﾃﾞｨｽｸの整理 chkdsk",
    "漢字ｶﾅ混在 ABC-123 ﾃｷｽﾄ", "蛙の鳴き声を聞く $F", "濱田さんの住所録", "髙橋・﨑・德の表示テスト",
    "①②③ ⅰⅱⅲ ㈱ ㍉ №", "ｱｲｳｴｵ ｶｷｸｹｺ ｻｼｽｾｿ ﾀﾁﾂﾃﾄ", "ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ ﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞ ｶﾞｷﾞｸﾞｹﾞｺﾞ",
    "日本語ワープロ文書 $F.TXT", "ゲーム起動 GAME.EXE", "鬱蒼とした森の奥の檸檬", "〒１２３－４５６７　東京都",
    "αβγ ΑΒΓ абв АБВ",
    // Half-width katakana whose bytes happen to be UTF-8 of two-byte sequences only.
    "ﾃｽﾃｽ"};

// Ends the last line with an LF too, so entry i of the list becomes line i + 1 of the file and no
// text is cut short by the end of the file.
S joined(const std::vector<S>& lines) {
    S s;
    for (const S& l : lines) s += l + "\n";
    return s;
}

// Cases about encoding, byte order marks, control bytes and the order of settings. The source text
// is UTF-8, so Shift-JIS input and output have to go through texts::sjis, while the UTF-8 cases
// use their literals as they stand. Where the expected output mixes both, only the parts with
// Japanese text need the conversion, since the lines in places are plain ASCII.
std::vector<CheckCase> editor_cases() {
    const S plain_exe = patched_exe(8192, 1000, 3000);
    // The offsets repeat the ones given to patched_exe just above; change them together.
    const S places =
        "ZQ.EXE: the attribute block is at offset 1000\nZQ.EXE: the user program block is at offset 3000\n";
    // The expected changes follow the order of the program's report, not that of zq.cfg: EH and ED
    // come before AA and AZ although the file sets them later. In utf8_line_split, XS, a blank and
    // 76 x are exactly 79 bytes, so the Japanese text opens the second piece; the one line then
    // gives split, encoding, altered for the 36 lost x, and ignored for the second piece.
    return {
        {.name = "shift_jis_is_not_utf8", .cfg = texts::sjis(joined(japanese_lines)), .findings = {}, .status = 0,
         .exe = plain_exe,
         .exe_part = places + texts::sjis("ZQ.EXE: XS: \"\" -> \"lha x $F 解凍\\x0a\"\n"
                                   "ZQ.EXE: XE: \"\" -> \"ｴﾃﾞｨﾀ $F\\x0a\"\n"
                                   "ZQ.EXE: EH: \"\\x1b[>5h\" -> \"\\x1bﾃｽﾄ\"\n"
                                   "ZQ.EXE: ED: \"\\x1b[>5l\" -> \"\\x1b表示\"\n"
                                   "ZQ.EXE: AA: \"pkxarc\" -> \"ｱｰｶｲﾌﾞ圧縮\"\n"
                                   "ZQ.EXE: AZ: \"unzip\" -> \"展開ﾂｰﾙ\"\n"
                                   "ZQ.EXE: user program count: 0 -> 15\n") +
                     [] {
                         // Builds the expected UP lines from the same list that made the input, so
                         // a text added at the end needs no second copy here. The count in the
                         // line before it, 0 -> 15, is written by hand and has to follow.
                         S s;
                         // Entry 7 is the UP line, so the texts start at entry 8 and i - 7 is the
                         // slot: entry 8 goes to slot 1 and entry 22, the last, to slot 15. A line
                         // added in front of UP shifts both numbers.
                         for (size_t i = 8; i < japanese_lines.size(); ++i)
                             s += "ZQ.EXE: UP " + std::to_string(i - 7) + ": \"\" -> \"" +
                                  texts::sjis(japanese_lines[i]) + "\"\n";
                         return s;
                     }()},
        // The garbled preview, then the finding that explains it and the way out.
        {.name = "utf8_lines", .cfg = "AA 圧縮\n; コメント\nエディタ edit $F\nXS café\nUP\n😀 $F\n",
         .findings = {en(1), en(3), ig(3), en(6)},
         .shows = {"zq.cfg:1" + utf8_finding, "zq.cfg:3" + utf8_finding,
                   "zq.cfg: 6 lines, 2 directives, 1 user program line, 4 findings"},
         .exe = plain_exe,
         .exe_part = places + "ZQ.EXE: XS: \"\" -> \"café\\x0a\"\nZQ.EXE: AA: \"pkxarc\" -> \"圧縮\"\n"
                              "ZQ.EXE: user program count: 0 -> 1\n"
                              "ZQ.EXE: UP 1: \"\" -> \"\\xf0\\x9f\\x98\\x80 $F\"\n" +
                              utf8_hint + "\n"},
        {.name = "utf8_line_split", .cfg = "XS " + rep('x', 76) + "圧縮\n",
         .findings = {{1, "split"}, en(1), al(1), ig(1)}},
        {.name = "byte_order_mark", .cfg = bom + "SA 14\nSH 1\n", .findings = {{1, "bom"}},
         .shows = {bom_finding, "zq.cfg: 2 lines, 1 directive, 0 user program lines, 1 finding"}},
        {.name = "byte_order_mark_and_utf8", .cfg = bom + "; 設定\nAA 圧縮\n", .findings = {{1, "bom"}, en(2)},
         .shows = {bom_finding, bom_hint}},
        // Not text either: no encoding finding.
        {.name = "byte_order_mark_elsewhere", .cfg = "SA 1\n" + bom + "SA 14\nXS " + bom + "cmd\n", .findings = {ig(2)},
         .shows = {"zq.cfg:2: ignored: \"\\xef\\xbb\" is not a directive code"}, .exe = plain_exe,
         .exe_part = places + "ZQ.EXE: XS: \"\" -> \"\\xef\\xbb\\xbfcmd\\x0a\"\n"},
        {.name = "control_bytes_in_texts",
         .cfg = "XS\tlha x $F\nAA lha\x1b\nEH a\x01" "b\nXE " + rep('x', 42) + "\t\nUP\n\tedit $F\n",
         .findings = {al(1), al(2), al(3), al(4), al(6)},
         .shows = {"zq.cfg:1: altered: XS stores the control byte \\x09 as part of its text",
                   "zq.cfg:2: altered: AA stores the control byte \\x1b as part of its text",
                   "zq.cfg:3: altered: EH stores the control byte \\x01 as part of its text",
                   "zq.cfg:4: altered: XE keeps 40 of its 43 bytes; \"xx\\x09\" is lost",
                   "zq.cfg:6: altered: UP 1 stores the control byte \\x09 as part of its text"}},
        {.name = "hl_before_ha", .cfg = "HL 10\nHA 3\n", .findings = {od(1)},
         .shows = {"zq.cfg:1: order: HL sets the H product, and HA on line 2 sets it again: HL's value no longer "
                   "counts in it"}},
    };
}

// Touches a decimal number, a hexadecimal number, a line text and a user program, so that
// exe_changes shows how each is reported. The hexadecimal value is printed with four digits, and
// XS shows its stored LF as \x0a.
const S updated_cfg = "SA 14\nKX 0xff01\nXS cmd\nUP\nedit\n";
// Valid only for a file made with the blocks at 1000 and 3000 and named ZQ.EXE; cases with other
// offsets or names spell out their own lines.
const S places = "ZQ.EXE: the attribute block is at offset 1000\nZQ.EXE: the user program block is at offset 3000\n";

// Overwrites in place, so the size and all later offsets stay as they were, provided the bytes end
// inside the file. A start beyond the end makes replace throw. The file is taken by value, so the
// caller's copy is untouched and calls can be nested.
S with_bytes(S exe, size_t at, const S& bytes) { return exe.replace(at, bytes.size(), bytes); }

// Cases for the part of the output that compares an executable with what ZQSET would write. Status
// does not depend on findings alone here: a file without one of the markers gives 1 even when
// zq.cfg has none. A missing ZQ.EXE that was not asked for gives 0 and no output after the
// summary, but one named on the command line gives 2.
std::vector<CheckCase> exe_cases() {
    const S plain_exe = patched_exe(8192, 1000, 3000);
    // Offsets 1020, 1021 and 1100 are bytes 20, 21 and 100 of the attribute block at 1000. They
    // fall in its reserved range 8-127, hence the 3 non-zero bytes in the expected line.
    const S dirty_exe = with_bytes(with_bytes(plain_exe, 1020, "\x01\x02"), 1100, "\xff");
    // The x at 3030 is byte 30 of slot 0: the marker takes 23 bytes, so seven zero bytes come
    // before it. In user_block_lands_inside_attr_block the XS text lies 128 bytes into the
    // attribute block, so the marker written there is found at 1128, ahead of the real one at
    // 3000. In exe_past_64k the user marker starts 12 bytes before 131072 and so runs across a 64K
    // boundary, as the attribute block does at 65536.
    return {
        {.name = "exe_changes", .cfg = updated_cfg, .findings = {}, .status = 0, .exe = plain_exe,
         .exe_part = places +
                     "ZQ.EXE: XS: \"\" -> \"cmd\\x0a\"\n"
                     "ZQ.EXE: SA: 1 -> 14\n"
                     "ZQ.EXE: KX: 0x000a -> 0xff01\n"
                     "ZQ.EXE: user program count: 0 -> 1\n"
                     "ZQ.EXE: UP 1: \"\" -> \"edit\"\n"},
        {.name = "exe_unchanged", .cfg = "", .findings = {}, .status = 0, .exe = plain_exe,
         .exe_part = places + "ZQ.EXE: ZQSET would change nothing\n"},
        {.name = "exe_h_product_and_texts", .cfg = "HA 3\nHL 10\nEH [>1h\nAA lha\n", .findings = {}, .status = 0,
         .exe = plain_exe,
         .exe_part = places +
                     "ZQ.EXE: HA: 2 -> 3\n"
                     "ZQ.EXE: H product: 40 -> 30\n"
                     "ZQ.EXE: HL: 18 -> 10\n"
                     "ZQ.EXE: EH: \"\\x1b[>5h\" -> \"\\x1b[>1h\"\n"
                     "ZQ.EXE: AA: \"pkxarc\" -> \"lha\"\n"},
        {.name = "exe_reserved_and_slot_0", .cfg = "", .findings = {}, .status = 0,
         .exe = with_bytes(dirty_exe, 3030, "x"),
         .exe_part = places +
                     "ZQ.EXE: reserved 8-127: 3 non-zero bytes -> 0\n"
                     "ZQ.EXE: UP 0: \"ZQ USER PROGURAM BUFFER\\x00\\x00\\x00\\x00\\x00\\x00\\x00x\" -> "
                     "\"ZQ USER PROGURAM BUFFER\"\n"},
        {.name = "exe_only_attr_marker", .cfg = "", .findings = {}, .status = 1, .exe = make_exe(5000, {{M::attr, 10}}),
         .exe_part = "ZQ.EXE: the attribute block is at offset 10\n" + texts::user_missing},
        {.name = "exe_without_markers", .cfg = "SA 14\n", .findings = {}, .status = 1, .exe = make_exe(5000, {}),
         .exe_part = texts::attr_missing + texts::user_missing},
        {.name = "exe_missing", .cfg = "SA 14\n", .findings = {}, .status = 0, .exe_part = ""},
        {.name = "exe_named_missing", .cfg = "SA 2\n", .findings = {ig(1)}, .status = 2,
         .shows = {"zq.cfg: 1 line, 0 directives, 0 user program lines, 1 finding"}, .exe_part = "",
         .args = {"zq.cfg", "NONE.EXE"}},
        {.name = "exe_named", .cfg = "SA 14\n", .findings = {}, .status = 0,
         .exe_part = "OTHER.EXE: the attribute block is at offset 1000\n"
                     "OTHER.EXE: the user program block is at offset 3000\n"
                     "OTHER.EXE: SA: 1 -> 14\n",
         .args = {"zq.cfg", "OTHER.EXE"}, .other_files = {{"OTHER.EXE", plain_exe}}},
        {.name = "user_block_lands_inside_attr_block", .cfg = "XS ZQ USER PROGURAM BUFFER", .findings = {{1, "marker"}},
         .shows = {"ZQ.EXE: the attribute block is at offset 1000", "ZQ.EXE: the user program block is at offset 1128",
                   "ZQ.EXE: the user program block at 1128 lands inside the attribute block at 1000",
                   "ZQ.EXE: XS: \"\" -> \"ZQ USER PROGURAM BUFFER\"", "ZQ.EXE: SA: 1 -> 0"},
         .exe = plain_exe},
        {.name = "attr_block_lands_inside_user_block", .cfg = "UP\n" + attr_marker + "\n", .findings = {{2, "marker"}},
         .shows = {"ZQ.EXE: the attribute block is at offset 1060", "ZQ.EXE: the user program block is at offset 1000",
                   "ZQ.EXE: the attribute block at 1060 lands inside the user program block at 1000"},
         .exe = patched_exe(8192, 3000, 1000)},
        {.name = "exe_past_64k", .cfg = "UP\nfar\n", .findings = {}, .status = 0,
         .exe = patched_exe(140000, 65530, 131072 - 12),
         .exe_part = "ZQ.EXE: the attribute block is at offset 65530\n"
                     "ZQ.EXE: the user program block is at offset 131060\n"
                     "ZQ.EXE: user program count: 0 -> 1\n"
                     "ZQ.EXE: UP 1: \"\" -> \"far\"\n"},
    };
}

// Cases about which files are opened and under which name they are reported. Leaving out cfg means
// that no zq.cfg is written, which differs from an empty one: cfg_missing expects status 2, while
// an empty file is a valid input. Cases that depend on the host's file names are kept from DOS
// with on_dos.
std::vector<CheckCase> file_cases() {
    // In the conversion command the quote in the name is written as '\'' : it closes the quoted
    // text, adds an escaped quote and opens the text again, so the shell sees one name, blanks
    // included. Three arguments are one too many and give status 255 with no output to compare.
    return {
        {.name = "cfg_missing", .findings = {}, .status = 2, .exe_part = ""},
        {.name = "cfg_named", .findings = {ig(1)}, .status = 1, .shows = {"MY.CFG:1: ignored: SA 2: SA accepts 0, 1, 9, 14, 25"},
         .args = {"MY.CFG"}, .other_files = {{"MY.CFG", "SA 2\n"}}},
        {.name = "names_found_regardless_of_case", .findings = {ig(1)}, .status = 1,
         .shows = {"ZQ.CFG:1: ignored: SA 2: SA accepts 0, 1, 9, 14, 25"},
         .exe_part = "zq.exe: the attribute block is at offset 1000\n"
                     "zq.exe: the user program block is at offset 3000\n"
                     "zq.exe: ZQSET would change nothing\n",
         .other_files = {{"ZQ.CFG", "SA 2\n"}, {"zq.exe", patched_exe(8192, 1000, 3000)}},
         .on_dos = false},  // DOS shows the names as given
        // The command is one that a shell takes as it stands.
        {.name = "conversion_of_a_name_with_blanks", .findings = {en(1)},
         .shows = {"it's mine.cfg: the file looks like UTF-8; convert it to Shift-JIS: iconv -f UTF-8 -t CP932 "
                   "'it'\\''s mine.cfg' > new.cfg"},
         .args = {"it's mine.cfg"}, .other_files = {{"it's mine.cfg", "AA 圧縮\n"}}, .on_dos = false},
        {.name = "usage", .cfg = "", .findings = {}, .status = 255, .exe_part = "", .args = {"a", "b", "c"}},
    };
}

// The groups keep their order, line cases first, so a case's position in the table changes when an
// earlier group grows; its name is the steadier way to refer to it.
std::vector<CheckCase> make_cases() {
    std::vector<CheckCase> v = line_cases();
    for (auto more : {editor_cases(), exe_cases(), file_cases()}) v.insert(v.end(), more.begin(), more.end());
    return v;
}

}  // namespace

const std::vector<CheckCase>& zqcheck_cases() {
    // Built on the first call and kept until the program ends, so references to the table and its
    // cases stay valid. The builders read the string constants above, so the first call must come
    // after those are initialised, not from a static initialiser in another source file.
    static const std::vector<CheckCase> cases = make_cases();
    return cases;
}

std::string all_kinds_cfg() {
    return bom + "; every kind\nSA 2\nKX 12345\nSA 9\nSA 14\nHL 10\nHA 3\nAA 圧縮\nEH a\x01" "b\nXE" + rep('x', 109) +
           "\nUP\n" + section_lines(20) + "SH 1\nXS ZQ USER PROGURAM BUFFER\x1a junk";
}

// Picks out lines of the form NAME:LINE: KIND: and keeps their order, duplicates included. Other
// lines are skipped without an error, so output in an unexpected form shows up as missing
// findings. The name is compared with its case, and empty output gives an empty list.
std::vector<Seen> findings_in(const std::string& out, const std::string& name) {
    std::vector<Seen> v;
    size_t from = 0;
    while (from < out.size()) {
        size_t end = out.find('\n', from);
        // A last line without an LF still counts; from then moves past the end and the loop stops.
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(from, end - from);
        // Has to be advanced before the checks below, since each continue would otherwise read the
        // same line again.
        from = end + 1;
        const std::string head = name + ":";
        if (line.compare(0, head.size(), head) != 0) continue;
        size_t i = head.size(), digits = 0;
        while (i + digits < line.size() && isdigit(static_cast<unsigned char>(line[i + digits]))) ++digits;
        // The summary line also begins with the name and a colon, but a blank follows instead of a
        // digit, so it is dropped here. If the line ends right after the digits, compare sees a
        // shorter text and reports a difference rather than throwing.
        if (digits == 0 || line.compare(i + digits, 2, ": ") != 0) continue;
        // The first colon and blank behind the number end the kind; later ones belong to the
        // message. For "zq.cfg:12: ignored: SA: no value", i is 7 and digits is 2, so the kind
        // starts at 11, kind_end is 18, and the seven characters between them are "ignored".
        const size_t kind_end = line.find(": ", i + digits + 2);
        if (kind_end == std::string::npos) continue;
        // The text given to stoul is digits only, so it can fail only on a number too large for
        // it.
        v.push_back({static_cast<unsigned>(std::stoul(line.substr(i, digits))),
                     line.substr(i + digits + 2, kind_end - (i + digits + 2))});
    }
    return v;
}

std::string patched_exe(size_t size, size_t attr_at, size_t user_at) {
    std::string exe = make_exe(size, {{M::attr, attr_at}, {M::user, user_at}}, 1, true);
    // Lays the default block over the marker that make_exe put at attr_at, so the block has to
    // bring the marker along. It also has to be exactly attr_block_size bytes long: any other
    // length would move the user program block away from user_at, and the expected offsets with
    // it.
    exe.replace(attr_at, attr_block_size, default_attr_block());
    return exe;
}

// Nothing is removed from the directory first. A ZQ.EXE left by an earlier case would be found by
// a case that expects none, so each case needs a directory without such leftovers.
void make_check_files(const CheckCase& c, const std::string& dir) {
    // Tests whether a value is present, not whether it has bytes: an empty string still creates an
    // empty file.
    if (c.cfg) write_file(dir + "/zq.cfg", *c.cfg);
    if (c.exe) write_file(dir + "/ZQ.EXE", *c.exe);
    for (const auto& [name, bytes] : c.other_files) write_file(dir + "/" + name, bytes);
}

}  // namespace zqtest
