/*
 * Checks how a configuration text is split into lines, and how the lines of a user program section
 * fill the 1260-byte user block and its count. The line table runs against read_line alone, over a
 * MemText source that can fail at a chosen offset. The section table and the tests after it send
 * whole texts through apply_text or apply_config and compare the stored bytes, so a stray write
 * shows as well as a missing one.
 */
#include "settings/reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/memsource.hpp"

namespace {

using zqtest::MemText;
using S = std::string;

S xs(size_t n, char c = 'x') { return S(n, c); }

// What one read_line call gives: the bytes stored and whether the end was met by it.
struct Got {
    S line;
    bool at_end;
    bool operator==(const Got&) const = default;
};

struct LineCase {
    const char* name;
    S text;
    std::vector<Got> lines;  // then one read that gives no line
    bool failed = false;     // that last read fails instead of meeting the end
    // Byte offset at which the source fails; npos lies past any text, so by default no read fails.
    // With 8, the first line (6 bytes) comes out whole and the second is lost after its SH.
    size_t fail_at = S::npos;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

std::ostream& operator<<(std::ostream& o, const Got& g) {
    return o << "{" << testing::PrintToString(g.line) << ", at_end=" << g.at_end << "}";
}

// A line holds at most 79 bytes, its LF included, and a CR is dropped before counting: 40 x, a CR
// and 39 x make one full line. So 79 bytes and an LF give two lines, the second just the LF, while
// 78 and an LF fit in one. The end flag is set only when the end or a 0x1A is met while the line
// is being filled; a text of exactly 79 bytes fills it first, so its flag is still false.
const LineCase line_cases[] = {
    {"lf_lines", "SA 14\nSH 1\n", {{"SA 14\n", false}, {"SH 1\n", false}}},
    {"crlf_same_as_lf", "SA 14\r\nSH 1\r\n", {{"SA 14\n", false}, {"SH 1\n", false}}},
    {"cr_inside_dropped", "S\rA 1\r4\n", {{"SA 14\n", false}}},
    {"last_line_without_lf_sets_end", "SA 14\nSH 1", {{"SA 14\n", false}, {"SH 1", true}}},
    {"empty_file", "", {}},
    {"only_cr", "\r\r\r", {}},
    {"ctrl_z_ends_file", "SA 1\x1aSH 1\n", {{"SA 1", true}}},
    {"ctrl_z_first", "\x1aSA 1\n", {}},
    {"ctrl_z_after_lf", "SA 1\n\x1a\n", {{"SA 1\n", false}}},
    {"empty_lines", "\n\n", {{"\n", false}, {"\n", false}}},
    {"split_at_79", xs(100) + "\n", {{xs(79), false}, {xs(21) + "\n", false}}},
    {"exactly_79_then_lf", xs(79) + "\n", {{xs(79), false}, {"\n", false}}},
    {"exactly_78_then_lf", xs(78) + "\n", {{xs(78) + "\n", false}}},
    {"exactly_79_at_end", xs(79), {{xs(79), false}}},
    {"cr_not_counted", xs(40) + "\r" + xs(39) + "y\n", {{xs(79), false}, {"y\n", false}}},
    {"nul_kept_in_count", S("SA\0 14\n", 7), {{S("SA\0 14\n", 7), false}}},
    {"read_error_before_any_line", "SA 14\n", {}, true, 0},
    {"read_error_mid_line_drops_it", "SA 14\nSH 1\n", {{"SA 14\n", false}}, true, 8},
};

class LineReader : public testing::TestWithParam<LineCase> {};

TEST_P(LineReader, GivesTheLinesAndTheEnd) {
    const LineCase& c = GetParam();
    // The result must not depend on how the source cuts the text: pieces of 1 put a cut between CR
    // and LF, and 300 is longer than any text in the table.
    for (size_t piece : {1u, 3u, 7u, 300u}) {
        MemText m{c.text, piece, c.fail_at};
        settings::TextSource src = m.source();
        settings::LineBuf line;
        std::vector<Got> got;
        for (;;) {
            const size_t n = settings::read_line(src, line);
            // Tested before the break, so the terminator is required after the final, empty read
            // too.
            ASSERT_EQ(line[n], 0) << "the line is NUL-terminated";
            if (n == 0) break;
            got.push_back({S(reinterpret_cast<const char*>(line.data()), n), src.at_end});
            // Stops a reader that never reports the end; no row expects more than two lines.
            ASSERT_LE(got.size(), 10u);
        }
        EXPECT_EQ(got, c.lines) << "piece " << piece;
        EXPECT_EQ(src.failed, c.failed) << "piece " << piece;
        // A read error is not an end: exactly one of failed and at_end is set once the lines run
        // out.
        EXPECT_EQ(src.at_end, !c.failed) << "piece " << piece;
        // Once ended, the reader stays ended.
        EXPECT_EQ(settings::read_line(src, line), 0u);
    }
}

// The row names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LineReader, testing::ValuesIn(line_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// User program sections, checked on the whole user block and the count.
struct SectionCase {
    const char* name;
    S text;
    std::vector<S> slots;  // slots 1.. as stored: text, NUL, and whatever followed it
    int count;
    int result = 0;
};

void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

// The text must not be longer than 60 bytes, because the subtraction is unsigned; stored texts
// have 59 at most, which leaves room for the NUL.
S slot(const S& text) { return text + S(60 - text.size(), '\0'); }

std::vector<S> numbered(int from, int to) {
    std::vector<S> v;
    for (int i = from; i <= to; ++i) v.push_back(slot("line " + std::to_string(i)));
    return v;
}

S numbered_lines(int from, int to) {
    S s;
    for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

std::vector<S> join(std::vector<S> a, const std::vector<S>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A slot keeps 59 bytes of text. Here byte 59 would be the second half of the character, so the
// cut moves back to 58; in kanji_57 the character ends at byte 58 and stays whole.
const S kanji_58 = xs(58) + "\x82\xa0" + xs(10);  // a double-byte character at bytes 58-59
const S kanji_57 = xs(57) + "\x82\xa0" + xs(10);  // one at bytes 57-58
const S kana_70 = S(70, '\xb1');                  // half-width katakana: single bytes

const SectionCase section_cases[] = {
    {"three_lines_then_end", "UP\na\nb\nc\n", {slot("a"), slot("b"), slot("c")}, 3},
    {"crlf_and_no_final_lf", "UP\r\na\r\nb", {slot("a"), slot("b")}, 2},
    {"semicolons_skipped_not_counted", "UP\n;x\na\n;y\n;z\nb\n;w\n", {slot("a"), slot("b")}, 2},
    {"empty_line_stored", "UP\n\nx\n", {slot(""), slot("x")}, 2},
    {"leading_blanks_and_directives_kept", "UP\n  \tSA 14 \n", {slot("  \tSA 14 ")}, 1},
    {"upx_opens", "UPX\na\n", {slot("a")}, 1},
    {"up_with_text_opens", "UP 3\na\n", {slot("a")}, 1},
    {"ux_does_not", "UX\na\n", {}, 0},
    {"lower_case_does_not", "up\na\n", {}, 0},
    {"mixed_case_does_not", "Up\na\nuP\nb\n", {}, 0},
    {"space_before_does_not", " UP\na\n", {}, 0},
    // Inside a section an UP line is text; only the twentieth stored line ends it.
    {"up_inside_section_is_text", "UP\na\nUP\nb\n", {slot("a"), slot("UP"), slot("b")}, 3},
    {"twentieth_line_ends_section",
     "UP\n" + numbered_lines(1, 20) + "UP\nz\n",
     join({S("z\0ne 1", 7) + S(53, '\0')}, numbered(2, 20)), 1},
    {"semicolons_do_not_count_toward_twenty",
     "UP\n;\n" + numbered_lines(1, 10) + ";a\n;b\n" + numbered_lines(11, 20) + ";c\n",
     numbered(1, 20), 20},
    {"lines_after_section_are_ordinary", "UP\n" + numbered_lines(1, 20) + "UX\nz\n", numbered(1, 20), 20},
    {"second_section_keeps_bytes_after_its_nul",
     "UP\nlongtext\n" + numbered_lines(2, 20) + "UP\nab\n",
     join({S("ab\0gtext", 9) + S(51, '\0')}, numbered(2, 20)), 1},
    {"up_last_line_empties_count", "UP\n" + numbered_lines(1, 20) + "UP\n", numbered(1, 20), 0},
    {"up_last_line_without_lf", "UP\n" + numbered_lines(1, 20) + "UP", numbered(1, 20), 0},
    {"long_up_line_feeds_section", "UP" + xs(77) + "tail\n", {slot("tail")}, 1},
    {"long_line_is_two_lines", "UP\n" + xs(100) + "\n", {slot(xs(59)), slot(xs(21))}, 2},
    {"cut_before_split_character", "UP\n" + kanji_58 + "\n", {slot(xs(58))}, 1},
    {"character_ending_at_59_kept", "UP\n" + kanji_57 + "\n", {slot(xs(57) + "\x82\xa0")}, 1},
    {"single_byte_kana_cut_at_59", "UP\n" + kana_70 + "\n", {slot(S(59, '\xb1'))}, 1},
    {"exactly_59_kept", "UP\n" + xs(59) + "\n", {slot(xs(59))}, 1},
    {"nul_ends_text", S("UP\nab\0cd\n", 9), {slot("ab")}, 1},
    {"nul_first_is_empty_text", S("UP\n\0;x\n", 7), {slot("")}, 1},
    {"ctrl_z_ends_section", "UP\na\n\x1a" "b\n", {slot("a")}, 1},
};

class Sections : public testing::TestWithParam<SectionCase> {};

TEST_P(Sections, FillSlotsAndCount) {
    const SectionCase& c = GetParam();
    settings::Blocks b;
    EXPECT_EQ(zqtest::apply_text(c.text, b), c.result);
    S expected = S("ZQ USER PROGURAM BUFFER\0", 24) + S(36, '\0');
    for (const S& s : c.slots) expected += s;
    // A 60-byte header slot and twenty text slots make 21 * 60 = 1260 bytes; slots that the row
    // does not list must be zero.
    expected.resize(1260, '\0');
    const S user(b.user.begin(), b.user.end());
    EXPECT_EQ(user, expected);
    EXPECT_EQ(settings::get_word(b.attr, settings::at::user_count), c.count);
    // Nothing but the count differs from the defaults (no directives in these texts).
    settings::AttrBlock attr = b.attr;
    settings::put_word(attr, settings::at::user_count, 0);
    EXPECT_EQ(attr, settings::default_attr);
}

INSTANTIATE_TEST_SUITE_P(Cases, Sections, testing::ValuesIn(section_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A byte at 58, where a 59-byte cut would fall: a lead byte moves the cut to 58, any other
// byte stays. The bounds of both lead byte ranges, and the bytes just outside them.
TEST(Sections, CutAtTheSlotEndHonoursEveryLeadByte) {
    for (unsigned b : {0x81u, 0x9Fu, 0xE0u, 0xFCu, 0x80u, 0xA0u, 0xDFu, 0xFDu, 0x40u}) {
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        // The 0x40 after the tested byte is a valid second half, so a lead byte there forms a
        // whole character across the cut. With 0x81 the slot holds 58 x; with 0xA0 it holds 58 x
        // and the 0xA0.
        const S line = xs(58) + static_cast<char>(b) + "\x40" + xs(5);
        settings::Blocks blocks;
        ASSERT_EQ(zqtest::apply_text("UP\n" + line + "\n", blocks), 0);
        const S stored(blocks.user.begin() + 60, blocks.user.begin() + 120);
        EXPECT_EQ(stored, slot(line.substr(0, lead ? 58 : 59))) << std::hex << b;
    }
}

TEST(ConfigStage, EmptyTextKeepsDefaultsAndWritesTheMarker) {
    // The second text starts with 0x1A, which ends the file before its UP line is seen, so both
    // texts must give the same blocks.
    for (const S& text : {S(""), S("\x1aUP\na\n")}) {
        settings::Blocks b;
        EXPECT_EQ(zqtest::apply_text(text, b), 0);
        EXPECT_EQ(b.attr, settings::default_attr);
        EXPECT_EQ(S(b.user.begin(), b.user.begin() + 24), S("ZQ USER PROGURAM BUFFER\0", 24));
        EXPECT_EQ(S(b.user.begin() + 24, b.user.end()), S(1236, '\0'));
    }
}

TEST(ConfigStage, ReadErrorGivesOneAfterApplyingEarlierLines) {
    MemText m{"UP\na\nb\n", 2, 6};  // fails after "UP\na\nb"
    settings::Blocks b;
    settings::reset(b);
    settings::TextSource src = m.source();
    // The lines before the failure stay applied, with no return to the earlier blocks; the
    // unfinished "b" is dropped, so the count is 1 and not 2.
    EXPECT_EQ(settings::apply_config(b, src), 1);
    EXPECT_EQ(S(b.user.begin() + 60, b.user.begin() + 62), S("a\0", 2));
    EXPECT_EQ(settings::get_word(b.attr, settings::at::user_count), 1);
}

}  // namespace
