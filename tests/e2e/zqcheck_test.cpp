// ZQCHECK as host users run it: its error lines, the names it is given, read faults, and its
// messages in Japanese, redirected and at a UTF-8 terminal. The case table is run by
// zqcheck_cases_test, on every host.
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqcheck_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;
using texts::sjis;

TEST(ZqcheckErrors, OneLineNamingTheFileAndTheReason) {
    Scratch s;
    s.write("zq.cfg", "SA 14\n");
    const Result named = run({.program = bin("zqcheck"), .args = {"zq.cfg", "NONE.EXE"}, .dir = s.dir()});
    EXPECT_EQ(named.err, "zqcheck: NONE.EXE: No such file or directory\r\n");
    const Result config = run({.program = bin("zqcheck"), .args = {"NONE.CFG"}, .dir = s.dir()});
    EXPECT_EQ(config.status, 2);
    EXPECT_EQ(config.out, "");
    EXPECT_EQ(config.err, "zqcheck: NONE.CFG: No such file or directory\r\n");
    // A directory is there but cannot be read as a file, so this run reaches another reason than a
    // missing name, with the same status.
    const Result directory = run({.program = bin("zqcheck"), .args = {"."}, .dir = s.dir()});
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err, "zqcheck: .: Is a directory\r\n");
    const Result usage = run({.program = bin("zqcheck"), .args = {"a", "b", "c"}, .dir = s.dir()});
    EXPECT_EQ(usage.err, "usage: zqcheck [CONFIG [EXE]]\r\n");
}

// A name that is given is used as named; only the default names follow the letter-case rule.
TEST(ZqcheckNames, GivenNamesAreUsedAsNamed) {
    Scratch s;
    s.write("zq.cfg", "SA 14\n");
    s.write("ZQ.EXE", patched_exe(8192, 1000, 3000));
    // The directory holds zq.cfg and ZQ.EXE, so this run and the next each give a name that
    // differs from a present one in letter case alone, and it must be reported as missing.
    const Result cfg = run({.program = bin("zqcheck"), .args = {"ZQ.CFG"}, .dir = s.dir()});
    EXPECT_EQ(cfg.status, 2);
    EXPECT_EQ(cfg.err, "zqcheck: ZQ.CFG: No such file or directory\r\n");
    const Result exe = run({.program = bin("zqcheck"), .args = {"zq.cfg", "zq.exe"}, .dir = s.dir()});
    EXPECT_EQ(exe.status, 2);
    EXPECT_EQ(exe.err, "zqcheck: zq.exe: No such file or directory\r\n");
    s.write("Zq.Cfg", "SA 14\n");
    // With zq.cfg moved away, Zq.Cfg is the one name left that differs from the default in letter
    // case alone; ZQ.CFG.old differs in more. The run without arguments must find it and print the
    // name as found.
    ASSERT_EQ(rename(s.path("zq.cfg").c_str(), s.path("ZQ.CFG.old").c_str()), 0);
    const Result found = run({.program = bin("zqcheck"), .dir = s.dir()});
    EXPECT_EQ(found.status, 0) << found.err;
    EXPECT_EQ(found.out.rfind("Zq.Cfg: 1 line", 0), 0u) << found.out;
}

// A file's name is the host's bytes, whole: a UTF-8 name is not converted as Shift-JIS at a
// UTF-8 terminal, and a long one is not cut.
TEST(ZqcheckNames, HostBytesWhole) {
    Scratch s;
    // 6 bytes of UTF-8, 200 letters and 4 bytes of suffix make 210 bytes, within the 255 that
    // Linux file systems commonly allow for a name.
    const std::string name = "設定" + std::string(200, 'x') + ".cfg";
    s.write(name, "sa 1\n");
    zqtest::Run at = at_terminal(bin("zqcheck"), s.dir(), {});
    at.args = {name, "なし.exe"};
    at.env = {"LC_ALL=C.UTF-8"};
    // The error line then arrives in r.out together with the report, where the last check looks
    // for it at the start of a line of its own.
    at.err_at_terminal = true;
    const Result r = run(at);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out.substr(0, name.size() + 3), name + ":1:") << r.out;
    EXPECT_NE(r.out.find("\r\nzqcheck: なし.exe: No such file or directory\r\n"), std::string::npos) << r.out;
}

// Failures of the system on zq.cfg or ZQ.EXE (strace injects them): one line, status 2.
struct Fault {
    const char* name;
    const char* path;
    // An inject expression of strace: the system call, the error it returns and, after when=,
    // which of the matching calls fails. It names the calls with which ZQCHECK reads the file, so
    // a change in how it reads needs a change here.
    const char* inject;
    std::string err;
};

// GoogleTest finds this function by argument-dependent lookup and prints the name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

// In the last row when=2 lets the first pread64 on ZQ.EXE succeed and fails the second, so the
// fault comes after reading has begun.
const Fault faults[] = {
    {"cfg_read_fails", "zq.cfg", "read:error=EIO:when=1", "zqcheck: zq.cfg: Input/output error\r\n"},
    {"exe_read_fails", "ZQ.EXE", "read:error=EIO:when=1", "zqcheck: ZQ.EXE: Input/output error\r\n"},
    {"exe_size_unknown", "ZQ.EXE", "lseek:error=EIO:when=1", "zqcheck: ZQ.EXE: Input/output error\r\n"},
    {"exe_block_read_fails", "ZQ.EXE", "pread64:error=EIO:when=2", "zqcheck: ZQ.EXE: Input/output error\r\n"},
};

class ZqcheckFaults : public testing::TestWithParam<Fault> {};

TEST_P(ZqcheckFaults, OneLineAndStatus2) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    const Fault& f = GetParam();
    Scratch s;
    s.write("zq.cfg", "SA 14\n");
    s.write("ZQ.EXE", patched_exe(8192, 1000, 3000));
    // -P limits strace to calls on the one path, so that reads of other files do not use up the
    // count. -o keeps the trace out of standard error, and strace exits with the status of the
    // program it ran, so r.err and r.status are those of ZQCHECK.
    const Result r = run({.program = "/usr/bin/strace",
                          .args = {"-qq", "-o", s.path("trace"), "-P", s.path(f.path), "-e", std::string("inject=") + f.inject,
                                   bin("zqcheck")},
                          .dir = s.dir()});
    // Makes sure that the fault took place; without it the checks below would say nothing about
    // how a failed call is handled.
    ASSERT_NE(s.read("trace").find("INJECTED"), std::string::npos) << s.read("trace");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, f.err);
}

// GoogleTest accepts only letters, digits and underscores in these names, which binds the name
// field of the table.
INSTANTIATE_TEST_SUITE_P(Injected, ZqcheckFaults, testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZqcheckErrors, NoMemoryForTheImage) {
    Scratch s;
    s.write("zq.cfg", "");
    write_file(s.path("ZQ.EXE"), "");
    // truncate makes a sparse file of 1 GiB that takes almost no disk space, while prlimit caps
    // the address space at 268435456 bytes, which is 256 MiB, so the whole image cannot be held in
    // memory.
    ASSERT_EQ(truncate(s.path("ZQ.EXE").c_str(), 1LL << 30), 0);
    const Result r = run({.program = "/usr/bin/prlimit", .args = {"--as=268435456", bin("zqcheck")}, .dir = s.dir()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "zqcheck: ZQ.EXE: not enough memory to read it\r\n");
}

// Every kind of finding in one file, and the EXE part and an error line, in Japanese.
const std::string all_kinds_japanese =
    "zq.cfg:1: bom: ファイルの先頭に UTF-8 のバイト順マーク \\xef\\xbb\\xbf があり、ZQSET はこれを指示のコードの一部として"
    "読むので、1 行目は失われます\n"
    "zq.cfg:2: ignored: SA 2: SA に使える値は 0, 1, 9, 14, 25 です\n"
    "zq.cfg:3: altered: KX 12345 は 0x2345 を格納します\n"
    "zq.cfg:4: replaced: SA は 5 行目で設定し直されます\n"
    "zq.cfg:6: order: HL は H の積 を設定しますが、7 行目の HA が設定し直すので、HL の値はそこに効きません\n"
    "zq.cfg:8: encoding: この行は UTF-8 のテキストですが、ZQ は Shift-JIS として読むので文字化けします\n"
    "zq.cfg:9: altered: EH はテキストの一部として制御バイト \\x01 を格納します\n"
    "zq.cfg:10: split: 112 バイト; 80 バイト目からは別の行として読まれます\n"
    "zq.cfg:10: altered: XE は 77 バイトのうち 40 バイトを格納します; \"" + std::string(37, 'x') + "\" は失われます\n"
    "zq.cfg:10: ignored: \"xx\" は指示のコードではありません\n"
    "zq.cfg:32: section: 11 行目の節は満杯です; この行は指示として読まれます\n"
    "zq.cfg:33: marker: XS のテキストがユーザプログラムのマーカーを含みます\n"
    "zq.cfg:33: end: 0x1A バイトの後の内容は読まれません\n"
    "zq.cfg: 33 行、指示 10、ユーザプログラム行 20、指摘 13\n"
    "zq.cfg: このファイルは UTF-8 のようです。Shift-JIS に変換してください: tail -c +4 zq.cfg | "
    "iconv -f UTF-8 -t CP932 > new.cfg\n";

// The offsets 1000 and 3000 are those passed to patched_exe, whose image holds 1 for SA where the
// configuration asks for 14.
const std::string exe_part_japanese =
    "zq.cfg: 1 行、指示 1、ユーザプログラム行 0、指摘 0\n"
    "ZQ.EXE: 属性ブロックはオフセット 1000 にあります\n"
    "ZQ.EXE: ユーザプログラムブロックはオフセット 3000 にあります\n"
    "ZQ.EXE: SA: 1 -> 14\n";

// The language from LANG, the character set from LC_CTYPE: C.UTF-8 is there without a
// Japanese locale.
const std::vector<std::string> japanese_utf8 = {"LANG=ja_JP.UTF-8", "LC_CTYPE=C.UTF-8"};
const std::vector<std::string> japanese_ascii = {"LANG=ja_JP.UTF-8", "LC_CTYPE=C"};

// The report is for people: it follows the locale's character set also when it goes to a
// pipe or a file (zqcheck | less), and is Shift-JIS where the locale is not UTF-8.
TEST(ZqcheckJapanese, RedirectedInTheLocalesCharacterSet) {
    Scratch s;
    s.write("zq.cfg", all_kinds_cfg());
    const Result r = run({.program = bin("zqcheck"), .dir = s.dir(), .env = japanese_utf8});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, texts::crlf(all_kinds_japanese));
    const Result sjis_out = run({.program = bin("zqcheck"), .dir = s.dir(), .env = japanese_ascii});
    EXPECT_EQ(sjis_out.status, 1);
    EXPECT_EQ(sjis_out.out, texts::crlf(sjis(all_kinds_japanese)));
    // Takes env by value and adds LC_CTYPE=C to its own copy, so that these runs can be compared
    // byte for byte with the Shift-JIS report above.
    const auto out_with = [&s](std::vector<std::string> env) {
        env.push_back("LC_CTYPE=C");
        return run({.program = bin("zqcheck"), .dir = s.dir(), .env = env}).out;
    };
    EXPECT_EQ(sjis_out.out, out_with({"LC_MESSAGES=ja_JP"}));
    EXPECT_EQ(sjis_out.out, out_with({"LC_ALL=ja", "LANG=C"}));
    EXPECT_NE(sjis_out.out, out_with({"LC_ALL=C", "LANG=ja_JP.UTF-8"}))
        << "the first of LC_ALL, LC_MESSAGES and LANG that is set decides";
    // No LC_CTYPE is given here, so LANG supplies the character set as well as the language, and
    // the output is compared with the UTF-8 report.
    EXPECT_EQ(r.out, run({.program = bin("zqcheck"), .dir = s.dir(), .env = {"LC_ALL=", "LANG=ja_JP.UTF-8"}}).out)
        << "an empty LC_ALL is skipped";
}

TEST(ZqcheckJapanese, AtAUtf8Terminal) {
    Scratch s;
    s.write("zq.cfg", all_kinds_cfg());
    zqtest::Run at = at_terminal(bin("zqcheck"), s.dir(), {});
    at.env = japanese_utf8;
    const Result r = run(at);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, texts::crlf(all_kinds_japanese));
}

// Checks one report over three routes: redirected in Shift-JIS, redirected in UTF-8 and at a UTF-8
// terminal. The missing configuration file then shows that an error line, with the system's reason
// in it, is translated and converted in the same way.
TEST(ZqcheckJapanese, ExePartAndErrors) {
    Scratch s;
    s.write("zq.cfg", "SA 14\n");
    s.write("ZQ.EXE", patched_exe(8192, 1000, 3000));
    const Result r = run({.program = bin("zqcheck"), .dir = s.dir(), .env = japanese_ascii});
    EXPECT_EQ(r.out, texts::crlf(sjis(exe_part_japanese)));
    EXPECT_EQ(run({.program = bin("zqcheck"), .dir = s.dir(), .env = japanese_utf8}).out,
              texts::crlf(exe_part_japanese));
    zqtest::Run at = at_terminal(bin("zqcheck"), s.dir(), {});
    at.env = japanese_utf8;
    EXPECT_EQ(run(at).out, texts::crlf(exe_part_japanese));
    const Result missing =
        run({.program = bin("zqcheck"), .args = {"NONE.CFG"}, .dir = s.dir(), .env = japanese_ascii});
    EXPECT_EQ(missing.err, texts::crlf(sjis("zqcheck: NONE.CFG: そのようなファイルやディレクトリはありません\n")));
    const Result missing_utf8 =
        run({.program = bin("zqcheck"), .args = {"NONE.CFG"}, .dir = s.dir(), .env = japanese_utf8});
    EXPECT_EQ(missing_utf8.err, texts::crlf("zqcheck: NONE.CFG: そのようなファイルやディレクトリはありません\n"));
}

}  // namespace
