// The Debian package as a user gets it: cpack makes it from this build, dpkg -x unpacks it
// into a scratch root, each program runs from there once, and lintian finds no error and no
// warning. Prints lintian's report and the package's installed size.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>

#include "tests/release/tools.hpp"
#include "tests/release/user_runs.hpp"
#include "tests/support/files.hpp"

namespace {

using namespace zqtest;
using namespace zqtest::release;
namespace fs = std::filesystem;

const std::string skip_reason =
    missing({{"dpkg-deb", "dpkg"}, {"dpkg-shlibdeps", "dpkg-dev"}, {"gzip", "gzip"}, {"objdump", "binutils"}});

struct Package {
    Scratch dir;
    std::string deb;    // the .deb file that cpack made
    std::string root;   // where dpkg -x unpacked it
    std::string arch;
    std::string error;  // why there is none
};

const Package& package() {
    static Package p;
    static bool made = false;
    if (made) return p;
    made = true;
    const std::vector<std::string> arch = split_lines(run_tool("dpkg", {"--print-architecture"}).out);
    p.arch = arch.empty() ? "" : arch[0];
    const Result c = run_tool(ZQ_CPACK, {"-G", "DEB", "--config", ZQ_CPACK_CONFIG, "-B", p.dir.path("out")});
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(p.dir.path("out"), ec))
        if (e.path().extension() == ".deb") p.deb = e.path();
    if (c.status != 0 || p.deb.empty()) {
        p.error = "cpack failed:\n" + c.out + c.err;
        return p;
    }
    p.root = p.dir.path("root");
    const Result x = run_tool("dpkg", {"-x", p.deb, p.root});
    if (x.status != 0) p.error = "dpkg -x failed:\n" + x.out + x.err;
    return p;
}

class Deb : public testing::Test {
protected:
    void SetUp() override {
        if (!skip_reason.empty()) GTEST_SKIP() << skip_reason;
        ASSERT_EQ(package().error, "");
    }
};

std::string field(const std::string& deb, const std::string& name) {
    const Result r = run_tool("dpkg-deb", {"-f", deb, name});
    return r.out.empty() ? "" : r.out.substr(0, r.out.size() - 1);
}

TEST_F(Deb, NamedAndDescribedFromTheProject) {
    const Package& p = package();
    EXPECT_EQ(fs::path(p.deb).filename(), "zqtools_" ZQ_VERSION "_" + p.arch + ".deb");
    EXPECT_EQ(field(p.deb, "Package"), "zqtools");
    EXPECT_EQ(field(p.deb, "Version"), ZQ_VERSION);
    EXPECT_EQ(field(p.deb, "Architecture"), p.arch);
    EXPECT_EQ(field(p.deb, "Section"), "utils");
    EXPECT_EQ(field(p.deb, "Maintainer"), ZQ_MAINTAINER);
    const std::string description = field(p.deb, "Description");
    for (const std::string& program : programs())
        EXPECT_NE(description.find("\n " + program + " "), std::string::npos) << program;
}

// Linked dynamically against the C library, as the distribution's programs are; Depends is
// what dpkg-shlibdeps makes of that, the C library with the version that they need.
TEST_F(Deb, ProgramsUseTheSystemsCLibrary) {
    const Package& p = package();
    for (const std::string& program : programs()) {
        const Result dump = run_tool("objdump", {"-p", p.root + "/usr/bin/" + program});
        EXPECT_NE(dump.out.find("NEEDED               libc.so.6"), std::string::npos) << program;
    }
    const std::string depends = field(p.deb, "Depends");
    EXPECT_EQ(depends.find("libc6 (>= "), 0u) << depends;
}

TEST_F(Deb, HoldsTheProgramsAndTheirPages) {
    const Package& p = package();
    std::set<std::string> expected = {"usr/share/doc/zqtools/copyright", "usr/share/doc/zqtools/changelog.gz"};
    for (const std::string& program : programs()) expected.insert("usr/bin/" + program);
    for (const std::string& page : man_pages()) expected.insert("usr/share/man/" + installed_page(page) + ".gz");
    std::set<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(p.root))
        if (!e.is_directory()) found.insert(fs::relative(e.path(), p.root));
    EXPECT_EQ(found, expected);
}

TEST_F(Deb, PagesAreTheSourcesCompressed) {
    const Package& p = package();
    for (const std::string& page : man_pages()) {
        const Result r = run_tool("gzip", {"-dc", p.root + "/usr/share/man/" + installed_page(page) + ".gz"});
        EXPECT_EQ(r.status, 0) << page;
        EXPECT_TRUE(r.out == read_file(ZQ_SOURCE_DIR "/man/" + page)) << page;
    }
}

// man finds the Japanese page in a Japanese locale, and the English one otherwise.
TEST_F(Deb, ManFindsThePageOfTheLanguage) {
    const std::string why = missing({{"man", "man-db"}}) + japanese_locale_missing();
    if (!why.empty()) GTEST_SKIP() << why;
    const std::string man_dir = package().root + "/usr/share/man";
    for (const std::string& page : man_pages()) {
        const bool japanese = page.starts_with("ja/");
        const std::string name = fs::path(page).stem(), section = fs::path(page).extension().string().substr(1);
        const Result r = run({.program = find_program("man"),
                              .args = {"-w", section, name},
                              .env = {japanese ? "LANG=ja_JP.UTF-8" : "LANG=C", "LC_ALL=", "MANPATH=" + man_dir}});
        EXPECT_EQ(r.out, man_dir + "/" + installed_page(page) + ".gz\n") << page << r.err;
    }
}

// The changelog's latest entry names every program and the manual page of the file format.
TEST_F(Deb, ChangelogNamesEveryProgram) {
    const Result r = run_tool("gzip", {"-dc", package().root + "/usr/share/doc/zqtools/changelog.gz"});
    ASSERT_EQ(r.status, 0);
    const std::string latest = r.out.substr(0, r.out.find("\n -- "));
    EXPECT_EQ(latest.find("zqtools (" ZQ_VERSION ") "), 0u);
    for (const std::string& program : programs()) EXPECT_NE(latest.find(" " + program + " "), std::string::npos) << program;
    EXPECT_NE(latest.find("zq.cfg(5)"), std::string::npos);
}

// The copyright file in the machine-readable format, with the licence of LICENSE word for
// word.
TEST_F(Deb, CopyrightNamesTheLicence) {
    const std::string copyright = read_file(package().root + "/usr/share/doc/zqtools/copyright");
    EXPECT_EQ(copyright.find("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"), 0u);
    EXPECT_NE(copyright.find("\nFiles: *\nCopyright: 2026 the zqtools authors\nLicense: Expat\n"), std::string::npos);
    const size_t text = copyright.find("\nLicense: Expat\n Permission");
    ASSERT_NE(text, std::string::npos);
    std::string licence;
    for (const std::string& line : split_lines(copyright.substr(text + 16)))
        licence += (line == " ." ? "" : line.substr(1)) + "\n";
    const std::string source = read_file(ZQ_SOURCE_DIR "/LICENSE");
    EXPECT_EQ(licence, source.substr(source.find("Permission")));
}

class Installed : public Deb, public testing::WithParamInterface<std::string> {};

TEST_P(Installed, RunsAsAUserRunsIt) {
    EXPECT_TRUE(run_as_a_user(package().root + "/usr/bin", GetParam())) << "no run for " << GetParam() << " here yet";
}

INSTANTIATE_TEST_SUITE_P(Deb, Installed, testing::ValuesIn(programs()),
                         [](const auto& info) { return info.param; });

TEST_F(Deb, LintianFindsNoErrorAndNoWarning) {
    const Package& p = package();
    const std::string why = missing({{"lintian", "lintian"}});
    if (!why.empty()) GTEST_SKIP() << why;
    const Result r = run_tool("lintian", {"--tag-display-limit", "0", "--display-info", "--pedantic", p.deb});
    std::string faults;
    for (const std::string& line : split_lines(r.out))
        if (line.starts_with("E: ") || line.starts_with("W: ")) faults += line + "\n";
    EXPECT_EQ(faults, "") << r.out << r.err;
    EXPECT_FALSE(r.timed_out);
    std::cout << "lintian " << p.deb << ":\n" << (r.out.empty() ? "(nothing to report)\n" : r.out);
}

// The programs, linked dynamically, take little room; a statically linked C library in each
// would take about 4 MiB.
TEST_F(Deb, ReportsItsInstalledSize) {
    const std::string size = field(package().deb, "Installed-Size");
    ASSERT_FALSE(size.empty());
    std::cout << "installed size: " << size << " KiB\n";
    EXPECT_LT(std::stoul(size), 2048u);
}

}  // namespace
