// ZQSET at a terminal and under a tracer: keys typed one by one, the terminal's settings
// afterwards, a UTF-8 terminal, arguments, and which files a run opens.
#include <gtest/gtest.h>

#include <termios.h>

#include <string>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;
using texts::crlf;

const std::string prompt = "( Y / N )\r\n";

zqtest::Run at_terminal(const Scratch& s, std::vector<Step> steps) {
    return zqtest::at_terminal(bin("zqset"), s.dir(), std::move(steps));
}

struct TypedCase {
    const char* name;
    std::vector<std::string> keys;  // one key press each
    int status;
};

class TypedKeys : public testing::TestWithParam<TypedCase> {};

// zq.cfg is missing, so a yes ends with status 1 right after text 6.
TEST_P(TypedKeys, AnswerAtATerminal) {
    const TypedCase& c = GetParam();
    Scratch s;
    std::vector<Step> steps;
    for (size_t i = 0; i < c.keys.size(); ++i) steps.push_back({i == 0 ? prompt : "", c.keys[i]});
    const Result r = run(at_terminal(s, steps));
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(r.steps_done);
    EXPECT_EQ(r.status, c.status);
    const std::string tail = c.status == 78 ? "" : texts::updating;
    EXPECT_EQ(r.out, crlf(texts::zqset_banner + tail)) << "no echo, no doubled CR";
    EXPECT_TRUE(r.terminal_restored);
}

const TypedCase typed_cases[] = {
    {"y", {"y"}, 1},
    {"upper_y", {"Y"}, 1},
    {"enter", {"\r"}, 1},
    {"n", {"n"}, 78},
    {"upper_n", {"N"}, 78},
    {"esc", {"\x1b"}, 78},
    {"ctrl_c_is_ignored", {"\x03", "x", "\x1a", "n"}, 78},
    {"line_feed_is_ignored", {"\n", "y"}, 1},
    {"ctrl_backslash_is_ignored", {"\x1c", "\x7f", "Y"}, 1},
    // The keyboard is a PC-98's: the cursor and ROLL keys give no answer (0B, 08, 0C, 0A,
    // 1A or nothing), a function key's ESC S is a no.
    {"arrows_are_no_answer", {"\x1b[A", "\x1bOB", "\x1b[1;5C", "\x1b[D", "y"}, 1},
    {"home_end_and_roll_keys_are_no_answer", {"\x1b[H", "\x1b[4~", "\x1b[5~", "\x1b[6~", "Y"}, 1},
    {"f1_gives_esc_s", {"\x1bOP"}, 78},
};

INSTANTIATE_TEST_SUITE_P(Keys, TypedKeys, testing::ValuesIn(typed_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Raw mode turns output processing off: a terminal set to turn CR into LF and to add no CR
// still shows the programs' CR LF as it is.
TEST(ZqsetTerminal, OutputProcessingOffInRawMode) {
    Scratch s;
    zqtest::Run r = at_terminal(s, {{prompt, "n"}});
    r.oflag_on = OCRNL;
    r.oflag_off = ONLCR;
    const Result res = run(r);
    EXPECT_EQ(res.status, 78);
    EXPECT_EQ(res.out, crlf(texts::zqset_banner));
    EXPECT_TRUE(res.terminal_restored);
}

// Output to a pipe is written out before a key is waited for: the question can be read
// before it is answered, and a run killed while it waits leaves it.
TEST(Zqset, QuestionWrittenBeforeTheAnswerIsWaitedFor) {
    Scratch s;
    const Result r = run({.program = "/bin/sh",
                          .args = {"-c", "sleep 5 | /usr/bin/timeout -s KILL 1 " + bin("zqset")},
                          .dir = s.dir()});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.out, crlf(texts::zqset_banner));
}

// Two entries that differ from a name only in letter case count as none: nothing is read
// or written.
TEST(Zqset, TwoCaseVariantsCountAsNone) {
    Scratch s;
    const std::string exe = make_exe(8192, {{Marker::attr, 1000}, {Marker::user, 3000}});
    s.write("ZQ.CFG", "SA 14\n");
    s.write("Zq.Cfg", "SA 9\n");
    s.write("ZQ.EXE", exe);
    const Result cfg = run({.program = bin("zqset"), .dir = s.dir(), .input = "y"});
    EXPECT_EQ(cfg.status, 1);
    EXPECT_EQ(cfg.out, crlf(texts::zqset_banner + texts::updating));
    EXPECT_TRUE(s.read("ZQ.EXE") == exe);
    s.write("zq.cfg", "SA 14\n");
    ASSERT_EQ(rename(s.path("ZQ.EXE").c_str(), s.path("zq.exe").c_str()), 0);
    s.write("Zq.Exe", exe);
    const Result both = run({.program = bin("zqset"), .dir = s.dir(), .input = "y"});
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.out, crlf(texts::zqset_banner + texts::updating + texts::open_error));
    EXPECT_TRUE(s.read("zq.exe") == exe && s.read("Zq.Exe") == exe);
}

// An arrow key as the answer's neighbour: its other bytes are not read, and must not be left
// for the shell to read as a line of its own ("[A").
TEST(ZqsetTerminal, KeysTypedAfterTheAnswerAreDiscarded) {
    Scratch s;
    const Result r = run(at_terminal(s, {{prompt, "y\x1b[A"}}));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.terminal_restored);
    EXPECT_EQ(r.unread_input, 0);
}

TEST(ZqsetTerminal, Utf8TerminalShowsUtf8AndTypesShiftJis) {
    const std::string banner_utf8 =
        "ZQSET.EXE ZQ Configulation utility Ver 1.10\r\n"
        "zqtools ZQSET: the ZQ configuration patcher for MS-DOS and POSIX hosts\r\n"
        "Written by the zqtools authors\r\n"
        "カレントディレクトリの zq.exe を更新します。\r\n"
        "よろしいですか？ ( Y / N )\r\n";
    // "ズ" is 83 59 in Shift-JIS, and its second byte is "Y": the key reader sees Shift-JIS.
    // An installed locale; one that is named but not installed (its name tells), after an
    // empty LC_ALL.
    const std::vector<std::vector<std::string>> locales = {{"LC_ALL=C.UTF-8"}, {"LC_ALL=", "LANG=xx_XX.utf8"}};
    for (const std::vector<std::string>& env : locales) {
        SCOPED_TRACE(env.back());
        Scratch s;
        zqtest::Run r = at_terminal(s, {{prompt, "ズ"}});
        r.env = env;
        const Result res = run(r);
        EXPECT_EQ(res.status, 1);
        EXPECT_EQ(res.out, banner_utf8 + "　zq.exe を更新中です。\r\n");
        EXPECT_TRUE(res.terminal_restored);
        // A character whose bytes hold no answer is ignored as a whole.
        zqtest::Run n = at_terminal(s, {{prompt, "あ"}, {"", "n"}});
        n.env = env;
        const Result res_n = run(n);
        EXPECT_EQ(res_n.status, 78);
        EXPECT_EQ(res_n.out, banner_utf8);
    }
}

// A locale whose name says another character set leaves the texts Shift-JIS.
TEST(ZqsetTerminal, OtherCharacterSetsStayShiftJis) {
    for (const char* locale : {"LANG=xx_XX.ISO-8859-1", "LANG=xx_XX.utf8x", "LANG=xx_XX"}) {
        Scratch s;
        zqtest::Run r = at_terminal(s, {{prompt, "n"}});
        r.env = {locale};
        const Result res = run(r);
        EXPECT_EQ(res.status, 78) << locale;
        EXPECT_EQ(res.out, crlf(texts::zqset_banner)) << locale;
    }
}

TEST(Zqset, ArgumentsChangeNothing) {
    const ZqsetCase& c = patched_case();
    ASSERT_EQ(c.status, 0);
    std::string plain_out, plain_file;
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"n"}, {"--help", "n"}, {"-h"}, {"--HELP"}, {"SA", "14"}, {"/?", "ZQ.EXE", "zq.cfg"}}) {
        Scratch s;
        make_case_files(c, s.dir());
        const Result r = run({.program = bin("zqset"), .args = args, .dir = s.dir(), .input = c.keys});
        EXPECT_EQ(r.status, 0);
        if (args.empty()) {
            plain_out = r.out;
            plain_file = s.read("ZQ.EXE");
            continue;
        }
        EXPECT_EQ(r.out, plain_out);
        EXPECT_TRUE(s.read("ZQ.EXE") == plain_file);
    }
}

// Which of zq.cfg and ZQ.EXE a run opens, as the system saw it.
std::string traced_opens(const Scratch& s, const std::string& keys) {
    const Result r = run({.program = "/usr/bin/strace",
                          .args = {"-f", "-qq", "-e", "trace=open,openat", "-o", s.path("trace"),
                                   bin("zqset")},
                          .dir = s.dir(),
                          .input = keys});
    EXPECT_FALSE(r.timed_out);
    return s.read("trace");
}

TEST(Zqset, DeclineOpensNeitherFile) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    for (const char* keys : {"n", "\x1b", ""}) {
        Scratch s;
        make_case_files(patched_case(), s.dir());
        const std::string before = s.read("ZQ.EXE");
        const std::string trace = traced_opens(s, keys);
        EXPECT_EQ(trace.find("zq.cfg"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("ZQ.EXE"), std::string::npos) << trace;
        EXPECT_TRUE(s.read("ZQ.EXE") == before);
    }
}

TEST(Zqset, MissingCfgNeverOpensTheExecutable) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    Scratch s;
    s.write("ZQ.EXE", make_exe(4000, {{Marker::attr, 0}, {Marker::user, 1000}}));
    const std::string trace = traced_opens(s, "y");
    EXPECT_NE(trace.find("\"zq.cfg\""), std::string::npos) << trace;
    EXPECT_EQ(trace.find("ZQ.EXE"), std::string::npos) << trace;
}

}  // namespace
