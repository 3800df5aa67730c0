// zqdump.exe as Windows users run it: its failures in Windows' words, the name as on the
// disk, and its output to a file (the round trips: zqdump_round_trip_test).
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqdump_cases.hpp"
#include "tests/e2e/zqdump_runs.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"
#include "tests/win32/redirect.hpp"

namespace {

using namespace zqtest;

// "zqdump: NAME: reason", the common reasons as on every host, in the user's language.
TEST(ZqdumpFailures, OneLineWithWindowsReason) {
    Scratch s;
    EXPECT_EQ(zqdump(s.dir()).err, "zqdump: ZQ.EXE: No such file or directory\r\n");
    std::filesystem::create_directory(s.path("ZQ.EXE"));
    const Result directory = zqdump(s.dir());
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err, "zqdump: ZQ.EXE: Is a directory\r\n");
    const Result japanese = zqdump(s.dir(), {"OTHER.EXE"}, {"LANG=ja_JP.UTF-8"});
    EXPECT_EQ(japanese.err, "zqdump: OTHER.EXE: そのようなファイルやディレクトリはありません\r\n");
    s.write("Z.EXE", make_exe(5000, {}));
    const Result markers = zqdump(s.dir(), {"Z.EXE"});
    EXPECT_EQ(markers.status, 3);
    EXPECT_EQ(markers.err, texts::crlf(texts::attr_missing + texts::user_missing));
    EXPECT_EQ(zqdump(s.dir(), {"a", "b"}).status, 255);
}

// The name shown is the one on the disk; the output redirected to a file is the same bytes.
TEST(ZqdumpNames, FoundAsOnDiskAndWrittenToAFile) {
    Scratch s;
    s.write("zq.exe", patched("", unmakeable_exe()));
    const Result piped = zqdump(s.dir());
    EXPECT_EQ(piped.status, 0);
    EXPECT_NE(piped.out.find("from zq.exe\r\n; attribute block at 1000, user program block at 3000\r\n"),
              std::string::npos) << piped.out;
    const Result filed = run_redirected({.program = bin("zqdump"), .dir = s.dir()}, {.output = s.path("zq.cfg")});
    EXPECT_EQ(filed.status, 0);
    EXPECT_EQ(s.read("zq.cfg"), piped.out);
}

}  // namespace
