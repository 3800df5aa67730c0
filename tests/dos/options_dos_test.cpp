// On DOS the hosts' --help and --version are ordinary arguments: ZQSET.COM and ZQCODE.COM
// ignore them, ZQCHECK.COM and ZQDUMP.COM take them for file names, and PADMODE.COM for a
// word it does not know, exactly as before they meant anything on a host.
#include <gtest/gtest.h>

#include <map>

#include "tests/cases/texts.hpp"
#include "tests/dos/dosbox.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"

namespace {

using namespace zqtest;

const std::string skip_reason =
    dos::unavailable({"ZQSET.COM", "ZQCODE.COM", "ZQCHECK.COM", "ZQDUMP.COM", "PADMODE.COM", "DCHOOK.COM"});

const std::string exe = make_exe(4096, {{Marker::attr, 100}, {Marker::user, 1000}});

void files(const std::string& dir) {
    write_file(dir + "/ZQ.CFG", "SA 14\r\n");
    write_file(dir + "/ZQ.EXE", exe);
}

const std::map<std::string, dos::Result>& results() {
    static Scratch root;
    static const std::map<std::string, dos::Result> r = dos::run_named(
        {
            {"zqset_help", {"ZQSET.COM", "--help", "n", files}},
            {"zqcode_version", {"ZQCODE.COM", "--version", "A\x1b"}},
            {"zqcheck_help", {"ZQCHECK.COM", "--help", "", files}},
            {"zqdump_version", {"ZQDUMP.COM", "--version", "", files}},
            // DCHOOK records the key service's calls, and PADMODE's standard error in ERR.TXT.
            {"padmode_help", {"DCHOOK.COM", "H --help", ""}},
        },
        root.dir());
    return r;
}

const dos::Result& result(const std::string& name) {
    const dos::Result& d = results().at(name);
    EXPECT_TRUE(d.ran) << "the DOSBox session did not finish " << name << "\n" << d.log;
    return d;
}

TEST(DosOptions, ZqsetAndZqcodeIgnoreThem) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const dos::Result& set = result("zqset_help");
    EXPECT_EQ(set.status, 78);
    EXPECT_EQ(set.out, texts::crlf(texts::zqset_banner));
    EXPECT_TRUE(read_file(set.dir + "/ZQ.EXE") == exe);
    const dos::Result& code = result("zqcode_version");
    EXPECT_EQ(code.status, 0);
    EXPECT_EQ(code.out, texts::crlf(texts::zqcode_banner + "key code is '0x0041'\nkey code is '0x001b'\n"));
}

TEST(DosOptions, ZqcheckAndZqdumpTakeThemForFileNames) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    EXPECT_EQ(result("zqcheck_help").status, 2);
    EXPECT_EQ(result("zqcheck_help").out, "");
    EXPECT_EQ(result("zqdump_version").status, 2);
    EXPECT_EQ(result("zqdump_version").out, "");
}

TEST(DosOptions, PadmodeTakesThemForAWrongWord) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const dos::Result& d = result("padmode_help");
    EXPECT_EQ(d.status, 255);
    EXPECT_EQ(read_file(d.dir + "/ERR.TXT"), "PADMODE [ON|OFF]\r\n");
    EXPECT_EQ(read_file(d.dir + "/CALLS.BIN"), "");
}

}  // namespace
