/*
 * Checks what directive lines write into the attribute block, by comparing the whole block with
 * the defaults plus a short list of edits. Most cases are rows of a table: a configuration text
 * goes through apply_text, and expected_attr builds the block it must leave. One test then sets
 * the directives together to find wrong offsets and widths. The last tests skip the reader and
 * hand hand-made line buffers to apply_directive, which allows contents such as bytes behind a NUL
 * or a buffer without one.
 */
#include "settings/directives.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.hpp"
#include "tests/support/memsource.hpp"
#include "settings/reader.hpp"

namespace {

using zqtest::MemText;
using S = std::string;
using Edits = std::vector<std::pair<size_t, S>>;
namespace at = settings::at;

// A 16-bit word as stored, low byte first: w(14) is 0E 00. Higher bits of the argument are cut
// off.
S w(unsigned v) { return S{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
S z(size_t n) { return S(n, '\0'); }
S xs(size_t n, char c = 'x') { return S(n, c); }
// A text field as stored: the bytes, then NUL up to the width.
S field(const S& text, size_t width) { return text + z(width - text.size()); }
// Ten bytes: ESC, up to eight of the word, and NULs. The directive does not write byte 9, so this
// form also relies on that byte being NUL in the defaults.
S esc_field(const S& text) { return field("\x1b" + text, 10); }

S bytes(const settings::AttrBlock& b) { return S(b.begin(), b.end()); }

S expected_attr(const Edits& edits) {
    S b = bytes(settings::default_attr);
    // A replacement as long as what it replaces keeps the later offsets valid. Edits are laid on
    // in order, so a later one wins where two overlap.
    for (const auto& [off, v] : edits) b.replace(off, v.size(), v);
    return b;
}

// A configuration text, and the attribute block it must leave: the defaults with these edits.
struct Case {
    const char* name;
    S cfg;
    // An empty list means that the text must leave the defaults as they are.
    Edits edits;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Ten bytes. In the EH row with a letter "a" in front, eight bytes are the letter, three
// characters and the lead byte of the fourth: EH cuts by bytes, unlike the user program slots,
// which do not split a character.
const S sjis5 = "\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8";  // five double-byte characters

// Numbers wrap to 16 bits before the list of accepted values is checked: SA 65550 becomes 14 and
// is taken, SA 2 is refused and the old value stays. The product depends on order: HA n stores n *
// 20 even after an HL, while HL n stores n times the current HA. So HL 10 then HA 3 gives 60, but
// HA 3 then HL 10 gives 30. With HA 5, HL 20000 keeps 100000 - 65536 = 34464. XS and XE keep the
// LF if it fits in their 40 bytes; AA and AZ drop it.
const Case cases[] = {
    // Decimal values.
    {"sa_accepted_values", "SA 9\n", {{at::sa, w(9)}}},
    {"sa_14", "SA 14\n", {{at::sa, w(14)}}},
    {"sa_25", "SA 25\n", {{at::sa, w(25)}}},
    {"sa_0", "SA 0\n", {{at::sa, w(0)}}},
    {"sa_2_keeps_previous", "SA 14\nSA 2\n", {{at::sa, w(14)}}},
    {"no_separator_tab_and_blanks", "SA14\nSH\t1\nHB \t\v\f 1\n",
     {{at::sa, w(14)}, {at::sh, w(1)}, {at::hb, w(1)}}},
    {"crlf_line", "SA 25\r\n", {{at::sa, w(25)}}},
    {"no_value_ignored", "SA 9\nSA\nSA   \t\nSA x\nSA -\nSA +\nSA - 1\nSA +-1\nSA", {{at::sa, w(9)}}},
    {"trailing_text_ignored", "SA 9\nSA 1x\nSH 1 ; on\n", {{at::sa, w(1)}, {at::sh, w(1)}}},
    {"plus_sign_and_leading_zero", "SA 9\nSA +1\nSH 014\nFE 014\n", {{at::sa, w(1)}, {at::fe, w(14)}}},
    {"decimal_stops_at_x", "SA 9\nSA 0x19\n", {{at::sa, w(0)}}},
    {"decimal_stops_at_hex_digit", "CR 1a\nCH 2F\n", {{at::cr, w(1)}, {at::ch, w(2)}}},
    {"wraps_modulo_65536", "SA 65550\nCR 1000000\nCH " + S(30, '1') + "\n",
     {{at::sa, w(14)}, {at::cr, w(16960)}, {at::ch, w(0x71C7)}}},
    {"minus_negates", "HL -1\nFE -32768\nTS -0\nCS -65522\n",
     {{at::hl, w(0xFFFF)}, {at::h_product, w(0xFFFE)}, {at::fe, w(0x8000)}, {at::cs, w(14)}}},
    {"wrapped_value_checked_against_list", "SA 65545\nSH 65537\nDF 33\n", {{at::sa, w(9)}, {at::sh, w(1)}}},
    {"negative_wraps_into_list", "SA -65536\n", {{at::sa, w(0)}}},
    {"two_list_fields", "SH 1\nSH 2\nHB 1\nHB 2\nFP 2\nFP 3\n",
     {{at::sh, w(1)}, {at::hb, w(1)}, {at::fp, w(2)}}},
    {"d_group_lists", "DF 1\nDF 2\nDH 1\nDH -1\nDH 2\nDC 1\nDC 2\nDP 1\nDP 32\n",
     {{at::df, w(1)}, {at::dh, w(1)}, {at::dc, w(1)}, {at::dp, w(1)}}},
    // Hex values.
    {"hex_forms", "KX 1b\nKE 1B\nKD 0x001b\nKS 0X1B\nKO ff50\nKG 0xFf01\n",
     {{at::kx, w(0x1B)}, {at::ke, w(0x1B)}, {at::kd, w(0x1B)}, {at::ks, w(0x1B)},
      {at::ko, w(0xFF50)}, {at::kg, w(0xFF01)}}},
    {"hex_sign_and_prefix", "KX -0x10\nKE +0x1\nKD -1\n",
     {{at::kx, w(0xFFF0)}, {at::ke, w(1)}, {at::kd, w(0xFFFF)}}},
    {"hex_prefix_without_digit_is_0", "KX 0x\nKE 0xg\nKD -0x\nKS 0x-1\n",
     {{at::kx, w(0)}, {at::ke, w(0)}, {at::kd, w(0)}, {at::ks, w(0)}}},
    {"hex_no_value_ignored", "KX x1b\nKE g\nKD -x1\nKS\nKO \t\nKG +\n", {}},
    {"hex_keeps_last_four_digits", "KX 12345\nKE 0x1000f\n", {{at::kx, w(0x2345)}, {at::ke, w(0x000F)}}},
    {"hex_ends_at_non_digit", "KX 1g\nKE\t0xff01 ; ZQCODE\nKC 00x1\n",
     {{at::kx, w(1)}, {at::ke, w(0xFF01)}, {at::kc, w(0)}}},
    // The H product field: the later of HA and HL decides.
    {"ha_then_hl", "HA 3\nHL 10\n", {{at::ha, w(3)}, {at::hl, w(10)}, {at::h_product, w(30)}}},
    {"hl_then_ha", "HL 10\nHA 3\n", {{at::ha, w(3)}, {at::hl, w(10)}, {at::h_product, w(60)}}},
    {"hl_uses_default_ha", "HL 10\n", {{at::hl, w(10)}, {at::h_product, w(20)}}},
    {"ha_5_times_20", "HA 5\n", {{at::ha, w(5)}, {at::h_product, w(100)}}},
    {"ha_not_accepted_changes_nothing", "HA 4\nHA 0\nHA 22\n", {}},
    {"rejected_ha_after_hl", "HL 10\nHA 4\n", {{at::hl, w(10)}, {at::h_product, w(20)}}},
    {"ignored_hl_keeps_product", "HA 3\nHL x\n", {{at::ha, w(3)}, {at::h_product, w(60)}}},
    {"product_low_16_bits", "HA 5\nHL 20000\n",
     {{at::ha, w(5)}, {at::hl, w(20000)}, {at::h_product, w(34464)}}},
    // EH and ED: ESC, at most 8 bytes of the word, byte 9 never written.
    {"eh_word", "EH [>1h\n", {{at::eh, esc_field("[>1h")}}},
    {"ed_word_after_blanks", "ED \t [>1l junk\n", {{at::ed, esc_field("[>1l")}}},
    {"eh_cut_to_8", "EH abcdefghijkl\n", {{at::eh, esc_field("abcdefgh")}}},
    {"eh_exactly_8", "EH 12345678\n", {{at::eh, esc_field("12345678")}}},
    {"eh_cut_inside_character", "EH a" + sjis5 + "\n", {{at::eh, esc_field("a" + sjis5.substr(0, 7))}}},
    {"eh_shorter_clears_rest", "EH abcdefgh\nEH xy\n", {{at::eh, esc_field("xy")}}},
    {"eh_no_word_ignored", "EH abc\nEH\nEH \t \nEH", {{at::eh, esc_field("abc")}}},
    {"eh_word_ends_at_nul", S("EH ab\0cd\n", 9), {{at::eh, esc_field("ab")}}},
    // XS and XE: 40 bytes of the line value, LF kept.
    {"xs_keeps_lf", "XS cmd\n", {{at::xs, field("cmd\n", 40)}}},
    {"xs_empty_is_lf", "XS\n", {{at::xs, field("\n", 40)}}},
    {"xs_last_line_empties_field", "XS abc\nXS", {}},
    {"xs_only_spaces_skipped", "XS\tcmd\nXE   a b  \n", {{at::xs, field("\tcmd\n", 40)}, {at::xe, field("a b  \n", 40)}}},
    {"xs_39_and_lf_fill", "XS " + xs(39) + "\n", {{at::xs, xs(39) + "\n"}}},
    {"xe_40_drops_lf", "XE " + xs(40, 'e') + "\n", {{at::xe, xs(40, 'e')}}},
    {"xs_longer_cut", "XS " + xs(50) + "\n", {{at::xs, xs(40)}}},
    {"xs_shorter_clears_rest", "XS " + xs(45) + "\nXS ab\n", {{at::xs, field("ab\n", 40)}}},
    {"xs_text_ends_at_nul", S("XS ab\0cd\n", 9), {{at::xs, field("ab", 40)}}},
    // AA and AZ: 20 bytes, the line end cut.
    {"aa_text", "AA lha\n", {{at::aa, field("lha", 20)}}},
    {"aa_empty", "AA\n", {{at::aa, z(20)}}},
    {"az_empty_at_end", "AZ", {{at::az, z(20)}}},
    {"aa_19_and_lf", "AA " + xs(19) + "\n", {{at::aa, xs(19) + z(1)}}},
    {"aa_20_and_lf", "AA " + xs(20) + "\n", {{at::aa, xs(20)}}},
    {"az_25_cut", "AZ " + xs(25, 'z') + "\n", {{at::az, xs(20, 'z')}}},
    {"aa_tab_and_trailing_spaces_kept", "AA \tlha  \n", {{at::aa, field("\tlha  ", 20)}}},
    {"aa_without_lf", "AA lha", {{at::aa, field("lha", 20)}}},
    {"aa_sjis", "AZ " + sjis5 + "\n", {{at::az, field(sjis5, 20)}}},
    // Lines that are no directive.
    {"unknown_second_letters",
     "SB 1\nHX 1\nKA 1\nFX 1\nDX 1\nCX 1\nTT 1\nEX abc\nXZ abc\nAB abc\nSa 9\nkx 1\n", {}},
    {"one_letter_lines", "S\nH\nK\nE\nX\nA\nT\nC\nD\nF\n", {}},
    {"one_letter_after_longer_line", "XE abcdef\nX", {{at::xe, field("abcdef\n", 40)}}},
    {"not_at_line_start", " SA 9\n;SA 9\nsa 9\n\tSA 9\n", {}},
    {"later_overwrites_earlier", "SA 9\nSA 25\nKX 1\nKX 2\n", {{at::sa, w(25)}, {at::kx, w(2)}}},
    {"section_text_is_no_directive", "UP\nSA 9\n", {{at::user_count, w(1)}}},
};

// The table rows run as the suite Cases/Directives, so the plain tests below that are also named
// Directives form a suite of their own and do not need this fixture.
class Directives : public testing::TestWithParam<Case> {};

TEST_P(Directives, LeaveTheExpectedAttributeBlock) {
    const Case& c = GetParam();
    settings::Blocks b;
    // A line that is ignored or refused is no error: the result is 0 for these rows too.
    EXPECT_EQ(zqtest::apply_text(c.cfg, b), 0);
    const S got = bytes(b.attr), want = expected_attr(c.edits);
    // Compared as a bool so that a failure prints the first differing place and not two whole
    // blocks of binary bytes.
    EXPECT_TRUE(got == want) << zqtest::first_difference(got, want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Directives, testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every directive at once, each with a value that differs from its default: a row of the
// table with a wrong offset or width shows up as a stray or missing byte.
TEST(Directives, EveryDirectiveWritesOnlyItsField) {
    // The larger numbers all differ from one another, so two swapped fields show up as well. Those
    // from 256 up, such as KC 0x100, also need the high byte of the word to be written.
    const S cfg =
        "SA 25\nSH 1\nHA 5\nHB 1\nHL 7\nFP 2\nFE 274\nDF 1\nDH 1\nDC 1\nDP 1\n"
        "CR 230\nCH 232\nCS 234\nCD 236\nCN 238\nCG 240\nCW 242\n"
        "KX 0xf4\nKE 0xf6\nKD 0xf8\nKS 0xfa\nKO 0xfc\nKG 0xfe\nKC 0x100\nKR 0x102\nKH 0x104\n"
        "TS 272\nEH eh\nED ed\nXS xs\nXE xe\nAA aa\nAZ az\n";
    // HL comes after HA in the text, so the product is 5 * 7 = 35. The text fields are listed at
    // full width, which checks that the bytes after a short text are cleared.
    const Edits edits = {
        {at::sa, w(25)}, {at::sh, w(1)}, {at::ha, w(5)}, {at::hb, w(1)}, {at::hl, w(7)},
        {at::h_product, w(35)}, {at::fp, w(2)}, {at::fe, w(274)}, {at::df, w(1)},
        {at::dh, w(1)}, {at::dc, w(1)}, {at::dp, w(1)}, {at::cr, w(230)}, {at::ch, w(232)},
        {at::cs, w(234)}, {at::cd, w(236)}, {at::cn, w(238)}, {at::cg, w(240)},
        {at::cw, w(242)}, {at::kx, w(0xf4)}, {at::ke, w(0xf6)}, {at::kd, w(0xf8)},
        {at::ks, w(0xfa)}, {at::ko, w(0xfc)}, {at::kg, w(0xfe)}, {at::kc, w(0x100)},
        {at::kr, w(0x102)}, {at::kh, w(0x104)}, {at::ts, w(272)},
        {at::eh, esc_field("eh")}, {at::ed, esc_field("ed")}, {at::xs, field("xs\n", 40)},
        {at::xe, field("xe\n", 40)}, {at::aa, field("aa", 20)}, {at::az, field("az", 20)},
    };
    settings::Blocks b;
    EXPECT_EQ(zqtest::apply_text(cfg, b), 0);
    const S got = bytes(b.attr), want = expected_attr(edits);
    EXPECT_TRUE(got == want) << zqtest::first_difference(got, want);
}

settings::LineBuf line_of(const S& text) {
    // The zero fill ends the text with a NUL as long as it is shorter than the buffer; text beyond
    // the buffer is dropped.
    settings::LineBuf line{};
    for (size_t i = 0; i < text.size() && i < line.size(); ++i) line[i] = static_cast<std::uint8_t>(text[i]);
    return line;
}

// One line as the reader hands it on: up to its NUL.
settings::Outcome apply_line(settings::AttrBlock& attr, const settings::LineBuf& line) {
    settings::Outcome o;
    // The search for the NUL is bounded by the buffer size, so a full buffer without one can be
    // passed as well. The outcome is returned for completeness of the call; the tests here look at
    // the block.
    settings::apply_directive(attr, line.data(), settings::length_before_nul(line.data(), line.size()), &o);
    return o;
}

TEST(Directives, IgnoredEscapeLineWritesNotEvenItsEsc) {
    settings::AttrBlock attr = settings::default_attr;
    // 0xEE is neither ESC nor NUL, so a lone ESC or a cleared byte in the ten-byte field would be
    // seen.
    for (size_t i = 0; i < 10; ++i) attr[at::eh + i] = 0xEE;
    const settings::AttrBlock before = attr;
    // The last text shares its first letter with EH but is no directive, so it must not reach the
    // field either. The block is carried from one text to the next, and any write would still show
    // at the end.
    for (const S& text : {S("EH\n"), S("EH  \t\n"), S("EH"), S("EX abc\n")}) {
        apply_line(attr, line_of(text));
        EXPECT_EQ(attr, before) << testing::PrintToString(text);
    }
    apply_line(attr, line_of("EH ab\n"));
    // ESC, "ab" and six NULs are nine bytes, 0 to 8; the tenth still holds the 0xEE set above.
    EXPECT_EQ(bytes(attr).substr(at::eh, 10), S("\x1b" "ab") + z(6) + "\xee") << "byte 9 is not written";
}

TEST(Directives, ValueStopsAtTheNulNotAtTheBufferEnd) {
    // Bytes left behind the NUL by a longer line do not count.
    settings::AttrBlock attr = settings::default_attr;
    // The value is empty here, without even an LF, so XS clears its field, and a cleared field is
    // what the defaults hold.
    apply_line(attr, line_of(S("XS\0stale bytes\n", 15)));
    // With the 9 behind the NUL there is no number left, and the line is ignored.
    apply_line(attr, line_of(S("SA\0" "9\n", 5)));
    // The line is a single K: the X behind the NUL must not complete it to KX.
    apply_line(attr, line_of(S("K\0X 1\n", 6)));
    EXPECT_EQ(attr, settings::default_attr);
    // A buffer with no NUL at all is read to its end and no further.
    settings::LineBuf full;
    // XE at the front and "a" to the very end, so nothing but the length passed in stops the read;
    // the field then takes the first 40 bytes of the value.
    full.fill('a');
    full[0] = 'X';
    full[1] = 'E';
    apply_line(attr, full);
    EXPECT_EQ(bytes(attr), expected_attr({{at::xe, xs(40, 'a')}}));
}

}  // namespace
