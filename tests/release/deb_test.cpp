// The Debian package as a user gets it: cpack makes it from this build, dpkg -x unpacks it
// into a scratch root, each program runs from there once, and lintian finds no error.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <set>

#include "tests/cases/texts.hpp"
#include "tests/release/tools.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/images.hpp"

namespace {

using namespace zqtest;
using namespace zqtest::release;
namespace fs = std::filesystem;

const std::string skip_reason =
    missing({{"dpkg-deb", "dpkg"}, {"dpkg-shlibdeps", "dpkg-dev"}, {"gzip", "gzip"}});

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
    EXPECT_NE(field(p.deb, "Maintainer").find('<'), std::string::npos);
    // dpkg-shlibdeps names the C library with the version that the programs need; programs
    // linked statically need none.
    bool dynamic = false;
    for (const std::string& program : programs())
        dynamic = dynamic || run_tool("objdump", {"-p", p.root + "/usr/bin/" + program}).out.find("NEEDED") != std::string::npos;
    const std::string depends = field(p.deb, "Depends");
    if (dynamic) {
        EXPECT_NE(depends.find("libc6 (>= "), std::string::npos) << depends;
    } else {
        EXPECT_EQ(depends, "");
    }
    const std::string description = field(p.deb, "Description");
    for (const std::string& program : programs())
        EXPECT_NE(description.find("\n " + program + " "), std::string::npos) << program;
}

TEST_F(Deb, HoldsTheProgramsAndTheirPages) {
    const Package& p = package();
    std::set<std::string> expected = {"usr/share/man/man5/zq.cfg.5.gz", "usr/share/doc/zqtools/copyright",
                                      "usr/share/doc/zqtools/changelog.gz"};
    for (const std::string& program : programs()) {
        expected.insert("usr/bin/" + program);
        expected.insert("usr/share/man/man1/" + program + ".1.gz");
    }
    std::set<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(p.root))
        if (!e.is_directory()) found.insert(fs::relative(e.path(), p.root));
    EXPECT_EQ(found, expected);
}

TEST_F(Deb, PagesAreTheSourcesCompressed) {
    const Package& p = package();
    std::vector<std::string> pages = {"man5/zq.cfg.5"};
    for (const std::string& program : programs()) pages.push_back("man1/" + program + ".1");
    for (const std::string& page : pages) {
        const Result r = run_tool("gzip", {"-dc", p.root + "/usr/share/man/" + page + ".gz"});
        EXPECT_EQ(r.status, 0) << page;
        EXPECT_TRUE(r.out == read_file(ZQ_SOURCE_DIR "/man/" + fs::path(page).filename().string())) << page;
    }
}

Result run_installed(const std::string& program, const std::string& dir, const std::string& input,
                     std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
    env.push_back("LC_ALL=C");
    return run({.program = package().root + "/usr/bin/" + program, .args = args, .dir = dir, .input = input,
                .env = env});
}

// Each program run once from the unpacked root, as a user runs it.
void zqset_declined() {
    Scratch s;
    s.write("zq.cfg", "SA 14\r\n");
    const std::string exe = make_exe(4096, {{Marker::attr, 100}, {Marker::user, 1000}});
    s.write("ZQ.EXE", exe);
    const Result r = run_installed("zqset", s.dir(), "n");
    EXPECT_EQ(r.status, 78);
    EXPECT_EQ(r.out, texts::crlf(texts::zqset_banner));
    EXPECT_TRUE(s.read("ZQ.EXE") == exe);
}

void zqcode_until_esc() {
    Scratch s;
    const Result r = run_installed("zqcode", s.dir(), "A\x1b");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, texts::crlf(texts::zqcode_banner + "key code is '0x0041'\nkey code is '0x001b'\n"));
}

void padmode_on() {
    Scratch s;
    const Result r = run_installed("padmode", s.dir(), "", {"ON"}, {"PADMODE_KEYTAB=" + s.path("keytab")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(s.read("keytab"), "0x15 1b 02 00 00 00 00\n0x16 1b 03 00 00 00 00\n0x1a 1b 01 00 00 00 00\n");
}

void zqcheck_finds_an_ignored_line() {
    Scratch s;
    s.write("zq.cfg", "SA 14\r\n");
    EXPECT_EQ(run_installed("zqcheck", s.dir(), "").status, 0);
    s.write("zq.cfg", "SA 2\r\n");
    const Result r = run_installed("zqcheck", s.dir(), "");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("zq.cfg:1: ignored: "), std::string::npos) << r.out;
}

// What zqset wrote, zqdump writes out as a zq.cfg that makes the same file again.
void zqdump_round_trip() {
    Scratch s;
    const std::string exe = make_exe(8192, {{Marker::attr, 512}, {Marker::user, 4096}});
    s.write("ZQ.EXE", exe);
    s.write("zq.cfg", read_file(ZQ_SOURCE_DIR "/samples/zq.cfg"));
    ASSERT_EQ(run_installed("zqset", s.dir(), "y").status, 0);
    const std::string patched = s.read("ZQ.EXE");
    const Result dump = run_installed("zqdump", s.dir(), "");
    EXPECT_EQ(dump.status, 0) << dump.err;
    s.write("zq.cfg", dump.out);
    s.write("ZQ.EXE", exe);
    ASSERT_EQ(run_installed("zqset", s.dir(), "y").status, 0);
    EXPECT_TRUE(s.read("ZQ.EXE") == patched) << first_difference(s.read("ZQ.EXE"), patched);
}

// ZQSET inside a floppy image that mtools made writes what it writes on a host.
void zqdisk_patches_inside_an_image() {
    if (const std::string why = images::tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Scratch s;
    const images::Made m = images::make_image(images::Format::hdm, s.path("zq.hdm"));
    const std::string exe = make_exe(4096, {{Marker::attr, 100}, {Marker::user, 1000}});
    images::mkdir(m.fs(), "::/ZQ");
    images::put(m.fs(), exe, "::/ZQ/ZQ.EXE");
    images::put(m.fs(), "SA 14\r\n", "::/ZQ/ZQ.CFG");
    const Result r = run_installed("zqdisk", s.dir(), "y", {m.image + "::/ZQ", "zqset"});
    EXPECT_EQ(r.status, 0) << r.err;
    Scratch host;
    host.write("ZQ.EXE", exe);
    host.write("zq.cfg", "SA 14\r\n");
    ASSERT_EQ(run_installed("zqset", host.dir(), "y").status, 0);
    EXPECT_TRUE(images::get(m.fs(), "::/ZQ/ZQ.EXE") == host.read("ZQ.EXE"));
}

const std::map<std::string, void (*)()> user_runs = {
    {"zqset", zqset_declined},   {"zqcode", zqcode_until_esc},  {"padmode", padmode_on},
    {"zqcheck", zqcheck_finds_an_ignored_line}, {"zqdump", zqdump_round_trip},
    {"zqdisk", zqdisk_patches_inside_an_image},
};

class Installed : public Deb, public testing::WithParamInterface<std::string> {};

TEST_P(Installed, RunsAsAUserRunsIt) {
    const auto it = user_runs.find(GetParam());
    ASSERT_NE(it, user_runs.end()) << "no run for " << GetParam() << " here yet";
    it->second();
}

INSTANTIATE_TEST_SUITE_P(Deb, Installed, testing::ValuesIn(programs()),
                         [](const auto& info) { return info.param; });

TEST_F(Deb, LintianFindsNoError) {
    const Package& p = package();
    const std::string why = missing({{"lintian", "lintian"}});
    if (!why.empty()) GTEST_SKIP() << why;
    const Result r = run_tool("lintian", {"--tag-display-limit", "0", p.deb});
    std::string errors;
    for (const std::string& line : split_lines(r.out))
        if (line.starts_with("E: ")) errors += line + "\n";
    EXPECT_EQ(errors, "") << r.out << r.err;
    EXPECT_FALSE(r.timed_out);
    std::cout << r.out;
}

}  // namespace
