// The portable tarball as a user of another distribution gets it: unpacked into a scratch
// folder, it holds the statically linked programs, the manual pages, README and LICENSE,
// and each program runs from there.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "tests/release/tools.hpp"
#include "tests/release/user_runs.hpp"
#include "tests/support/files.hpp"

namespace {

using namespace zqtest;
using namespace zqtest::release;
namespace fs = std::filesystem;

// The tarball's contents on disk, held once for the whole test program; the Scratch member removes
// them when the object is destroyed.
struct Unpacked {
    Scratch dir;
    std::string top;    // the one folder it holds
    std::string error;  // why there is none
};

// Unpacks on the first call and returns the same object afterwards, so tar runs once however many
// tests ask. done is set before tar runs, so a failed attempt is remembered in error and not
// repeated.
const Unpacked& unpacked() {
    static Unpacked u;
    static bool done = false;
    if (done) return u;
    done = true;
    const Result r = run_tool("tar", {"-xzf", ZQ_TARBALL, "-C", u.dir.dir()});
    if (r.status != 0) u.error = "tar failed:\n" + r.out + r.err;
    // Set even when tar failed, so a caller must look at error before it uses top; SetUp does that
    // for each test.
    u.top = u.dir.path(ZQ_TARBALL_NAME);
    return u;
}

class Tarball : public testing::Test {
protected:
    void SetUp() override {
        // The tools are looked for before unpacked() is called, so a host without tar skips
        // instead of failing. After a skip or a failed ASSERT in SetUp, GoogleTest does not run
        // the test's body.
        const std::string why = missing({{"tar", "tar"}, {"objdump", "binutils"}});
        if (!why.empty()) GTEST_SKIP() << why;
        ASSERT_EQ(unpacked().error, "");
    }
};

TEST_F(Tarball, OneFolderWithProgramsPagesReadmeAndLicence) {
    const std::string& top = unpacked().top;
    EXPECT_EQ(fs::path(ZQ_TARBALL).filename(), "zqtools-" ZQ_VERSION "-linux-x86_64.tar.gz");
    std::set<std::string> expected = {"README", "LICENSE"};
    for (const std::string& program : programs()) expected.insert("bin/" + program);
    for (const std::string& page : man_pages()) expected.insert("share/man/" + installed_page(page));
    std::set<std::string> found;
    // The walk starts at the scratch folder, not at top, so a stray file beside top turns up as
    // "../name" and breaks the comparison.
    for (const auto& e : fs::recursive_directory_iterator(unpacked().dir.dir()))
        if (!e.is_directory()) found.insert(fs::relative(e.path(), top));
    EXPECT_EQ(found, expected);
    for (const std::string& page : man_pages())
        EXPECT_TRUE(read_file(top + "/share/man/" + installed_page(page)) == read_file(ZQ_SOURCE_DIR "/man/" + page))
            << page;
    EXPECT_TRUE(read_file(top + "/LICENSE") == read_file(ZQ_SOURCE_DIR "/LICENSE"));
}

TEST_F(Tarball, ReadmeNamesEveryProgramAndTheConversion) {
    const std::string readme = read_file(unpacked().top + "/README");
    EXPECT_EQ(readme.find("zqtools " ZQ_VERSION " for Linux (x86_64)"), 0u);
    // The line start before the name and the space after it keep a longer program name from
    // passing for a shorter one.
    for (const std::string& program : programs())
        EXPECT_NE(readme.find("\n  bin/" + program + " "), std::string::npos) << program;
    EXPECT_NE(readme.find("iconv -f CP932 -t UTF-8"), std::string::npos);
    EXPECT_NE(readme.find("LICENSE"), std::string::npos);
}

// Linked statically: no program interpreter, no shared library.
TEST_F(Tarball, ProgramsNeedNoSharedLibrary) {
    for (const std::string& program : programs()) {
        const Result dump = run_tool("objdump", {"-p", unpacked().top + "/bin/" + program});
        // Checked first, because the empty output of a failed objdump would pass both searches
        // below.
        ASSERT_EQ(dump.status, 0) << program << dump.err;
        EXPECT_EQ(dump.out.find("NEEDED"), std::string::npos) << program;
        EXPECT_EQ(dump.out.find("INTERP"), std::string::npos) << program;
        EXPECT_TRUE(fs::status(unpacked().top + "/bin/" + program).permissions() == fs::perms(0755)) << program;
    }
}

// With the folder's bin on the PATH, man finds the pages in the folder, also the Japanese
// ones in a Japanese locale.
TEST_F(Tarball, ManFindsThePagesBesideBin) {
    // The two reasons are joined, so either one alone is enough to skip.
    const std::string why = missing({{"man", "man-db"}}) + japanese_locale_missing();
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string& top = unpacked().top;
    for (const std::string& page : man_pages()) {
        const bool japanese = page.starts_with("ja/");
        // "ja/zqset.1" gives the name "zqset" and the section "1", the dot dropped by substr(1).
        const std::string name = fs::path(page).stem(), section = fs::path(page).extension().string().substr(1);
        // With -w man prints the page's path instead of showing the page. LC_ALL and MANPATH are
        // empty so that LANG picks the language and the search path is worked out from PATH, where
        // the folder's bin comes first.
        const Result r = run({.program = find_program("man"),
                              .args = {"-w", section, name},
                              .env = {japanese ? "LANG=ja_JP.UTF-8" : "LANG=C", "LC_ALL=", "MANPATH=",
                                      "PATH=" + top + "/bin:/usr/bin:/bin", "HOME=" + unpacked().dir.dir()}});
        EXPECT_EQ(r.out, top + "/share/man/" + installed_page(page) + "\n") << page << r.err;
    }
}

// Inherits SetUp from Tarball, so each program's run has the same skips and the same unpacked
// folder.
class Unpacks : public Tarball, public testing::WithParamInterface<std::string> {};

// A program that the build lists but that has no entry in the table of runs makes this fail, so a
// new program needs a run too.
TEST_P(Unpacks, RunsAsAUserRunsIt) {
    EXPECT_TRUE(run_as_a_user(unpacked().top + "/bin", GetParam())) << "no run for " << GetParam() << " here yet";
}

// The program's name becomes the test's name, which GoogleTest allows only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Tarball, Unpacks, testing::ValuesIn(programs()),
                         [](const auto& info) { return info.param; });

}  // namespace
