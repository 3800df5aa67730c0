// zqcheck.exe as Windows users run it: the system's words in its error lines, Japanese from
// LANG, and names that only the wide calls reach (the case table: zqcheck_cases_test).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqcheck_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"
#include "tests/win32/windows.hpp"

namespace {

using namespace zqtest;
// "zqcheck: NAME: reason": the common reasons as on every host (a folder, and a device
// such as NUL, among them), the rest in Windows' own words.
TEST(ZqcheckErrors, OneLineNamingTheFileAndWindowsReason) {
    Scratch s;
    s.write("zq.cfg", "SA 14\n");
    const Result named = run({.program = bin("zqcheck"), .args = {"zq.cfg", "NONE.EXE"}, .dir = s.dir()});
    EXPECT_EQ(named.status, 2);
    EXPECT_EQ(named.err, "zqcheck: NONE.EXE: No such file or directory\r\n");
    const Result config = run({.program = bin("zqcheck"), .args = {"NONE.CFG"}, .dir = s.dir()});
    EXPECT_EQ(config.status, 2);
    EXPECT_EQ(config.out, "");
    EXPECT_EQ(config.err, "zqcheck: NONE.CFG: No such file or directory\r\n");
    const Result directory = run({.program = bin("zqcheck"), .args = {"."}, .dir = s.dir()});
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err, "zqcheck: .: Is a directory\r\n");
    const Result device = run({.program = bin("zqcheck"), .args = {"NUL"}, .dir = s.dir()});
    EXPECT_EQ(device.status, 2);
    EXPECT_EQ(device.err, "zqcheck: NUL: Not a regular file\r\n");
    // A name that Windows refuses: a reason of its own.
    const Result invalid = run({.program = bin("zqcheck"), .args = {"a|b"}, .dir = s.dir()});
    EXPECT_EQ(invalid.status, 2);
    EXPECT_EQ(invalid.err, "zqcheck: a|b: " + system_words(ERROR_INVALID_NAME) + "\r\n");
}

// Japanese from LANG; the report for people in the character set that it names, also when
// redirected; the common reasons in Japanese from the catalog, whatever Windows' words are.
TEST(ZqcheckJapanese, FromLangInItsCharacterSet) {
    Scratch s;
    s.write("zq.cfg", "SA 9\nSA 14\n");
    const std::string report = "zq.cfg:1: replaced: SA は 2 行目で設定し直されます\n"
                               "zq.cfg: 2 行、指示 2、ユーザプログラム行 0、指摘 1\n";
    const Result utf8 = run({.program = bin("zqcheck"), .dir = s.dir(), .env = {"LANG=ja_JP.UTF-8"}});
    EXPECT_EQ(utf8.status, 1);
    EXPECT_EQ(utf8.out, texts::crlf(report));
    const Result sjis = run({.program = bin("zqcheck"), .dir = s.dir(), .env = {"LANG=ja_JP"}});
    EXPECT_EQ(sjis.out, texts::crlf(texts::sjis(report)));
    const Result c = run({.program = bin("zqcheck"), .dir = s.dir(), .env = {"LC_ALL=C", "LANG=ja_JP"}});
    EXPECT_EQ(c.out,
              "zq.cfg:1: replaced: SA by line 2\r\nzq.cfg: 2 lines, 2 directives, 0 user program lines, 1 finding\r\n")
        << "the first of LC_ALL, LC_MESSAGES and LANG that is set decides";
    const Result missing =
        run({.program = bin("zqcheck"), .args = {"NONE.CFG"}, .dir = s.dir(), .env = {"LANG=ja_JP.UTF-8"}});
    EXPECT_EQ(missing.err, "zqcheck: NONE.CFG: そのようなファイルやディレクトリはありません\r\n");
}

// A name with Japanese characters and one with characters that CP932 lacks both open: the
// command line is read as UTF-16. The report shows the name in CP932, '?' for the others.
TEST(ZqcheckNames, WideNamesOnTheCommandLine) {
    Scratch s;
    const struct {
        std::string name, shown;
    } names[] = {{"設定ファイル.cfg", texts::sjis("設定ファイル.cfg")}, {"café€.cfg", "caf??.cfg"}};
    for (const auto& n : names) {
        write_wide_named(s.dir() + "\\" + n.name, "SA 2\n");
        const Result r = run({.program = bin("zqcheck"), .args = {n.name}, .dir = s.dir()});
        EXPECT_EQ(r.status, 1) << n.name << "\n" << r.err;
        EXPECT_EQ(r.out.substr(0, n.shown.size() + 12), n.shown + ":1: ignored:") << n.name;
    }
}

TEST(ZqcheckNames, PathLongerThanMaxPath) {
    Scratch s;
    std::string dir = s.dir();
    std::vector<std::string> dirs;
    for (int i = 0; i < 4; ++i) {
        dir += "\\" + std::string(70, static_cast<char>('a' + i));
        ASSERT_TRUE(CreateDirectoryW(long_path(dir).c_str(), nullptr)) << GetLastError();
        dirs.push_back(dir);
    }
    const std::string cfg = dir + "\\zq.cfg";
    ASSERT_GT(cfg.size(), 300u);
    write_wide_named(cfg, "SA 2\n");
    const Result r = run({.program = bin("zqcheck"), .args = {cfg, dir + "\\NONE.EXE"}, .dir = s.dir()});
    EXPECT_EQ(r.status, 2) << "the config read, the missing EXE named";
    EXPECT_NE(r.out.find(":1: ignored: SA 2: SA accepts"), std::string::npos) << r.out << r.err;
    EXPECT_NE(r.err.find("NONE.EXE: No such file or directory\r\n"), std::string::npos) << r.err;
    // The scratch folder's own clean-up takes only short names.
    DeleteFileW(long_path(cfg).c_str());
    for (auto d = dirs.rbegin(); d != dirs.rend(); ++d) RemoveDirectoryW(long_path(*d).c_str());
}

}  // namespace
