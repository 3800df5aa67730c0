// ZQDUMP as its users run it, on every host: the dump of what the built ZQSET made, fed back
// to ZQSET, gives the same file byte for byte; the text as written; every default line; the
// fields that no zq.cfg gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "settings/directives.hpp"
#include "tests/cases/texts.hpp"
#include "tests/cases/zqdump_cases.hpp"
#include "tests/e2e/zqdump_runs.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

class ZqdumpTable : public testing::TestWithParam<RoundTrip> {};

TEST_P(ZqdumpTable, RoundTrip) { expect_round_trip(GetParam()); }

INSTANTIATE_TEST_SUITE_P(ZqsetCases, ZqdumpTable, testing::ValuesIn(table_round_trips()),
                         [](const auto& info) { return info.param.name; });

// The corpus in chunks, so that ctest runs them side by side.
constexpr size_t corpus_size = 400, chunk = 20;

class ZqdumpCorpus : public testing::TestWithParam<size_t> {};

TEST_P(ZqdumpCorpus, RoundTrip) {
    static const std::vector<RoundTrip> corpus = zqdump_corpus(corpus_size);
    for (size_t i = GetParam(); i < GetParam() + chunk; ++i) expect_round_trip(corpus[i]);
}

INSTANTIATE_TEST_SUITE_P(Seeded, ZqdumpCorpus, testing::Range<size_t>(0, corpus_size, chunk));

// The whole text for a zq.cfg that uses the ordering rules: HA after HL, an XS text cut
// without its LF, a slot keeping bytes behind a later, shorter text.
TEST(ZqdumpText, AsWritten) {
    const std::string cfg = "HL 300\nHA 5\nKX FF01\nCH 70000\nXS" + std::string(72, ' ') +
                            "lha x\nXE cmd $F\nAA lha32\nEH [>1h\nUP\nabcdefghijklmnop\nsecond line\n" +
                            std::string(18, '\n') + "UP\nabc\n";
    const ExeSpec exe{8192, {{Marker::attr, 1000}, {Marker::user, 3000}}};
    Scratch s;
    s.write("ZQ.EXE", patched(cfg, exe));
    const Result d = zqdump(s.dir());
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.err, "");
    const std::string fields =
        ";SA 1\n;SH 0\n;HB 0\nHL 300\nHA 5\n;FP 0\n;FE 0\n;DF 0\n;DH 0\n;DC 0\n;DP 0\n;CR 32\nCH 4464\n"
        ";CS 31\n;CD 33\n;CN 37\n;CG 36\n;CW 36\nKX 0xff01\n;KE 0x000b\n;KD 0x000c\n;KS 0x0008\n"
        ";KO 0xff50\n;KG 0xff44\n;KC 0x006e\n;KR 0x0062\n;KH 0x001a\n;TS 0\nEH [>1h\n;ED [>5l\n"
        "XS" + std::string(72, ' ') + "lha x\nXE cmd $F\nAA lha32\n;AZ unzip\n";
    const std::string expected =
        "; zq.cfg for ZQSET, written by ZQDUMP from ZQ.EXE\n"
        "; attribute block at 1000, user program block at 3000\n"
        "; a line ';XX value' is a field at its default: delete the ';' to set it\n" + fields +
        "; 2 UP sections (all but the last of 20 lines) leave the slots as they are\n"
        "UP\n....efghijklmnop\nsecond line\n" + std::string(18, '\n') + "UP\nabc\n";
    EXPECT_EQ(d.out, texts::crlf(expected));
}

// Every field of the table has one line. Deleting the ';' of one that is a comment gives the
// same ZQ.EXE: the default it names, and nothing else changed, whichever of HA and HL decides
// the H product. XS and XE, empty, say instead what a line of the code alone stores, and that
// is what ZQSET stores.
struct Defaults {
    const char* name;
    std::string cfg;
};

void PrintTo(const Defaults& d, std::ostream* os) { *os << d.name; }

const Defaults default_cases[] = {
    {"all_defaults", ""},
    {"ha_set", "HA 3\n"},
    {"hl_set", "HL 10\n"},
    {"hl_then_ha", "HL 10\nHA 3\n"},
    {"ha_then_hl", "HA 5\nHL 7\n"},
    {"texts_keys_and_slots_set", "XS cmd\nXE\nAA lha\nEH [>1h\nSA 14\nKX 0xff01\nUP\nedit\n"},
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    for (size_t from = 0; from < text.size();) {
        const size_t to = std::min(text.find('\n', from), text.size() - 1) + 1;
        v.push_back(text.substr(from, to - from));
        from = to;
    }
    return v;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l;
    return s;
}

class ZqdumpDefaults : public testing::TestWithParam<Defaults> {};

TEST_P(ZqdumpDefaults, DeletingTheSemicolonChangesNothing) {
    const ExeSpec exe{8192, {{Marker::attr, 1000}, {Marker::user, 3000}}};
    const std::string e1 = patched(GetParam().cfg, exe);
    Scratch s;
    s.write("ZQ.EXE", e1);
    const Result d = zqdump(s.dir());
    ASSERT_EQ(d.status, 0) << d.out;
    const std::vector<std::string> lines = lines_of(d.out);
    size_t comments = 0;
    for (const settings::Directive& row : settings::directives) {
        const std::string code(row.code, 2);
        std::vector<size_t> at;
        for (size_t i = 0; i < lines.size(); ++i)
            for (const std::string& head : {code, ";" + code, "; " + code + " "})
                if (lines[i].rfind(head, 0) == 0) at.push_back(i);
        ASSERT_EQ(at.size(), 1u) << code << "\n" << d.out;
        const std::string& line = lines[at[0]];
        if (line[0] != ';') continue;
        ++comments;
        std::vector<std::string> edited = lines;
        edited[at[0]] = line.substr(1);
        EXPECT_TRUE(patched(joined(edited), exe) == e1) << code << ": " << line;
        if (line[1] != ' ') continue;
        EXPECT_NE(line.find("a line of " + code + " alone stores an LF"), std::string::npos) << line;
        edited[at[0]] = code + "\r\n";
        const std::string stored = patched(joined(edited), exe).substr(1000 + row.at, row.width);
        EXPECT_EQ(stored, "\n" + std::string(row.width - 1, '\0')) << code;
    }
    EXPECT_GT(comments, 25u);
}

INSTANTIATE_TEST_SUITE_P(Table, ZqdumpDefaults, testing::ValuesIn(default_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each case changes one field so that no zq.cfg gives it: the text comes nearest, names that
// field alone with the values of both, and the status is 1.
class ZqdumpUnmakeable : public testing::TestWithParam<Unmakeable> {};

TEST_P(ZqdumpUnmakeable, NamesTheField) {
    const Unmakeable& u = GetParam();
    Scratch s;
    s.write("ZQ.EXE", with_edits(patched(unmakeable_cfg, unmakeable_exe()), unmakeable_exe(), u));
    const Result d = zqdump(s.dir());
    EXPECT_EQ(d.status, 1) << d.out;
    EXPECT_EQ(d.err, "");
    const std::string intro = "; no zq.cfg gives these fields as ZQ.EXE holds them; this one comes nearest:\r\n";
    const size_t at = d.out.find(intro);
    ASSERT_NE(at, std::string::npos) << d.out;
    const size_t named = at + intro.size();
    const std::string line = d.out.substr(named, d.out.find('\n', named) + 1 - named);
    EXPECT_EQ(line, "; " + u.field + u.values + "\r\n");
    EXPECT_NE(d.out.substr(named + line.size(), 2), "; ") << "only " << u.field << " differs\n" << d.out;
}

INSTANTIATE_TEST_SUITE_P(Table, ZqdumpUnmakeable, testing::ValuesIn(unmakeable_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
