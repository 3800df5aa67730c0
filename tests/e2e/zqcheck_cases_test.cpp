// ZQCHECK as its users run it, on every host: the case table against the built program,
// through pipes, its findings, output, status and the directory left as it was.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqcheck_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

// The name that ZQCHECK gives the configuration file: as given, or as found.
std::string cfg_name(const CheckCase& c) {
    if (!c.args.empty()) return c.args[0];
    for (const auto& [name, bytes] : c.other_files)
        if (name == "ZQ.CFG") return name;
    return "zq.cfg";
}

// The summary line's end, or 0 when there is none.
size_t after_summary(const std::string& out, const std::string& name) {
    for (size_t from = 0; from < out.size();) {
        const size_t end = out.find('\n', from);
        if (end == std::string::npos) return 0;
        const std::string line = out.substr(from, end - from);
        if (line.compare(0, name.size() + 2, name + ": ") == 0 && line.find(" finding") != std::string::npos)
            return end + 1;
        from = end + 1;
    }
    return 0;
}

class ZqcheckCases : public testing::TestWithParam<CheckCase> {};

TEST_P(ZqcheckCases, FindingsOutputAndStatus) {
    const CheckCase& c = GetParam();
    Scratch s;
    make_check_files(c, s.dir());
    const auto before = files_in(s.dir());

    const Result r = run({.program = bin("zqcheck"), .args = c.args, .dir = s.dir()});

    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status);
    const std::string out = without_cr(r.out);
    EXPECT_EQ(r.out, texts::crlf(out)) << "every line ends in CR LF";
    EXPECT_EQ(findings_in(out, cfg_name(c)), c.findings) << out;
    for (const std::string& line : c.shows) EXPECT_TRUE(has_line(out, line)) << "no line\n" << line << "\nin\n" << out;
    const size_t summary = after_summary(out, cfg_name(c));
    if (c.exe_part) {
        EXPECT_EQ(out.substr(summary), *c.exe_part);
    }
    if (summary != 0) {
        const std::string count = std::to_string(c.findings.size()) + (c.findings.size() == 1 ? " finding\n" : " findings\n");
        EXPECT_EQ(out.substr(summary - count.size(), count.size()), count);
    }
    if (c.status == 2 || c.status == 255) {
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - 2), "\r\n");
    } else {
        EXPECT_EQ(r.err, "");
    }
    EXPECT_TRUE(files_in(s.dir()) == before) << "ZQCHECK writes no file";
}

INSTANTIATE_TEST_SUITE_P(Table, ZqcheckCases, testing::ValuesIn(zqcheck_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
