#pragma once
// ZQDUMP and ZQSET run on one ZQ.EXE, for the tests of every host: ZQDUMP's output fed back to
// ZQSET gives the same file byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/cases/zqdump_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace zqtest {

inline Result zqdump(const std::string& dir, std::vector<std::string> args = {},
                     std::vector<std::string> env = {"LC_ALL=C"}) {
    return run({.program = bin("zqdump"), .args = std::move(args), .dir = dir, .env = std::move(env)});
}

inline std::string patched(const std::string& cfg, const ExeSpec& exe, const std::string& keys = "y") {
    const std::optional<std::string> file = zqset_patched(cfg, exe, keys);
    EXPECT_TRUE(file) << "zqset failed on\n" << cfg;
    return file.value_or("");
}

inline void expect_round_trip(const RoundTrip& c) {
    const std::string e1 = patched(c.cfg, c.exe, c.keys);
    Scratch s;
    s.write(c.exe.name, e1);
    const Result d = zqdump(s.dir());
    ASSERT_FALSE(d.timed_out);
    EXPECT_EQ(d.status, 0) << c.name << "\n" << testing::PrintToString(c.cfg) << "\n" << d.out;
    EXPECT_EQ(d.err, "");
    const std::string e2 = patched(d.out, c.exe);
    EXPECT_TRUE(e2 == e1) << c.name << ": " << first_difference(e2, e1) << "\n"
                          << testing::PrintToString(c.cfg) << "\n" << d.out;
}

}  // namespace zqtest
