// What the reader tells an observer: every piece in file order with its physical line, its
// piece number and its kind, and for a directive what it did. Observed or not, the reader
// leaves the same blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/reader.hpp"
#include "tests/support/memsource.hpp"

namespace {

using settings::Ignored;
using settings::LineKind;
using settings::Verdict;
using S = std::string;

// Runs the settings reader over text in memory and looks at what it reports. observe() resets a
// set of Blocks, hands apply_config an Observer whose callback is keep(), and returns the Record
// that keep() filled. For each piece the Record holds a Seen, with its own copy of the bytes, and
// the Piece as reported. The tests compare the Seen list for order and kind, and the Pieces for
// slots, stored lengths and outcomes.
struct Seen {
    settings::Count line;
    std::uint16_t index;
    LineKind kind;
    S bytes;
    bool operator==(const Seen&) const = default;
};

// The kind is printed as its number and the bytes with escapes, so that line ends and control
// characters show in a failure.
std::ostream& operator<<(std::ostream& o, const Seen& s) {
    return o << "{" << s.line << "." << s.index << " kind " << static_cast<int>(s.kind) << " "
             << testing::PrintToString(s.bytes) << "}";
}

// Both lists grow together, so the same index means the same piece in each.
struct Record {
    std::vector<Seen> seen;
    std::vector<settings::Piece> pieces;
};

void keep(void* context, const settings::Piece& p) {
    auto& r = *static_cast<Record*>(context);
    // The length is passed on because the bytes may hold a NUL.
    r.seen.push_back({p.line, p.index, p.kind, S(reinterpret_cast<const char*>(p.bytes), p.length)});
    r.pieces.push_back(p);
}

// The blocks are copied out only if the caller asks for them; the other tests need just the
// Record.
Record observe(const S& text, settings::Blocks* blocks_out = nullptr) {
    zqtest::MemText m{text};
    Record r;
    settings::Blocks b;
    settings::reset(b);
    settings::TextSource src = m.source();
    const settings::Observer o{keep, &r};
    EXPECT_EQ(settings::apply_config(b, src, o), 0);
    if (blocks_out) *blocks_out = b;
    return r;
}

TEST(Observer, LinesPiecesAndKindsInFileOrder) {
    const S long_line = "XS" + S(98, 'x') + "\n";  // 100 bytes: 79, then 21
    // The CR of the first line does not reach the observer. After the UP line, directives are no
    // longer read: "SA 1" is user text, and so are "U" and "UPnext". The second piece of the long
    // line also carries its LF, and keeps line number 4 with index 1.
    const Record r = observe("SA 14\r\n\nsb 1\n" + long_line + "UP 2\n;note\nedit\n\nSA 1\nU\nUPnext");
    const std::vector<Seen> want = {
        {1, 0, LineKind::directive, "SA 14\n"},
        {2, 0, LineKind::ignored, "\n"},
        {3, 0, LineKind::ignored, "sb 1\n"},
        {4, 0, LineKind::directive, long_line.substr(0, 79)},
        {4, 1, LineKind::ignored, long_line.substr(79)},
        {5, 0, LineKind::up, "UP 2\n"},
        {6, 0, LineKind::skipped, ";note\n"},
        {7, 0, LineKind::user_text, "edit\n"},
        {8, 0, LineKind::user_text, "\n"},
        {9, 0, LineKind::user_text, "SA 1\n"},
        {10, 0, LineKind::user_text, "U\n"},
        {11, 0, LineKind::user_text, "UPnext"},
    };
    EXPECT_EQ(r.seen, want);
    // Slots count stored user lines from 1. The ";note" line takes none, while the empty line
    // does, so "edit" is 1 and "UPnext" is 5.
    EXPECT_EQ(r.pieces[7].slot, 1);
    EXPECT_EQ(r.pieces[11].slot, 5);
}

TEST(Observer, UserTextBeforeAndAfterTheCut) {
    // 58 single bytes, one two-byte Shift-JIS character and two more bytes make 62. The cut falls
    // before the two-byte character, leaving 58, and not between its halves. Neither size counts
    // the line end.
    const S kanji_58 = S(58, 'x') + "\x82\xa0" + "yz";
    const Record r = observe("UP\n" + kanji_58 + "\r\nshort\n");
    ASSERT_EQ(r.pieces.size(), 3u);
    EXPECT_EQ(r.pieces[1].text.size, 62u);
    EXPECT_EQ(r.pieces[1].stored, 58);
    EXPECT_EQ(r.pieces[2].text.size, 5u);
    EXPECT_EQ(r.pieces[2].stored, 5);
}

// The defaults let a row for an unknown code stop after the reason, since nothing more is checked
// for it.
struct OutcomeCase {
    const char* line;
    Verdict verdict;
    Ignored why;
    std::uint16_t number = 0;
    bool wrapped = false;
    bool digitless = false;
    S value = "";  // the value as the row sees it, from its first byte
    S taken = "";  // word and line rows
};

TEST(Observer, DirectiveOutcomes) {
    // Numbers are kept in 16 bits: 65550 - 65536 = 14, which SA accepts, and hex 12345 leaves
    // 2345, both marked as wrapped. -1 becomes FFFF without the mark, and leading zeros do not set
    // it either. EH skips blanks and tabs and takes one word; XS skips only the spaces and takes
    // the rest of the line, tab included. AA with nothing after it is stored as an empty line, not
    // refused.
    const OutcomeCase cases[] = {
        {"SA 14\n", Verdict::stored, Ignored::none, 14, false, false, "14\n"},
        {"SA 2\n", Verdict::ignored, Ignored::not_accepted, 2, false, false, "2\n"},
        {"SA\n", Verdict::ignored, Ignored::no_value, 0, false, false, ""},
        {"SA x\n", Verdict::ignored, Ignored::no_value, 0, false, false, "x\n"},
        {"SB 1\n", Verdict::ignored, Ignored::unknown_code},
        {"S\n", Verdict::ignored, Ignored::unknown_code},
        {"SA 65550\n", Verdict::stored, Ignored::none, 14, true, false, "65550\n"},
        {"HL -1\n", Verdict::stored, Ignored::none, 0xFFFF, false, false, "-1\n"},
        {"KX 12345\n", Verdict::stored, Ignored::none, 0x2345, true, false, "12345\n"},
        {"KX 0x\n", Verdict::stored, Ignored::none, 0, false, true, "0x\n"},
        {"KX 0x0001b\n", Verdict::stored, Ignored::none, 0x1b, false, false, "0x0001b\n"},
        {"EH \tab cd\n", Verdict::stored, Ignored::none, 0, false, false, "ab cd\n", "ab"},
        {"EH \t\n", Verdict::ignored, Ignored::no_value},
        {"XS  \tcmd\n", Verdict::stored, Ignored::none, 0, false, false, "\tcmd\n", "\tcmd\n"},
        {"AA\n", Verdict::stored, Ignored::none, 0, false, false, "\n", "\n"},
    };
    for (const OutcomeCase& c : cases) {
        const Record r = observe(c.line);
        ASSERT_EQ(r.pieces.size(), 1u) << c.line;
        const settings::Outcome& o = r.pieces[0].outcome;
        EXPECT_EQ(o.verdict, c.verdict) << c.line;
        EXPECT_EQ(o.why, c.why) << c.line;
        // Without a known code there is no directive to look at, so the remaining checks would
        // follow a null pointer.
        if (c.why == Ignored::unknown_code) {
            EXPECT_EQ(o.directive, nullptr) << c.line;
            continue;
        }
        ASSERT_NE(o.directive, nullptr) << c.line;
        EXPECT_EQ(S(o.directive->code, 2), S(c.line, 2));
        EXPECT_EQ(S(reinterpret_cast<const char*>(o.value.bytes), o.value.size), c.value) << c.line;
        const bool numeric = o.directive->kind == settings::Kind::decimal || o.directive->kind == settings::Kind::hex;
        // A refused number such as that of "SA 2" is still reported and checked; only a missing
        // value leaves nothing to compare.
        if (numeric && c.why != Ignored::no_value) {
            EXPECT_EQ(o.number.value, c.number) << c.line;
            EXPECT_EQ(o.number.wrapped, c.wrapped) << c.line;
            EXPECT_EQ(o.number.digitless, c.digitless) << c.line;
        }
        if (!numeric && o.verdict == Verdict::stored) {
            EXPECT_EQ(S(reinterpret_cast<const char*>(o.taken.bytes), o.taken.size), c.taken) << c.line;
        }
    }
}

// The observer changes nothing the reader does.
TEST(Observer, SameBlocksObservedOrNot) {
    const S texts[] = {
        "SA 25\nHL 10\nHA 3\nXS a\nUP\na\n;b\nc\n",
        "UP\n" + S(100, 'u') + "\nAA " + S(30, 'a') + "\n\x1aSA 9\n",
        S("EH ab\0cd\nKX 0x\nsa 1\nUPX", 26),
    };
    // One set of blocks comes from the observed run and the other from apply_text, and both
    // halves, attr and user, must agree.
    for (const S& t : texts) {
        settings::Blocks seen, plain;
        observe(t, &seen);
        ASSERT_EQ(zqtest::apply_text(t, plain), 0);
        EXPECT_EQ(seen.attr, plain.attr);
        EXPECT_EQ(seen.user, plain.user);
    }
}

}  // namespace
