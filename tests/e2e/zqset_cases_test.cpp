// The ZQSET case table against the built host program, keys from a pipe.
#include <gtest/gtest.h>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

// Each case runs the built program once in its own scratch directory, then compares status, text
// and files with what the table row expects.
class ZqsetCases : public testing::TestWithParam<ZqsetCase> {};

TEST_P(ZqsetCases, OutputStatusAndFile) {
    const ZqsetCase& c = GetParam();
    Scratch s;
    make_case_files(c, s.dir());
    // The row may have no EXE, or one that is not a plain file; then there are no bytes to read
    // before or after the run.
    const bool file = c.exe && c.exe->kind == ExeKind::file;
    const std::string before = file ? s.read(c.exe->name) : "";
    const std::string cfg_before = c.cfg ? s.read("zq.cfg") : "";

    const Result r = run({.program = bin("zqset"), .dir = s.dir(), .input = c.keys});

    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, texts::crlf(texts::zqset_banner + c.after_banner));
    EXPECT_EQ(r.err, "");
    if (c.cfg) {
        EXPECT_EQ(s.read("zq.cfg"), cfg_before) << "zq.cfg is only read";
    }
    if (!file) return;
    const std::string after = s.read(c.exe->name);
    // Any status but 0 must leave the EXE exactly as it was before the run.
    const std::string expected = c.status == 0 ? expected_exe(c) : before;
    // Comparing inside EXPECT_TRUE keeps a failure to the first difference instead of printing
    // both whole images.
    EXPECT_TRUE(after == expected) << first_difference(after, expected);
    if (c.status == 0) {
        // A patched file is found again, and patching it again changes nothing.
        const Result again = run({.program = bin("zqset"), .dir = s.dir(), .input = "y"});
        EXPECT_EQ(again.status, 0);
        EXPECT_TRUE(s.read(c.exe->name) == after);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ZqsetCases, testing::ValuesIn(zqset_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
