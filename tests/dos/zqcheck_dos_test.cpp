// The ZQCHECK case table on DOS: ZQCHECK.COM in DOSBox and the host program on each case,
// output and exit status compared byte for byte; Japanese through the country code.
#include <gtest/gtest.h>

#include <map>

#include "tests/cases/zqcheck_cases.hpp"
#include "tests/dos/dosbox.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

// Each test looks at this before it asks for results, so no DOSBox session is started when a
// program is missing.
const std::string skip_reason = dos::unavailable({"ZQCHECK.COM", "COUNTRY.COM"});

// Both the table's test parameters and the DOS runs come from this list, so each parameter's name
// has a result to look up.
std::vector<CheckCase> dos_cases() {
    std::vector<CheckCase> v;
    for (const CheckCase& c : zqcheck_cases())
        if (c.on_dos) v.push_back(c);
    return v;
}

// Joined by single spaces without quoting, so an argument must not contain a space itself: DOS
// passes on one command tail, not a list.
std::string tail(const std::vector<std::string>& args) {
    std::string t;
    for (const std::string& a : args) t += (t.empty() ? "" : " ") + a;
    return t;
}

// DOS alone runs out of memory for the image: 700,000 bytes are more than 640 KiB hold.
const CheckCase too_big = {.name = "dos_image_larger_than_memory", .cfg = "", .findings = {}, .status = 2,
                           .exe = make_exe(700000, {{Marker::attr, 10}, {Marker::user, 699000}})};

// Japanese: the country code 81, which DOSBox gives only through COUNTRY.COM.
const CheckCase japanese = {.name = "japanese", .cfg = all_kinds_cfg(), .findings = {}};
const CheckCase japanese_exe = {.name = "japanese_exe", .cfg = "SA 14\n", .findings = {}, .status = 0,
                                .exe = patched_exe(8192, 1000, 3000)};

// The setup captures the case by value, since it runs only in run_named, after the temporary
// vector that dos_results loops over is gone.
dos::Case dos_case(const CheckCase& c) {
    return {"ZQCHECK.COM", tail(c.args), "", [c](const std::string& dir) { make_check_files(c, dir); }};
}

// COUNTRY.COM becomes the program run and ZQCHECK.COM moves into its tail, named from the root
// because the case runs in a folder of its own. Without arguments the tail is just \ZQCHECK.COM,
// with no trailing space.
dos::Case in_japanese(const CheckCase& c) {
    dos::Case d = dos_case(c);
    d.program = "COUNTRY.COM";
    d.args = "\\ZQCHECK.COM" + (d.args.empty() ? "" : " " + d.args);
    return d;
}

// The first call runs all the cases in one batch and later calls reuse the map, so even a single
// filtered test pays for the whole batch. The static root keeps the folders for tests that read
// files back. Names are the map's keys and must differ.
const std::map<std::string, dos::Result>& dos_results() {
    static Scratch root;
    static const std::map<std::string, dos::Result> results = [] {
        dos::NamedCases runs;
        for (const CheckCase& c : dos_cases()) runs.push_back({c.name, dos_case(c)});
        runs.push_back({too_big.name, dos_case(too_big)});
        for (const CheckCase* c : {&japanese, &japanese_exe}) runs.push_back({c->name, in_japanese(*c)});
        return dos::run_named(runs, root.dir());
    }();
    return results;
}

// Builds the same files as the DOS case in a fresh folder, so neither run sees what the other
// left. The default locale gives the English messages.
Result on_host(const CheckCase& c, const std::vector<std::string>& env = {"LC_ALL=C"}) {
    Scratch s;
    make_check_files(c, s.dir());
    return run({.program = bin("zqcheck"), .args = c.args, .dir = s.dir(), .env = env});
}

// A case may have no configuration or no executable; a file it does not have is not compared.
void expect_files_kept(const CheckCase& c, const std::string& dir) {
    if (c.cfg) {
        EXPECT_TRUE(read_file(dir + "/zq.cfg") == *c.cfg) << "zq.cfg is only read";
    }
    if (c.exe) {
        EXPECT_TRUE(read_file(dir + "/ZQ.EXE") == *c.exe) << "ZQ.EXE is only read";
    }
}

class ZqcheckOnDos : public testing::TestWithParam<CheckCase> {};

TEST_P(ZqcheckOnDos, SameAsHost) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const CheckCase& c = GetParam();
    const dos::Result& d = dos_results().at(c.name);
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;
    const Result h = on_host(c);
    ASSERT_FALSE(h.timed_out);
    // Checked against the table as well as the host, so a wrong status that both programs share
    // still fails.
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.status, h.status);
    EXPECT_TRUE(d.out == h.out) << first_difference(d.out, h.out) << "\n" << d.out;
    expect_files_kept(c, d.dir);
}

// The case name becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ZqcheckOnDos, testing::ValuesIn(dos_cases()),
                         [](const auto& info) { return info.param.name; });

// Compared with fixed values, not with a host run, as the shortage of memory exists only on DOS.
// The empty configuration gives no findings, so status 2 comes from the image, and the summary
// line must still appear.
TEST(ZqcheckDosOnly, ImageLargerThanMemory) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const dos::Result& d = dos_results().at(too_big.name);
    ASSERT_TRUE(d.ran) << d.log;
    EXPECT_EQ(d.status, 2);
    EXPECT_EQ(d.out, "zq.cfg: 0 lines, 0 directives, 0 user program lines, 0 findings\r\n");
}

TEST(ZqcheckDosJapanese, SameAsHostInShiftJis) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    for (const CheckCase* c : {&japanese, &japanese_exe}) {
        const dos::Result& d = dos_results().at(c->name);
        ASSERT_TRUE(d.ran) << d.log;
        // A host whose locale's character set is not UTF-8 keeps the Shift-JIS bytes.
        const Result h = on_host(*c, {"LANG=ja_JP.UTF-8", "LC_CTYPE=C"});
        const Result english = on_host(*c);
        EXPECT_EQ(d.status, h.status);
        EXPECT_TRUE(d.out == h.out) << first_difference(d.out, h.out);
        // Without this, the comparison above would also pass if both programs fell back to
        // English.
        EXPECT_NE(d.out, english.out) << "the messages are Japanese";
    }
}

}  // namespace
