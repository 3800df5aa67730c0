// ZQDUMP on DOS: ZQDUMP.COM in DOSBox and the host program on the same files, output and
// exit status compared byte for byte; then ZQSET.COM with what ZQDUMP.COM wrote turns the
// original file into the one that ZQDUMP read.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/cases/zqdump_cases.hpp"
#include "tests/dos/dosbox.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

const std::string skip_reason = dos::unavailable({"ZQDUMP.COM", "ZQSET.COM"});

struct DosCase {
    std::string name;
    std::optional<std::string> file;   // what ZQDUMP reads; none: no such file
    std::optional<ExeSpec> original;   // a round trip: the file before ZQSET patched it
    std::string file_name = "ZQ.EXE";
    std::string args = "";
    bool only_dos_fails = false;  // DOS has no memory for it; the host reads it
};

void PrintTo(const DosCase& c, std::ostream* os) { *os << c.name; }

// A subset that fits a few DOSBox sessions: ZQSET's patch cases, part of the corpus (files
// past 64 KiB among them), blocks that no zq.cfg gives, and the failures.
std::vector<DosCase> make_cases() {
    std::vector<DosCase> v;
    std::vector<RoundTrip> trips = table_round_trips();
    for (RoundTrip& t : zqdump_corpus(100)) trips.push_back(std::move(t));
    for (RoundTrip& t : trips) {
        t.exe.name = "ZQ.EXE";  // DOS shows the name as given, a host as found
        v.push_back({t.name, zqset_patched(t.cfg, t.exe, t.keys), t.exe});
    }
    v.push_back({"named_exe", zqset_patched("UP\nx\n", unmakeable_exe()), unmakeable_exe(), "E1.EXE", "E1.EXE"});
    const std::optional<std::string> plain = zqset_patched(unmakeable_cfg, unmakeable_exe());
    for (size_t i = 0; i < unmakeable_cases().size(); i += 4) {
        const Unmakeable& u = unmakeable_cases()[i];
        v.push_back({u.name, with_edits(*plain, unmakeable_exe(), u), std::nullopt});
    }
    v.push_back({"missing_exe", std::nullopt, std::nullopt});
    v.push_back({"no_markers", make_exe(5000, {}), std::nullopt});
    // More than DOS memory holds: the image cannot be allocated.
    v.push_back({"larger_than_memory", make_exe(700000, {{Marker::attr, 10}, {Marker::user, 699000}}), std::nullopt,
                 "ZQ.EXE", "", true});
    return v;
}

const std::vector<DosCase>& dos_cases() {
    static const std::vector<DosCase> cases = make_cases();
    return cases;
}

// ZQDUMP.COM on every case, then ZQSET.COM on the round trips with what it wrote.
struct Rounds {
    std::map<std::string, dos::Result> dumped, patched;
};

const Rounds& rounds() {
    static Scratch root;
    static const Rounds r = [] {
        Rounds r;
        dos::NamedCases dumps;
        for (const DosCase& c : dos_cases())
            dumps.push_back({c.name, {"ZQDUMP.COM", c.args, "", [c](const std::string& dir) {
                                          if (c.file) write_file(dir + "/" + c.file_name, *c.file);
                                      }}});
        std::filesystem::create_directories(root.path("dump"));
        r.dumped = dos::run_named(dumps, root.path("dump"));
        dos::NamedCases patches;
        for (const DosCase& c : dos_cases()) {
            const dos::Result& d = r.dumped.at(c.name);
            if (!c.original || !d.ran || d.status != 0) continue;
            const std::string cfg = d.out, exe = case_exe(*c.original);
            patches.push_back({c.name, {"ZQSET.COM", "", "y", [cfg, exe](const std::string& dir) {
                                            write_file(dir + "/zq.cfg", cfg);
                                            write_file(dir + "/ZQ.EXE", exe);
                                        }}});
        }
        std::filesystem::create_directories(root.path("set"));
        r.patched = dos::run_named(patches, root.path("set"));
        return r;
    }();
    return r;
}

class ZqdumpOnDos : public testing::TestWithParam<DosCase> {};

TEST_P(ZqdumpOnDos, SameAsHostAndRoundTrip) {
    if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
    const DosCase& c = GetParam();
    const dos::Result& d = rounds().dumped.at(c.name);
    ASSERT_TRUE(d.ran) << "the DOSBox session did not finish this case (hang or timeout)\n" << d.log;
    if (c.only_dos_fails) {
        EXPECT_EQ(d.status, 2);
        EXPECT_EQ(d.out, "");
        return;
    }
    ASSERT_TRUE(c.file || !c.original) << "zqset did not patch the case's file";

    Scratch s;
    if (c.file) s.write(c.file_name, *c.file);
    zqtest::Run host{.program = bin("zqdump"), .dir = s.dir()};
    if (!c.args.empty()) host.args = {c.args};
    const Result h = zqtest::run(host);
    ASSERT_FALSE(h.timed_out);
    EXPECT_EQ(d.status, h.status);
    EXPECT_TRUE(d.out == h.out) << first_difference(d.out, h.out);
    if (c.file) {
        EXPECT_TRUE(read_file(d.dir + "/" + c.file_name) == *c.file) << "the EXE is only read";
    }
    if (!c.original) return;
    EXPECT_EQ(d.status, 0) << d.out;
    const dos::Result& p = rounds().patched.at(c.name);
    ASSERT_TRUE(p.ran) << p.log;
    EXPECT_EQ(p.status, 0);
    const std::string after = read_file(p.dir + "/ZQ.EXE");
    EXPECT_TRUE(after == *c.file) << first_difference(after, *c.file);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZqdumpOnDos, testing::ValuesIn(dos_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
