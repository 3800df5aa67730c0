// The ZQCODE case table on DOS: ZQCODE.COM in DOSBox with the keys as redirected input, and
// the host program on the same keys; output and exit status compared byte for byte.
#include <gtest/gtest.h>

#include <map>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqcode_cases.hpp"
#include "tests/dos/dosbox.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

const std::string skip_reason = dos::unavailable({"ZQCODE.COM", "KEYS.COM"});

// The console cases: keys from the keyboard through fn 07h and fn 06h. A console has no end
// of input, so only the cases that end on ESC run there.
std::vector<ZqcodeCase> console_cases() {
    std::vector<ZqcodeCase> v;
    for (const ZqcodeCase& c : zqcode_cases())
        if (!c.codes.empty() && c.codes.back() == 0x001b && dos::keys_command(c.keys)) v.push_back(c);
    return v;
}

const std::map<std::string, dos::Result>& dos_results() {
    static Scratch root;
    static const std::map<std::string, dos::Result> results = [] {
        dos::NamedCases runs;
        for (const ZqcodeCase& c : zqcode_cases()) runs.push_back({c.name, {"ZQCODE.COM", "", c.keys}});
        for (const ZqcodeCase& c : console_cases())
            runs.push_back({c.name + "/console",
                            {"ZQCODE.COM", "", "", nullptr, true, *dos::keys_command(c.keys)}});
        return dos::run_named(runs, root.dir());
    }();
    return results;
}

class ZqcodeOnDos : public testing::TestWithParam<ZqcodeCase> {};

TEST_P(ZqcodeOnDos, SameAsHost) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const ZqcodeCase& c = GetParam();
    const dos::Result& d = dos_results().at(c.name);
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;

    Scratch s;
    const Result h = zqtest::run({.program = bin("zqcode"), .dir = s.dir(), .input = c.keys});
    ASSERT_FALSE(h.timed_out);

    EXPECT_EQ(d.status, h.status);
    EXPECT_TRUE(d.out == h.out) << first_difference(d.out, h.out);
    EXPECT_EQ(d.out, texts::crlf(zqcode_output(c.codes)));
}

INSTANTIATE_TEST_SUITE_P(Table, ZqcodeOnDos, testing::ValuesIn(zqcode_cases()),
                         [](const auto& info) { return info.param.name; });

class ZqcodeOnDosConsole : public testing::TestWithParam<ZqcodeCase> {};

TEST_P(ZqcodeOnDosConsole, SameAsFromAFile) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const ZqcodeCase& c = GetParam();
    const dos::Result& d = dos_results().at(c.name + "/console");
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;
    const dos::Result& from_file = dos_results().at(c.name);
    EXPECT_EQ(d.status, from_file.status);
    EXPECT_EQ(d.out, texts::crlf(zqcode_output(c.codes)));
}

INSTANTIATE_TEST_SUITE_P(Table, ZqcodeOnDosConsole, testing::ValuesIn(console_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
