// PADMODE.COM in DOSBox under DCHOOK.COM, a test program that records every INT DCh call.
// Each argument gives the host program's standard error and exit status, and exactly the
// key records in their order; on a machine without the service PADMODE ends with 255.
#include <gtest/gtest.h>

#include <map>

#include "tests/dos/dosbox.hpp"
#include "tests/dos/probe.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

// One call as DCHOOK records it: AX (low, high), CL, the 6-byte record.
std::string call(unsigned key, const std::string& record) {
    return std::string{static_cast<char>(key), 0, 0x0D} + record;
}
const std::string on_calls = call(0x1A, std::string("\x1b\x01\0\0\0\0", 6)) +
                             call(0x15, std::string("\x1b\x02\0\0\0\0", 6)) +
                             call(0x16, std::string("\x1b\x03\0\0\0\0", 6));
const std::string off_calls = call(0x1A, std::string("\x08\0\0\0\0\0", 6)) +
                              call(0x15, std::string(6, '\0')) + call(0x16, std::string(6, '\0'));

struct PadCase {
    std::string name;
    std::string args;  // DOS command tail; split at spaces and tabs for the host
    std::string calls;
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << c.name; }

const std::vector<PadCase> pad_cases = {
    {"on_upper", "ON", on_calls},
    {"on_lower", "on", on_calls},
    {"on_extra_argument", "ON OFF", on_calls},
    {"tab_between_words", "ON\tOFF", on_calls},
    {"off_upper", "OFF", off_calls},
    {"off_lower", "off", off_calls},
    {"off_extra_argument", "off x", off_calls},
    {"no_argument", "", ""},
    {"mixed_case_on", "On", ""},
    {"mixed_case_off", "oFF", ""},
    {"longer_word", "OFFX", ""},
    {"shorter_word", "of", ""},
};

// Without the service: the vector set to 0000:0000 or to a lone IRET by DCHOOK, and
// DOSBox's own, which is 0000:0000 as well. A usage error comes first and needs no service.
enum class Says {
    usage,    // the first usage text
    missing,  // the one line that names the missing service
    unseen,   // run without DCHOOK: standard error is the console
};

struct BareCase {
    std::string name;
    dos::Case run;
    int status;
    Says says;
};

void PrintTo(const BareCase& c, std::ostream* os) { *os << c.name; }

const std::string usage = "usage : PADMODE [ON|OFF]\r\n";

const std::vector<BareCase> bare_cases = {
    {"zero_vector_on", {"DCHOOK.COM", "Z ON", ""}, 255, Says::missing},
    {"zero_vector_off", {"DCHOOK.COM", "Z OFF", ""}, 255, Says::missing},
    {"zero_vector_usage", {"DCHOOK.COM", "Z", ""}, 255, Says::usage},
    {"iret_vector_on", {"DCHOOK.COM", "I ON", ""}, 255, Says::missing},
    {"no_service_direct", {"PADMODE.COM", "ON", ""}, 255, Says::unseen},
};

const std::string skip_reason = dos::unavailable({"PADMODE.COM", "DCHOOK.COM", "PROBE.COM"});

// PADMODE under PROBE.COM (which runs DCHOOK, which runs PADMODE): BREAK is off while it
// runs, at its first IOCTL call (DCHOOK makes none), and as it was afterwards.
const dos::Probe break_probe{dos::ProbeAction::none, 0x44, 1};

const std::map<std::string, dos::Result>& dos_results() {
    static Scratch root;
    static const std::map<std::string, dos::Result> results = [] {
        dos::NamedCases runs;
        for (const PadCase& c : pad_cases)
            runs.push_back({c.name, {"DCHOOK.COM", "H" + (c.args.empty() ? "" : " " + c.args), ""}});
        for (const BareCase& c : bare_cases) runs.push_back({c.name, c.run});
        runs.push_back({"probe", dos::probe_case(break_probe, "DCHOOK.COM", "H ON")});
        return dos::run_named(runs, root.dir());
    }();
    return results;
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> v;
    size_t from = 0;
    while (from < s.size()) {
        size_t to = s.find_first_of(" \t", from);
        if (to == std::string::npos) to = s.size();
        if (to > from) v.push_back(s.substr(from, to - from));
        from = to + 1;
    }
    return v;
}

class PadmodeOnDos : public testing::TestWithParam<PadCase> {};

TEST_P(PadmodeOnDos, RecordsAndTextsAsOnHost) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const PadCase& c = GetParam();
    const dos::Result& d = dos_results().at(c.name);
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;

    Scratch s;
    const Result h = zqtest::run({.program = bin("padmode"), .args = words(c.args),
                                  .env = {"LC_ALL=C", "PADMODE_KEYTAB=" + s.path("keytab")}});
    ASSERT_FALSE(h.timed_out);

    EXPECT_NE(d.status, 250) << "DCHOOK could not run PADMODE.COM";
    EXPECT_EQ(d.status, h.status);
    EXPECT_EQ(read_file(d.dir + "/ERR.TXT"), h.err);
    EXPECT_EQ(d.out, "");
    EXPECT_EQ(read_file(d.dir + "/CALLS.BIN"), c.calls);
    if (c.calls.empty()) {
        EXPECT_EQ(h.status, 255);
    }
}

INSTANTIATE_TEST_SUITE_P(Args, PadmodeOnDos, testing::ValuesIn(pad_cases),
                         [](const auto& info) { return info.param.name; });

class PadmodeWithoutService : public testing::TestWithParam<BareCase> {};

TEST_P(PadmodeWithoutService, EndsWith255AndCallsNothing) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const BareCase& c = GetParam();
    const dos::Result& d = dos_results().at(c.name);
    ASSERT_TRUE(d.ran) << "PADMODE.COM hung: it must not call INT DCh at 0000:0000\n" << d.log;
    EXPECT_EQ(d.status, c.status);
    EXPECT_EQ(d.out, "");
    if (c.says == Says::unseen) return;
    EXPECT_EQ(read_file(d.dir + "/CALLS.BIN"), "");
    const std::string err = read_file(d.dir + "/ERR.TXT");
    if (c.says == Says::usage) {
        EXPECT_EQ(err, usage);
        return;
    }
    // One line that names the missing service.
    EXPECT_NE(err.find("key assignment service"), std::string::npos) << err;
    EXPECT_NE(err.find("missing"), std::string::npos) << err;
    EXPECT_EQ(err.find("\r\n"), err.size() - 2) << err;
}

INSTANTIATE_TEST_SUITE_P(Cases, PadmodeWithoutService, testing::ValuesIn(bare_cases),
                         [](const auto& info) { return info.param.name; });

TEST(PadmodeUnderProbe, BreakOffForTheRunAndPutBack) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const dos::Result& d = dos_results().at("probe");
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;
    const std::optional<dos::ProbeReport> r = dos::read_probe(d.dir);
    ASSERT_TRUE(r) << "PROBE.COM left no report; status " << d.status;
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(read_file(d.dir + "/CALLS.BIN"), on_calls);
    ASSERT_GE(r->reached, 1u);
    EXPECT_EQ(r->break_during, false);
    EXPECT_TRUE(r->break_after);
    EXPECT_TRUE(r->break_vector_back);
    EXPECT_TRUE(r->critical_vector_back);
}

}  // namespace
