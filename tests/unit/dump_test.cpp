// ZQDUMP's logic in process: the text it writes for blocks that a zq.cfg made brings ZQSET's
// reader back to the same blocks, and it writes the lines that the reader's rules need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqdump_cases.hpp"
#include "tests/support/memsource.hpp"
#include "zqdump/dump.hpp"

namespace {

using namespace zqtest;

struct Dumped {
    bool exact;
    std::string text;  // LF line ends, as the program hands them to the console
};

void keep(void* context, const char* bytes, std::size_t count) {
    static_cast<std::string*>(context)->append(bytes, count);
}

Dumped dump_of(const settings::Blocks& b) {
    Dumped d{false, ""};
    d.exact = zqdump::dump(b.attr, b.user, {"ZQ.EXE", 1000, 3000}, {keep, &d.text});
    return d;
}

Dumped dump_of_cfg(const std::string& cfg, settings::Blocks* made = nullptr) {
    settings::Blocks b;
    apply_text(cfg, b);
    if (made) *made = b;
    return dump_of(b);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t from = 0; from < text.size();) {
        const size_t lf = text.find('\n', from);
        const size_t to = lf == std::string::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(from, to - from));
        from = to;
    }
    return lines;
}

// Lines that ZQSET reads as they stand: 79 bytes at most before the LF, and no CR, 0x1A or
// NUL to be dropped or to end the file.
void expect_plain_lines(const std::string& text) {
    for (const std::string& l : lines_of(text)) {
        EXPECT_LE(l.size(), 80u) << l;
        EXPECT_EQ(l.back(), '\n') << l;
        EXPECT_EQ(l.find_first_of(std::string("\r\x1a\0", 3)), std::string::npos) << l;
    }
}

TEST(DumpCorpus, EveryTextReadsBackToItsBlocks) {
    for (const RoundTrip& c : zqdump_corpus(3000)) {
        settings::Blocks made, again;
        const Dumped d = dump_of_cfg(c.cfg, &made);
        EXPECT_TRUE(d.exact) << c.name << "\n" << testing::PrintToString(c.cfg) << "\n" << d.text;
        apply_text(texts::crlf(d.text), again);
        ASSERT_TRUE(again.attr == made.attr && again.user == made.user)
            << c.name << "\n" << testing::PrintToString(c.cfg) << "\n" << d.text;
        expect_plain_lines(d.text);
    }
}

// The lines that a rule needs, in the order in which they must stand.
struct Needs {
    const char* name;
    std::string cfg;
    std::vector<std::string> lines;
};

void PrintTo(const Needs& n, std::ostream* os) { *os << n.name; }

const std::string cut_xs = "XS" + std::string(74, ' ') + "abc\n";

const Needs needs[] = {
    {"ha_after_hl", "HL 10\nHA 3\n", {"HL 10\n", "HA 3\n"}},
    {"hl_after_ha", "HA 3\nHL 10\n", {"HA 3\n", "HL 10\n"}},
    {"default_ha_after_hl", "HL 10\nHA 2\n", {"HL 10\n", "HA 2\n"}},
    {"default_hl_after_ha", "HA 2\nHL 18\n", {";HA 2\n", "HL 18\n"}},
    {"key_codes_in_lower_case", "KX FF01\nKH -0x10\n", {"KX 0xff01\n", "KH 0xfff0\n"}},
    {"numbers_in_decimal", "CH 70000\nFE -2\n", {"FE 65534\n", "CH 4464\n"}},
    {"xs_keeps_its_lf", "XS lha x $F\n", {"XS lha x $F\n"}},
    {"xs_without_lf_at_the_end", "XS abc", {cut_xs}},
    {"xs_without_lf_from_a_cut", "XS" + std::string(74, ' ') + "abcdef\n", {cut_xs}},
    {"xs_of_40_bytes", "XS " + std::string(45, 'x') + "\n", {"XS " + std::string(40, 'x') + "\n"}},
    {"aa_lf_cut", "AA lha\n", {"AA lha\n"}},
    {"aa_empty", "AA\n", {"AA\n"}},
    {"eh_word_cut_to_8", "EH 123456789\n", {"EH 12345678\n"}},
    {"tab_first", "XE\tcmd\n", {"XE \tcmd\n"}},
    {"semicolon_lines_dropped", "UP\n;x\na\n;y\nb\n", {"UP\n", "a\n", "b\n"}},
    {"empty_section", "UP\na\nUP\n", {"UP\n", "a\n", "UP\n"}},
    // Slot 1 keeps "abcdef" behind the NUL of "ab": a first section of twenty lines leaves it.
    {"bytes_behind_a_shorter_text",
     "UP\nabcdefgh\n" + std::string(19, '\n') + "UP\nab\n",
     {"UP\n", "...defgh\n", "UP\n", "ab\n"}},
};

class DumpNeeds : public testing::TestWithParam<Needs> {};

TEST_P(DumpNeeds, LinesInOrder) {
    const Needs& n = GetParam();
    const Dumped d = dump_of_cfg(n.cfg);
    EXPECT_TRUE(d.exact) << d.text;
    const std::vector<std::string> lines = lines_of(d.text);
    size_t at = 0;
    for (const std::string& want : n.lines) {
        while (at < lines.size() && lines[at] != want) ++at;
        ASSERT_LT(at, lines.size()) << testing::PrintToString(want) << " missing or out of order in\n" << d.text;
        ++at;
    }
}

INSTANTIATE_TEST_SUITE_P(Rules, DumpNeeds, testing::ValuesIn(needs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
