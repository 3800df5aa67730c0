/*
 * Runs an installed program on small made-up input in a scratch directory and compares its status,
 * output and files with what a user should get. run_as_a_user stores the folder of the programs,
 * looks up the program's run in a table, calls it, and then checks --version. The runs start
 * programs through run_installed, which reads the stored folder, so that folder has to be set
 * first.
 */
#include "tests/release/user_runs.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "tests/cases/texts.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/images.hpp"
#include "tests/support/run.hpp"

namespace zqtest::release {
namespace {

// Shared state, because the runs in the table take no arguments; run_as_a_user sets it before each
// run.
std::string programs_dir;

Result run_installed(const std::string& program, const std::string& dir, const std::string& input,
                     std::vector<std::string> args = {}, std::vector<std::string> env = {}) {
    env.push_back("LC_ALL=C");
    return run({.program = programs_dir + "/" + program, .args = args, .dir = dir, .input = input, .env = env});
}

// Answering "n" must leave ZQ.EXE byte for byte as it was, with status 78 and nothing printed but
// the banner.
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
    // Two input bytes, 0x41 and 0x1b: ESC is reported like another key and then ends the program
    // with status 0.
    const Result r = run_installed("zqcode", s.dir(), "A\x1b");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, texts::crlf(texts::zqcode_banner + "key code is '0x0041'\nkey code is '0x001b'\n"));
}

void padmode_on() {
    Scratch s;
    // PADMODE_KEYTAB names a file in the scratch directory, so the table that the program writes
    // can be read back and compared.
    const Result r = run_installed("padmode", s.dir(), "", {"ON"}, {"PADMODE_KEYTAB=" + s.path("keytab")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(s.read("keytab"), "0x15 1b 02 00 00 00 00\n0x16 1b 03 00 00 00 00\n0x1a 1b 01 00 00 00 00\n");
}

void zqcheck_finds_an_ignored_line() {
    Scratch s;
    s.write("zq.cfg", "SA 14\r\n");
    // The accepted value comes first, so that the status 1 below is known to come from the changed
    // line.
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
    // A failed ASSERT leaves only this function; run_as_a_user still goes on to check --version.
    ASSERT_EQ(run_installed("zqset", s.dir(), "y").status, 0);
    const std::string patched = s.read("ZQ.EXE");
    const Result dump = run_installed("zqdump", s.dir(), "");
    EXPECT_EQ(dump.status, 0) << dump.err;
    s.write("zq.cfg", dump.out);
    // The second run must start from the unpatched bytes. On the patched file, a setting that the
    // dump had lost would still be in place and the comparison would pass.
    s.write("ZQ.EXE", exe);
    ASSERT_EQ(run_installed("zqset", s.dir(), "y").status, 0);
    EXPECT_TRUE(s.read("ZQ.EXE") == patched) << first_difference(s.read("ZQ.EXE"), patched);
}

// ZQSET inside a floppy image that mtools made writes what it writes on a host.
void zqdisk_patches_inside_an_image() {
    // The skip returns from this function alone, so --version is still checked on a host without
    // mtools.
    if (const std::string why = images::tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Scratch s;
    const images::Made m = images::make_image(images::Format::hdm, s.path("zq.hdm"));
    const std::string exe = make_exe(4096, {{Marker::attr, 100}, {Marker::user, 1000}});
    images::mkdir(m.fs(), "::/ZQ");
    images::put(m.fs(), exe, "::/ZQ/ZQ.EXE");
    images::put(m.fs(), "SA 14\r\n", "::/ZQ/ZQ.CFG");
    const Result r = run_installed("zqdisk", s.dir(), "y", {m.image + "::/ZQ", "zqset"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The same program bytes and the same setting are patched in a plain directory, to give the
    // result that the image's file must equal.
    Scratch host;
    host.write("ZQ.EXE", exe);
    host.write("zq.cfg", "SA 14\r\n");
    ASSERT_EQ(run_installed("zqset", host.dir(), "y").status, 0);
    EXPECT_TRUE(images::get(m.fs(), "::/ZQ/ZQ.EXE") == host.read("ZQ.EXE"));
}

// The runs return void because GoogleTest's ASSERT and SKIP macros return without a value. A
// program left out here makes run_as_a_user return false.
const std::map<std::string, void (*)()> user_runs = {
    {"zqset", zqset_declined},   {"zqcode", zqcode_until_esc},  {"padmode", padmode_on},
    {"zqcheck", zqcheck_finds_an_ignored_line}, {"zqdump", zqdump_round_trip},
    {"zqdisk", zqdisk_patches_inside_an_image},
};

}  // namespace

bool run_as_a_user(const std::string& bin_dir, const std::string& program) {
    const auto it = user_runs.find(program);
    if (it == user_runs.end()) return false;
    programs_dir = bin_dir;
    it->second();
    Scratch s;
    const Result version = run_installed(program, s.dir(), "", {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, program + " (zqtools) " ZQ_VERSION "\r\n");
    return true;
}

}  // namespace zqtest::release
