// The README's first command, as a newcomer runs it: scripts/demo patches its synthetic
// ZQ.EXE and ends by listing every file that it leaves behind, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/release/tools.hpp"
#include "tests/support/files.hpp"

namespace {

using namespace zqtest;
using namespace zqtest::release;
namespace fs = std::filesystem;

TEST(Demo, EndsByListingTheFilesItLeaves) {
    Scratch tmp;
    const char* path = getenv("PATH");
    // TMPDIR points into the scratch directory, so whatever the demo leaves there can be found and
    // compared below. The run gets five minutes.
    const Result r = run({.program = find_program("bash"),
                          .args = {ZQ_SOURCE_DIR "/scripts/demo"},
                          .env = {"LC_ALL=C", "TMPDIR=" + tmp.dir(), "ZQ_BUILD_DIR=" ZQ_BUILD_DIR,
                                  std::string("PATH=") + (path ? path : "/usr/bin:/bin")},
                          .timeout_ms = 300000});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("== exit status: 0\n"), std::string::npos) << r.out;

    std::set<std::string> dirs;
    for (const auto& e : fs::directory_iterator(tmp.dir())) dirs.insert(e.path());
    ASSERT_EQ(dirs.size(), 1u) << "the demo works in one directory of TMPDIR";
    const std::string work = *dirs.begin();
    const std::string heading = "== files left in " + work + " (rm -r " + work + " removes them)\n";
    // The last occurrence counts, since the list must close the output: everything after the
    // heading is taken as part of it.
    const size_t at = r.out.rfind(heading);
    ASSERT_NE(at, std::string::npos) << r.out;
    std::set<std::string> listed, left;
    // The name is what follows the line's last space. A line without a space counts whole, as npos
    // + 1 wraps to 0, so a stray closing line would make the sets differ.
    for (const std::string& line : split_lines(r.out.substr(at + heading.size())))
        listed.insert(line.substr(line.rfind(' ') + 1));
    // Only the top level is read, and a subdirectory counts by its own name.
    for (const auto& e : fs::directory_iterator(work)) left.insert(e.path().filename());
    EXPECT_EQ(listed, left);
    // Two empty sets would also be equal, so one file that must be there is asked for by name.
    EXPECT_TRUE(left.count("ZQ.EXE"));
}

}  // namespace
