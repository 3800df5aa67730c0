// ZQCODE as a user runs it: keys from a pipe in one write, and typed at a terminal.
#include <gtest/gtest.h>

#include <string>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqcode_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;
using texts::crlf;

class ZqcodePipe : public testing::TestWithParam<ZqcodeCase> {};

TEST_P(ZqcodePipe, OutputByteForByte) {
    const auto& c = GetParam();
    Scratch s;
    const Result r = run(zqtest::Run{.program = bin("zqcode"), .args = {"ignored", "-x"},
                                     .dir = s.dir(), .input = c.keys});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, crlf(zqcode_output(c.codes)));
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ZqcodePipe, testing::ValuesIn(zqcode_cases()),
                         [](const auto& info) { return info.param.name; });

const std::string help_end = "\r\n\r\n";  // the empty line after the help lines

zqtest::Run at_terminal(const Scratch& s, std::vector<Step> steps) {
    return zqtest::at_terminal(bin("zqcode"), s.dir(), std::move(steps));
}

std::string line(const char* code) { return std::string("key code is '") + code + "'\r\n"; }

// Each key is typed after the line of the one before has appeared; Ctrl-C is a key, and the
// up arrow the PC-98's.
TEST(ZqcodeTerminal, RawKeysUntilEscAlone) {
    Scratch s;
    const Result r = run(at_terminal(s, {{help_end, "\x03"},
                                         {line("0x0003"), "\x1b[A"},
                                         {line("0x000b"), "\r"},
                                         {line("0x000d"), "\x1b"}}));
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(r.steps_done);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, crlf(texts::zqcode_banner) + line("0x0003") + line("0x000b") + line("0x000d") +
                         line("0x001b"));
    EXPECT_TRUE(r.terminal_restored);
}

TEST(ZqcodeTerminal, Utf8TerminalShowsUtf8AndTypesShiftJis) {
    Scratch s;
    const std::string banner =
        "ZQSET.EXE key code display utility Ver 1.00\r\n"
        "zqtools ZQCODE, written by the zqtools authors\r\n"
        "ZQ.CFG 内に記述するキーコードを表示するためのプログラムです。\r\n"
        "キーコードを求めるキーを押してください。\r\n"
        "ESC キー（0x001b）で終了します。\r\n\r\n";
    zqtest::Run r = at_terminal(s, {{help_end, "あ"}, {line("0x82a0"), "ｱ"}, {line("0x00b1"), "\x1b"}});
    r.env = {"LC_ALL=C.UTF-8"};
    const Result res = run(r);
    ASSERT_FALSE(res.timed_out);
    EXPECT_TRUE(res.steps_done);
    EXPECT_EQ(res.out, banner + line("0x82a0") + line("0x00b1") + line("0x001b"));
    EXPECT_TRUE(res.terminal_restored);
}

}  // namespace
