// PADMODE as its users run it, on every host: the usage texts, the table that each word
// leaves, other lines kept, and a last key line without its LF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/padmode_runs.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string err;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class Usage : public testing::TestWithParam<UsageCase> {};

TEST_P(Usage, TextOnStderrAndNoKeyChanged) {
    Scratch s;
    const Result r = padmode_at(s, GetParam().args);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, GetParam().err);
    EXPECT_FALSE(s.exists("keytab"));
}

const std::string usage = "usage : PADMODE [ON|OFF]\r\n";
const std::string bad_word = "PADMODE [ON|OFF]\r\n";

INSTANTIATE_TEST_SUITE_P(Cases, Usage, testing::Values(
    UsageCase{"NoArgument", {}, usage},
    UsageCase{"MixedCaseOn", {"On"}, bad_word},
    UsageCase{"MixedCaseOff", {"oFF"}, bad_word},
    UsageCase{"Empty", {""}, bad_word},
    UsageCase{"LongerWord", {"ONE"}, bad_word},
    UsageCase{"TrailingSpace", {"OFF "}, bad_word},
    UsageCase{"OnlyFirstArgumentCounts", {"yes", "ON"}, bad_word}),
    [](const auto& info) { return info.param.name; });

struct ModeCase {
    const char* name;
    std::vector<std::string> args;
    const std::string* table;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class Modes : public testing::TestWithParam<ModeCase> {};

TEST_P(Modes, TableHoldsTheThreeRecords) {
    Scratch s;
    const Result r = padmode_at(s, GetParam().args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(s.read("keytab"), *GetParam().table);
}

INSTANTIATE_TEST_SUITE_P(Cases, Modes, testing::Values(
    ModeCase{"ON", {"ON"}, &on_table},
    ModeCase{"on", {"on"}, &on_table},
    ModeCase{"OFF", {"OFF"}, &off_table},
    ModeCase{"off", {"off"}, &off_table},
    ModeCase{"ExtraArgumentsIgnored", {"ON", "OFF", "x"}, &on_table},
    ModeCase{"ExtraAfterOff", {"off", "on"}, &off_table}),
    [](const auto& info) { return info.param.name; });

TEST(Table, SwitchingAgainAndBack) {
    Scratch s;
    ASSERT_EQ(padmode_at(s, {"ON"}).status, 0);
    ASSERT_EQ(padmode_at(s, {"ON"}).status, 0);
    EXPECT_EQ(s.read("keytab"), on_table);
    ASSERT_EQ(padmode_at(s, {"OFF"}).status, 0);
    EXPECT_EQ(s.read("keytab"), off_table);
}

// Other keys' lines stay in key order; lines of any other form stay as they are, after them,
// a last line without LF included; the three keys' old lines are replaced. Key lines are
// read in any letter case and with CR LF, and written as the program writes them.
TEST(Table, OtherLinesKept) {
    Scratch s;
    s.write("keytab",
            "0x15 ff ff ff ff ff ff\n"
            "# my keys\r\n"
            "0X1A 1B 01 00 00 00 00\n"
            "0x40 41 4A 00 00 00 00\r\n"
            "0x01 7f 00 00 00 00 00\n"
            "\n"
            "0x16 1b 03 00 00 00 00 extra\n"
            "0x016 1b 03 00 00 00 00\n"
            "tail");
    ASSERT_EQ(padmode_at(s, {"OFF"}).status, 0);
    EXPECT_EQ(s.read("keytab"),
              "0x01 7f 00 00 00 00 00\n"
              "0x15 00 00 00 00 00 00\n"
              "0x16 00 00 00 00 00 00\n"
              "0x1a 08 00 00 00 00 00\n"
              "0x40 41 4a 00 00 00 00\n"
              "# my keys\r\n"
              "\n"
              "0x16 1b 03 00 00 00 00 extra\n"
              "0x016 1b 03 00 00 00 00\n"
              "tail");
}

// A key line is one with or without its LF: the last line of a table is replaced like any
// other, not kept beside the new one.
TEST(Table, LastKeyLineWithoutLfIsReplaced) {
    Scratch s;
    s.write("keytab", "0x15 1b 02 00 00 00 00\n0x16 1b 03 00 00 00 00\n0x1a 1b 01 00 00 00 00");
    ASSERT_EQ(padmode_at(s, {"OFF"}).status, 0);
    EXPECT_EQ(s.read("keytab"), off_table);
    ASSERT_EQ(padmode_at(s, {"ON"}).status, 0);
    EXPECT_EQ(s.read("keytab"), on_table);
}

}  // namespace
