// ZQDUMP as host users run it: its failures, the names it shows, its text at a terminal,
// faults injected into its reads, and a full output. The round trips and the text as
// written are zqdump_round_trip_test's, on every host.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqdump_cases.hpp"
#include "tests/e2e/zqdump_runs.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

// A file that cannot be read, markers that are missing, a wrong command line.
struct Failure {
    const char* name;
    std::vector<std::string> args;
    void (*setup)(const Scratch&);
    std::vector<std::string> env;
    int status;
    std::string err;  // LF line ends
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

void plain_exe(const Scratch& s) { s.write("ZQ.EXE", case_exe(unmakeable_exe())); }

const std::string japanese_open_error = texts::sjis("zqdump: ZQ.EXE: そのようなファイルやディレクトリはありません\n");

const Failure failures[] = {
    {"missing_exe", {}, [](const Scratch&) {}, {"LC_ALL=C"}, 2, "zqdump: ZQ.EXE: No such file or directory\n"},
    {"missing_exe_in_japanese", {}, [](const Scratch&) {}, {"LANG=ja_JP.SJIS"}, 2, japanese_open_error},
    {"missing_named_exe", {"OTHER.EXE"}, plain_exe, {"LC_ALL=C"}, 2, "zqdump: OTHER.EXE: No such file or directory\n"},
    {"exe_is_directory", {}, [](const Scratch& s) { ASSERT_EQ(mkdir(s.path("ZQ.EXE").c_str(), 0755), 0); },
     {"LC_ALL=C"}, 2, "zqdump: ZQ.EXE: Is a directory\n"},
    {"no_markers", {}, [](const Scratch& s) { s.write("ZQ.EXE", make_exe(5000, {})); }, {"LC_ALL=C"}, 3,
     texts::attr_missing + texts::user_missing},
    {"no_user_marker", {}, [](const Scratch& s) { s.write("ZQ.EXE", make_exe(5000, {{Marker::attr, 10}})); },
     {"LC_ALL=C"}, 3, texts::user_missing},
    {"empty_exe", {}, [](const Scratch& s) { s.write("ZQ.EXE", ""); }, {"LC_ALL=C"}, 3,
     texts::attr_missing + texts::user_missing},
    {"two_arguments", {"ZQ.EXE", "X"}, plain_exe, {"LC_ALL=C"}, 255, "usage: ZQDUMP [EXE] > zq.cfg\n"},
};

class ZqdumpFailures : public testing::TestWithParam<Failure> {};

TEST_P(ZqdumpFailures, OneLineAndStatus) {
    const Failure& f = GetParam();
    Scratch s;
    f.setup(s);
    const Result d = zqdump(s.dir(), f.args, f.env);
    EXPECT_EQ(d.status, f.status);
    EXPECT_EQ(d.err, texts::crlf(f.err));
    EXPECT_EQ(d.out, "");
}

INSTANTIATE_TEST_SUITE_P(Table, ZqdumpFailures, testing::ValuesIn(failures),
                         [](const auto& info) { return std::string(info.param.name); });

// The EXE is looked up as ZQSET does, or named on the command line; the text names the file
// found.
TEST(ZqdumpNames, FoundAndNamed) {
    Scratch s;
    s.write("zq.exe", patched("", unmakeable_exe()));
    s.write("OTHER.EXE", patched("", ExeSpec{9000, {{Marker::user, 10}, {Marker::attr, 5000}}}));
    const Result found = zqdump(s.dir());
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out.find("from zq.exe\r\n; attribute block at 1000, user program block at 3000\r\n"),
              std::string("; zq.cfg for ZQSET, written by ZQDUMP ").size()) << found.out;
    const Result named = zqdump(s.dir(), {"OTHER.EXE"});
    EXPECT_EQ(named.status, 0);
    EXPECT_NE(named.out.find("from OTHER.EXE\r\n; attribute block at 5000, user program block at 10\r\n"),
              std::string::npos) << named.out;
}

// A name that is given is used as named, and shown as the host's bytes, whole.
TEST(ZqdumpNames, GivenNamesAreTheHostsBytesWhole) {
    Scratch s;
    s.write("ZQ.EXE", patched("", unmakeable_exe()));
    const Result lower = zqdump(s.dir(), {"zq.exe"});
    EXPECT_EQ(lower.status, 2);
    EXPECT_EQ(lower.err, "zqdump: zq.exe: No such file or directory\r\n");
    const std::string long_name = std::string(200, 'x') + ".exe";
    EXPECT_EQ(zqdump(s.dir(), {long_name}).err, "zqdump: " + long_name + ": No such file or directory\r\n");
    zqtest::Run at = at_terminal(bin("zqdump"), s.dir(), {});
    at.args = {"設定.exe"};
    at.env = {"LC_ALL=C.UTF-8"};
    at.err_at_terminal = true;
    const Result utf8 = run(at);
    EXPECT_EQ(utf8.status, 2);
    EXPECT_EQ(utf8.out, "zqdump: 設定.exe: No such file or directory\r\n");
}

// At a terminal a text's control bytes are shown as \xNN, with a comment that says so; they
// would act on the terminal (an OSC sequence sets the window's title). Redirected, the text
// holds them as they are.
TEST(ZqdumpText, ControlBytesVisibleAtATerminal) {
    Scratch s;
    s.write("ZQ.EXE", patched("XS \x1b]0;title\x07ls\tx\n", unmakeable_exe()));
    const Result redirected = zqdump(s.dir());
    EXPECT_NE(redirected.out.find("XS \x1b]0;title\x07ls\tx\r\n"), std::string::npos) << redirected.out;
    EXPECT_EQ(redirected.out.find("\\x"), std::string::npos);
    const Result shown = run(at_terminal(bin("zqdump"), s.dir(), {}));
    EXPECT_EQ(shown.status, redirected.status);
    EXPECT_EQ(shown.out.rfind("; at a terminal, control bytes but TAB are shown as \\xNN (not when redirected)\r\n", 0), 0u)
        << shown.out;
    EXPECT_NE(shown.out.find("XS \\x1b]0;title\\x07ls\tx\r\n"), std::string::npos) << shown.out;
    for (const char c : shown.out)
        EXPECT_TRUE(c >= 0x20 || c == '\t' || c == '\r' || c == '\n') << "control byte " << int(c) << " shown as it is";
}

// Errors of the system while the EXE is read (strace), and too little memory for it.
struct Injected {
    const char* name;
    const char* inject;
    std::string err;
};

void PrintTo(const Injected& f, std::ostream* os) { *os << f.name; }

const Injected injected[] = {
    {"read_fails", "read:error=EIO:when=1", "zqdump: ZQ.EXE: Input/output error\n"},
    {"size_unknown", "lseek:error=EIO:when=1", "zqdump: ZQ.EXE: Input/output error\n"},
    {"open_fails", "openat:error=EACCES:when=1", "zqdump: ZQ.EXE: Permission denied\n"},
};

class ZqdumpInjected : public testing::TestWithParam<Injected> {};

TEST_P(ZqdumpInjected, CannotRead) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    const Injected& f = GetParam();
    Scratch s;
    plain_exe(s);
    const Result d = run({.program = "/usr/bin/strace",
                          .args = {"-f", "-qq", "-o", s.path("trace"), "-P", "ZQ.EXE", "-e",
                                   std::string("inject=") + f.inject, bin("zqdump")},
                          .dir = s.dir(),
                          .timeout_ms = 30000});
    ASSERT_NE(s.read("trace").find("INJECTED"), std::string::npos) << s.read("trace");
    EXPECT_EQ(d.status, 2);
    EXPECT_EQ(without_strace_notes(d.err), texts::crlf(f.err));
    EXPECT_EQ(d.out, "");
}

INSTANTIATE_TEST_SUITE_P(Strace, ZqdumpInjected, testing::ValuesIn(injected),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZqdumpMemory, NoRoomForTheImage) {
    Scratch s;
    write_file(s.path("ZQ.EXE"), "");
    ASSERT_EQ(truncate(s.path("ZQ.EXE").c_str(), 1LL << 30), 0);
    const Result d = run({.program = "/usr/bin/prlimit", .args = {"--as=268435456", bin("zqdump")}, .dir = s.dir()});
    EXPECT_EQ(d.status, 2);
    EXPECT_EQ(d.err, texts::crlf("zqdump: ZQ.EXE: not enough memory to read it\n"));
}

// A text that does not reach its file is no success: a zq.cfg cut short would give another
// ZQ.EXE.
TEST(ZqdumpOutput, FullDiskIsAFailure) {
    Scratch s;
    s.write("ZQ.EXE", patched("UP\nx\n", unmakeable_exe()));
    const Result d = run({.program = "/bin/sh", .args = {"-c", "exec \"$0\" > /dev/full", bin("zqdump")}, .dir = s.dir()});
    EXPECT_EQ(d.status, 4);
    EXPECT_EQ(d.err, texts::crlf("zqdump: standard output: No space left on device\n"));
}

}  // namespace
