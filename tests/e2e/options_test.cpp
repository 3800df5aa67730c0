// --help and --version, as a user of any host types them: as the only argument each of the
// five programs writes its help or its version to standard output and ends with 0, whatever
// waits on standard input or in the directory, which it leaves as it was; the help is for
// people and follows the locale; with any other argument beside them, the words keep their
// old meaning.
#include <gtest/gtest.h>

#include <map>

#include "po/texts_utf8.hpp"
#include "tests/cases/texts.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

const std::vector<std::string> programs = {"zqset", "zqcheck", "zqdump", "zqcode", "padmode"};

// The program's help as the catalogs write it (UTF-8): its own text, then the options.
std::string help_text(const std::string& program, bool japanese) {
    static const std::map<std::string, const ::texts::Message*> own = {
        {"zqset", &::texts::utf8::cli::messages[static_cast<int>(::texts::cli::Msg::help_zqset)]},
        {"zqcheck", &::texts::utf8::cli::messages[static_cast<int>(::texts::cli::Msg::help_zqcheck)]},
        {"zqdump", &::texts::utf8::cli::messages[static_cast<int>(::texts::cli::Msg::help_zqdump)]},
        {"zqcode", &::texts::utf8::cli::messages[static_cast<int>(::texts::cli::Msg::help_zqcode)]},
        {"padmode", &::texts::utf8::cli::messages[static_cast<int>(::texts::cli::Msg::help_padmode)]},
    };
    const ::texts::Message& options = ::texts::utf8::cli::messages[static_cast<int>(::texts::cli::Msg::options)];
    const ::texts::Message& m = *own.at(program);
    return japanese ? std::string(m.ja) + options.ja : std::string(m.en) + options.en;
}

// A directory in which each program, run without the option, would read and write: zq.cfg,
// ZQ.EXE, and the key table that PADMODE would make.
struct Workplace {
    Scratch s;
    Workplace() {
        s.write("zq.cfg", "SA 14\r\n");
        s.write("ZQ.EXE", make_exe(4096, {{Marker::attr, 100}, {Marker::user, 1000}}));
    }
    std::vector<std::string> env(std::vector<std::string> more) const {
        more.push_back("PADMODE_KEYTAB=" + s.path("keytab"));
        return more;
    }
};

class Option : public testing::TestWithParam<std::string> {};

TEST_P(Option, VersionAloneIsTheProjectsAndTouchesNothing) {
    Workplace w;
    const auto before = files_in(w.s.dir());
    // Keys that would answer ZQSET's question, end ZQCODE, and so on, are never read.
    const Result r = run({.program = bin(GetParam()), .args = {"--version"}, .dir = w.s.dir(), .input = "y\x1b",
                          .env = w.env({"LC_ALL=C"})});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, GetParam() + " (zqtools) " ZQ_VERSION "\r\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files_in(w.s.dir()), before);
}

TEST_P(Option, HelpAloneIsTheProgramsAndTouchesNothing) {
    Workplace w;
    const auto before = files_in(w.s.dir());
    const Result r = run({.program = bin(GetParam()), .args = {"--help"}, .dir = w.s.dir(), .input = "y\x1b",
                          .env = w.env({"LC_ALL=C"})});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, zqtest::texts::crlf(help_text(GetParam(), false)));
    EXPECT_EQ(r.out.find("Usage: " + GetParam()), 0u);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(files_in(w.s.dir()), before);
}

// The help is for people: in Japanese for a Japanese user, shown in the locale's character
// set also when it is redirected.
TEST_P(Option, HelpInTheUsersLanguageAndCharacterSet) {
    Workplace w;
    const Result utf8 = run({.program = bin(GetParam()), .args = {"--help"}, .dir = w.s.dir(),
                             .env = w.env({"LANG=ja_JP.UTF-8", "LC_CTYPE=C.UTF-8"})});
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(utf8.out, zqtest::texts::crlf(help_text(GetParam(), true)));
    const Result sjis = run({.program = bin(GetParam()), .args = {"--help"}, .dir = w.s.dir(),
                             .env = w.env({"LANG=ja_JP.UTF-8", "LC_CTYPE=ja_JP.SJIS"})});
    EXPECT_EQ(sjis.out, zqtest::texts::crlf(zqtest::texts::sjis(help_text(GetParam(), true))));
}

#if !defined(_WIN32)
// At a terminal: the help, and the terminal as it was; no key is waited for. (A Windows
// console is the console tests'.)
TEST_P(Option, AtATerminalNoKeyIsRead) {
    Workplace w;
    zqtest::Run at = at_terminal(bin(GetParam()), w.s.dir(), {});
    at.args = {"--help"};
    at.env = w.env({"LC_ALL=C"});
    const Result r = run(at);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.timed_out);
    EXPECT_TRUE(r.terminal_restored);
    EXPECT_EQ(r.out, zqtest::texts::crlf(help_text(GetParam(), false)));
}
#endif

INSTANTIATE_TEST_SUITE_P(Programs, Option, testing::ValuesIn(programs),
                         [](const auto& info) { return info.param; });

// Beside another argument, or written otherwise, the words keep the meaning they had.
struct Kept {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    int status;
    std::string err;
};

const std::vector<Kept> kept = {
    {"zqcheck_reads_a_file_so_named", "zqcheck", {"--help", "ZQ.EXE"}, 2, "--help: "},
    {"zqcheck_short_h", "zqcheck", {"-h"}, 2, "-h: "},
    {"zqdump_two_arguments", "zqdump", {"--version", "ZQ.EXE"}, 255, "usage: ZQDUMP"},
    {"padmode_not_a_word", "padmode", {"--help", "ON"}, 255, "PADMODE [ON|OFF]"},
    {"padmode_upper_case", "padmode", {"--HELP"}, 255, "PADMODE [ON|OFF]"},
};
void PrintTo(const Kept& k, std::ostream* os) { *os << k.name; }

class OtherArguments : public testing::TestWithParam<Kept> {};

TEST_P(OtherArguments, KeepTheirMeaning) {
    const Kept& k = GetParam();
    Workplace w;
    const Result r = run({.program = bin(k.program), .args = k.args, .dir = w.s.dir(), .env = w.env({"LC_ALL=C"})});
    EXPECT_EQ(r.status, k.status);
    EXPECT_NE(r.err.find(k.err), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("(zqtools)"), std::string::npos);
    EXPECT_EQ(r.out.find("Usage:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, OtherArguments, testing::ValuesIn(kept),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
