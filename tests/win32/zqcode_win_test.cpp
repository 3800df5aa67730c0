// zqcode.exe on the host's key table: keys from a Windows pipe (which can be looked into, so
// that "already waiting" is exact) and from a file, output compared byte for byte.
#include <gtest/gtest.h>

#include "tests/cases/zqcode_cases.hpp"
#include "tests/cases/texts.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"
#include "tests/win32/redirect.hpp"

namespace {

using namespace zqtest;

class ZqcodeKeys : public testing::TestWithParam<ZqcodeCase> {};

TEST_P(ZqcodeKeys, FromAPipe) {
    const auto& c = GetParam();
    Scratch s;
    const Result r = run({.program = bin("zqcode"), .args = {"ignored", "-x"}, .dir = s.dir(), .input = c.keys});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, texts::crlf(zqcode_output(c.codes)));
    EXPECT_EQ(r.err, "");
}

TEST_P(ZqcodeKeys, FromAFileIntoAFile) {
    const auto& c = GetParam();
    Scratch s;
    s.write("keys", c.keys);
    const Result r = run_redirected({.program = bin("zqcode"), .dir = s.dir()},
                                    {.input = s.path("keys"), .output = s.path("out")});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.read("out"), texts::crlf(zqcode_output(c.codes)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ZqcodeKeys, testing::ValuesIn(zqcode_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
