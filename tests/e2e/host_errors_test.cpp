// ZQCHECK's and ZQDUMP's failures as host users know them: one line "zqcheck: NAME: reason"
// on standard error, the reason the system's words, or in Japanese the catalog's for the
// common reasons; and a default name that two files match regardless of letter case,
// which counts as none, said as such.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "po/texts_utf8.hpp"
#include "tests/cases/texts.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;
using Reason = ::texts::messages::Msg;

std::string japanese_text(Reason r) { return ::texts::utf8::messages::messages[static_cast<int>(r)].ja; }

const std::vector<std::string> english = {"LC_ALL=C"};
const std::vector<std::string> japanese = {"LANG=ja_JP.UTF-8", "LC_CTYPE=C.UTF-8"};

// An error of the system at the open of ZQ.EXE, and whether the catalog words it.
struct Cause {
    int error;
    const char* name;
    bool worded;  // else the system's words stand in Japanese too
    Reason reason;
};
void PrintTo(const Cause& c, std::ostream* os) { *os << c.name; }

const Cause causes[] = {
    {ENOENT, "ENOENT", true, Reason::missing},
    {EACCES, "EACCES", true, Reason::denied},
    {EPERM, "EPERM", true, Reason::not_permitted},
    {EISDIR, "EISDIR", true, Reason::is_directory},
    {ENOTDIR, "ENOTDIR", true, Reason::not_directory},
    {ENOSPC, "ENOSPC", true, Reason::no_space},
    {EDQUOT, "EDQUOT", true, Reason::quota},
    {EROFS, "EROFS", true, Reason::read_only},
    {EIO, "EIO", true, Reason::io_error},
    {EFBIG, "EFBIG", true, Reason::too_large},
    {ENOMEM, "ENOMEM", true, Reason::no_memory},
    {ENAMETOOLONG, "ENAMETOOLONG", true, Reason::name_too_long},
    {ELOOP, "ELOOP", true, Reason::loop},
    {EMFILE, "EMFILE", true, Reason::too_many_open},
    {EBUSY, "EBUSY", true, Reason::busy},
    {EXDEV, "EXDEV", false, Reason::missing},
    {ETXTBSY, "ETXTBSY", false, Reason::missing},
};

class SystemError : public testing::TestWithParam<Cause> {};

// The open fails as strace makes it: the line ends in the reason, never in a number.
TEST_P(SystemError, OneLineWithTheReasonInWords) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    const Cause& c = GetParam();
    Scratch s;
    s.write("zq.cfg", "SA 14\r\n");
    s.write("ZQ.EXE", make_exe(4096, {{Marker::attr, 100}, {Marker::user, 1000}}));
    // ZQCHECK is given the EXE's name: a default name that is missing is no failure.
    for (const auto& [program, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"zqcheck", {"zq.cfg", "ZQ.EXE"}}, {"zqdump", {}}}) {
        for (const bool in_japanese : {false, true}) {
            std::vector<std::string> traced = {"-f", "-qq", "-o", s.path("trace"), "-P", "ZQ.EXE", "-e",
                                               std::string("inject=openat:error=") + c.name, bin(program)};
            traced.insert(traced.end(), args.begin(), args.end());
            const Result r = run({.program = "/usr/bin/strace",
                                  .args = traced,
                                  .dir = s.dir(),
                                  .env = in_japanese ? japanese : english,
                                  .timeout_ms = 30000});
            const std::string reason = in_japanese && c.worded ? japanese_text(c.reason) : strerror(c.error);
            EXPECT_EQ(r.status, 2) << program;
            EXPECT_EQ(without_strace_notes(r.err), program + ": ZQ.EXE: " + reason + "\r\n") << program;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Injected, SystemError, testing::ValuesIn(causes),
                         [](const auto& info) { return std::string(info.param.name); });

// What the opens refuse has its own reason: a FIFO is not a regular file.
TEST(HostErrors, NotARegularFile) {
    Scratch s;
    ASSERT_EQ(mkfifo(s.path("ZQ.EXE").c_str(), 0644), 0);
    s.write("zq.cfg", "");
    const Result dump = run({.program = bin("zqdump"), .dir = s.dir(), .env = english});
    EXPECT_EQ(dump.status, 2);
    EXPECT_EQ(dump.err, "zqdump: ZQ.EXE: Not a regular file\r\n");
    const Result check = run({.program = bin("zqcheck"), .dir = s.dir(), .env = japanese});
    EXPECT_EQ(check.status, 2);
    EXPECT_EQ(check.err, "zqcheck: ZQ.EXE: " + japanese_text(Reason::not_regular) + "\r\n");
}

// Messages are for people: in Shift-JIS only where the locale's character set is not
// UTF-8, wherever standard error goes.
TEST(HostErrors, InTheLocalesCharacterSet) {
    Scratch s;
    const Result utf8 = run({.program = bin("zqdump"), .dir = s.dir(), .env = japanese});
    EXPECT_EQ(utf8.err, "zqdump: ZQ.EXE: " + japanese_text(Reason::missing) + "\r\n");
    const Result sjis = run({.program = bin("zqdump"), .dir = s.dir(), .env = {"LANG=ja_JP.UTF-8", "LC_CTYPE=C"}});
    EXPECT_EQ(sjis.err, zqtest::texts::sjis("zqdump: ZQ.EXE: " + japanese_text(Reason::missing) + "\r\n"));
}

// Two or more entries that differ from a default name only in letter case count as none;
// the line names them, in byte order.
TEST(CaseVariants, OfTheDefaultConfiguration) {
    Scratch s;
    s.write("ZQ.CFG", "SA 14\r\n");
    s.write("Zq.Cfg", "SA 2\r\n");
    const Result r = run({.program = bin("zqcheck"), .dir = s.dir(), .env = english});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zqcheck: zq.cfg: two files differ only in letter case: ZQ.CFG, Zq.Cfg\r\n");
    const Result ja = run({.program = bin("zqcheck"), .dir = s.dir(), .env = japanese});
    EXPECT_EQ(ja.err, "zqcheck: zq.cfg: 名前が大文字と小文字だけ違うファイルが二つあります: ZQ.CFG, Zq.Cfg\r\n");
}

// ZQCHECK reports the configuration, then says why there is no second part.
TEST(CaseVariants, OfTheDefaultExeInZqcheck) {
    Scratch s;
    s.write("zq.cfg", "SA 14\r\n");
    const std::string exe = make_exe(4096, {{Marker::attr, 100}, {Marker::user, 1000}});
    s.write("zq.EXE", exe);
    s.write("ZQ.exe", exe);
    const Result r = run({.program = bin("zqcheck"), .dir = s.dir(), .env = english});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "zq.cfg: 1 line, 1 directive, 0 user program lines, 0 findings\r\n");
    EXPECT_EQ(r.err, "zqcheck: ZQ.EXE: two files differ only in letter case: ZQ.exe, zq.EXE\r\n");
    // A single entry of another case is ZQ.EXE.
    ASSERT_EQ(unlink(s.path("ZQ.exe").c_str()), 0);
    const Result one = run({.program = bin("zqcheck"), .dir = s.dir(), .env = english});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.err, "");
    EXPECT_NE(one.out.find("zq.EXE: the attribute block is at offset 100\r\n"), std::string::npos) << one.out;
}

TEST(CaseVariants, ManyOfTheDefaultExeInZqdump) {
    Scratch s;
    for (const char* name : {"zq.exe", "ZQ.exe", "Zq.Exe"}) s.write(name, "");
    const Result r = run({.program = bin("zqdump"), .dir = s.dir(), .env = english});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "zqdump: ZQ.EXE: 3 files differ only in letter case: ZQ.exe, Zq.Exe, zq.exe\r\n");
}

}  // namespace
