// --help and --version on Windows as on the other hosts: as the only argument each of the
// five programs writes its help or its version to standard output and ends with 0, whatever
// waits on standard input or in the folder, which it leaves as it was; the help is for
// people, in their language and character set also when redirected.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "po/texts_utf8.hpp"
#include "tests/cases/texts.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

const std::vector<std::string> programs = {"zqset", "zqcheck", "zqdump", "zqcode", "padmode"};

std::string help_text(const std::string& program, bool japanese) {
    using ::texts::cli::Msg;
    static const std::map<std::string, Msg> own = {{"zqset", Msg::help_zqset},   {"zqcheck", Msg::help_zqcheck},
                                                   {"zqdump", Msg::help_zqdump}, {"zqcode", Msg::help_zqcode},
                                                   {"padmode", Msg::help_padmode}};
    const ::texts::Message& m = ::texts::utf8::cli::messages[static_cast<int>(own.at(program))];
    const ::texts::Message& options = ::texts::utf8::cli::messages[static_cast<int>(Msg::options)];
    return japanese ? std::string(m.ja) + options.ja : std::string(m.en) + options.en;
}

std::map<std::string, std::string> files_in(const std::string& dir) {
    std::map<std::string, std::string> m;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        m[e.path().filename().string()] = read_file(e.path().string());
    return m;
}

// A folder in which each program, run without the option, would read and write.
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

TEST_P(Option, VersionAndHelpAloneTouchNothing) {
    Workplace w;
    const auto before = files_in(w.s.dir());
    const Result version = run({.program = bin(GetParam()), .args = {"--version"}, .dir = w.s.dir(), .input = "y\x1b",
                                .env = w.env({"LC_ALL=C"})});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, GetParam() + " (zqtools) " ZQ_VERSION "\r\n");
    EXPECT_EQ(version.err, "");
    const Result help = run({.program = bin(GetParam()), .args = {"--help"}, .dir = w.s.dir(), .input = "y\x1b",
                             .env = w.env({"LC_ALL=C"})});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, zqtest::texts::crlf(help_text(GetParam(), false)));
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(files_in(w.s.dir()), before);
}

TEST_P(Option, HelpInTheUsersLanguageAndCharacterSet) {
    Workplace w;
    const Result utf8 = run({.program = bin(GetParam()), .args = {"--help"}, .dir = w.s.dir(),
                             .env = w.env({"LANG=ja_JP.UTF-8"})});
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(utf8.out, zqtest::texts::crlf(help_text(GetParam(), true)));
    const Result sjis = run({.program = bin(GetParam()), .args = {"--help"}, .dir = w.s.dir(),
                             .env = w.env({"LANG=ja_JP.UTF-8", "LC_CTYPE=ja_JP.SJIS"})});
    EXPECT_EQ(sjis.out, zqtest::texts::crlf(zqtest::texts::sjis(help_text(GetParam(), true))));
}

INSTANTIATE_TEST_SUITE_P(Programs, Option, testing::ValuesIn(programs), [](const auto& info) { return info.param; });

// Beside another argument the words keep the meaning they had.
TEST(OtherArguments, KeepTheirMeaning) {
    Workplace w;
    const Result check = run({.program = bin("zqcheck"), .args = {"--help", "ZQ.EXE"}, .dir = w.s.dir()});
    EXPECT_EQ(check.status, 2);
    EXPECT_EQ(check.err.rfind("zqcheck: --help: ", 0), 0u) << check.err;
    const Result pad = run({.program = bin("padmode"), .args = {"--help", "ON"}, .dir = w.s.dir(), .env = w.env({})});
    EXPECT_EQ(pad.status, 255);
    EXPECT_EQ(pad.err, "PADMODE [ON|OFF]\r\n");
}

}  // namespace
