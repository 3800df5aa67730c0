// The ZQCODE case table on DOS: ZQCODE.COM in DOSBox with the keys as redirected input, and
// the host program on the same keys; output and exit status compared byte for byte.
#include <gtest/gtest.h>

#include <map>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqcode_cases.hpp"
#include "tests/dos/dosbox.hpp"
#include "tests/dos/probe.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

const std::string skip_reason = dos::unavailable({"ZQCODE.COM", "KEYS.COM", "PROBE.COM"});

// The console cases: keys from the keyboard through fn 07h and fn 06h. A console has no end
// of input, so only the cases that end on ESC run there.
std::vector<ZqcodeCase> console_cases() {
    std::vector<ZqcodeCase> v;
    for (const ZqcodeCase& c : zqcode_cases())
        if (!c.codes.empty() && c.codes.back() == 0x001b && dos::keys_command(c.keys)) v.push_back(c);
    return v;
}

// ZQCODE under PROBE.COM, on the keys of the first console case: a Ctrl-C that DOS sees
// while ZQCODE waits for a key or writes is ignored, and BREAK and the console device are as
// they were before.
struct ProbeRun {
    std::string name;
    dos::Probe probe;
    bool console;  // keys typed at the console, or redirected
};

void PrintTo(const ProbeRun& r, std::ostream* os) { *os << r.name; }

const std::vector<ProbeRun> probe_runs = {
    {"ctrl_c_at_key", {dos::ProbeAction::ctrl_c, 0x07, 1}, true},
    {"ctrl_c_while_writing", {dos::ProbeAction::ctrl_c, 0x40, 1}, false},
};

const ZqcodeCase& probe_keys() {
    static const ZqcodeCase c = console_cases().front();
    return c;
}

const std::map<std::string, dos::Result>& dos_results() {
    static Scratch root;
    static const std::map<std::string, dos::Result> results = [] {
        dos::NamedCases runs;
        for (const ZqcodeCase& c : zqcode_cases()) runs.push_back({c.name, {"ZQCODE.COM", "", c.keys}});
        for (const ZqcodeCase& c : console_cases())
            runs.push_back({c.name + "/console",
                            {"ZQCODE.COM", "", "", nullptr, true, *dos::keys_command(c.keys)}});
        dos::Case nul = dos::probe_case({dos::ProbeAction::no_bytes_in}, "ZQCODE.COM");
        nul.input_device = "NUL";
        runs.push_back({"probe/nul", nul});
        for (const ProbeRun& p : probe_runs) {
            dos::Case run = dos::probe_case(p.probe, "ZQCODE.COM");
            if (p.console) {
                run.console_input = true;
                run.before = *dos::keys_command(probe_keys().keys);
            } else {
                run.input = probe_keys().keys;
            }
            runs.push_back({"probe/" + p.name, run});
        }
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

class ZqcodeUnderProbe : public testing::TestWithParam<ProbeRun> {};

TEST_P(ZqcodeUnderProbe, CtrlCIsIgnored) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const ProbeRun& p = GetParam();
    const dos::Result& d = dos_results().at("probe/" + p.name);
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;
    const std::optional<dos::ProbeReport> r = dos::read_probe(d.dir);
    ASSERT_TRUE(r) << "PROBE.COM left no report; status " << d.status;
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.out, texts::crlf(zqcode_output(probe_keys().codes)));
    ASSERT_GE(r->reached, 1u) << "the chosen call was not made";
    EXPECT_EQ(r->ctrl_c, dos::ProbeReport::Break::iret);
    EXPECT_TRUE(r->break_handler_own) << "DOS's own INT 23h handler was still in place";
    EXPECT_EQ(r->break_during, false);
    EXPECT_TRUE(r->break_after);
    EXPECT_TRUE(r->break_vector_back);
    EXPECT_EQ(r->input_info_after & dos::binary_mode, r->input_info_before & dos::binary_mode);
    if (p.console) {
        EXPECT_TRUE(r->input_info_during & dos::binary_mode) << "the console was not in binary mode";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, ZqcodeUnderProbe, testing::ValuesIn(probe_runs),
                         [](const auto& info) { return info.param.name; });

// Standard input from MS-DOS's NUL, which gives no bytes (DOSBox's gives a 00 byte per read,
// so there the probe answers for it): the end of input ends ZQCODE after its banner.
TEST(ZqcodeOnDosNul, EndsAtOnce) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const dos::Result& d = dos_results().at("probe/nul");
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.out, texts::crlf(zqcode_output({})));
}

}  // namespace
