// ZQSET when the system fails it: errors injected into the real program's system calls on
// ZQ.EXE (strace), short reads and writes (a preloaded shim), and too little memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

// 3 MiB with the markers in different MiB, so that reads and writes take several calls.
std::string big_exe() { return make_exe(3 << 20, {{Marker::attr, 100}, {Marker::user, 2 << 20}}); }

struct Fault {
    const char* name;
    const char* inject;  // strace -e inject=... on calls that use ZQ.EXE
    std::string message;
    int status;
    bool unchanged;  // false: the file keeps what a write that cannot be undone changed
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

const Fault faults[] = {
    {"read_fails", "read:error=EIO:when=1", texts::read_error, 2, true},
    {"read_fails_part_way", "read:error=EIO:when=2", texts::read_error, 2, true},
    {"size_unknown", "lseek:error=EIO:when=1", texts::size_error, 255, true},
    {"store_open_fails", "openat:error=EACCES:when=2", texts::open_error, 1, true},
    {"disk_full", "pwrite64:error=ENOSPC:when=1", texts::write_error, 28, true},
    {"no_room_reserved", "fallocate:error=ENOSPC:when=2", texts::write_error, 28, true},
    {"old_bytes_unreadable", "pread64:error=EIO:when=1", texts::read_error, 2, true},
    {"write_fails_part_way", "pwrite64:error=EIO:when=2", texts::write_error, 5, true},
    {"write_and_its_undoing_fail", "pwrite64:error=EIO:when=2+", texts::write_error + texts::half_updated, 5, false},
    {"not_permitted_part_way", "pwrite64:error=EPERM:when=2", texts::write_error, 254, true},
    {"never_permitted", "pwrite64:error=EPERM", texts::write_error, 254, true},
    {"flush_fails", "fdatasync:error=EIO", texts::write_error, 5, false},
    {"close_fails", "close:error=EIO:when=2", texts::write_error, 5, false},
};

class Faults : public testing::TestWithParam<Fault> {};

TEST_P(Faults, MessageStatusAndFile) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    const Fault& f = GetParam();
    Scratch s;
    s.write("zq.cfg", "UP\nx\n");
    s.write("ZQ.EXE", big_exe());
    const std::string before = s.read("ZQ.EXE");
    const Result r = run({.program = "/usr/bin/strace",
                          .args = {"-f", "-qq", "-o", s.path("trace"), "-P", "ZQ.EXE", "-e",
                                   std::string("inject=") + f.inject, bin("zqset")},
                          .dir = s.dir(),
                          .input = "y",
                          .timeout_ms = 30000});
    ASSERT_FALSE(r.timed_out);
    const std::string trace = s.read("trace");
    ASSERT_NE(trace.find("INJECTED"), std::string::npos) << trace;
    EXPECT_EQ(r.status, f.status);
    EXPECT_EQ(r.out, texts::crlf(texts::zqset_banner + texts::updating + f.message));
    if (f.unchanged) {
        EXPECT_TRUE(s.read("ZQ.EXE") == before) << "ZQ.EXE must stay as it was";
    }
    // Never a zero-length write: on DOS that would cut the file.
    EXPECT_EQ(trace.find(", 0, 0) ="), std::string::npos) << trace;
}

INSTANTIATE_TEST_SUITE_P(Injected, Faults, testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

// The line about a write that could not be undone is in the user's language.
TEST(ZqsetFaults, HalfUpdatedInJapanese) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    Scratch s;
    s.write("zq.cfg", "UP\nx\n");
    s.write("ZQ.EXE", big_exe());
    const Result r = run({.program = "/usr/bin/strace",
                          .args = {"-f", "-qq", "-o", "/dev/null", "-P", "ZQ.EXE", "-e",
                                   "inject=pwrite64:error=EIO:when=2+", bin("zqset")},
                          .dir = s.dir(),
                          .input = "y",
                          .env = {"LANG=ja_JP.UTF-8"},
                          .timeout_ms = 30000});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.out, texts::crlf(texts::zqset_banner + texts::updating + texts::write_error + texts::half_updated_ja));
}

// Pieces of 100 bytes: every block takes several writes, and a write counted whole after
// a short count would leave the rest of a block unwritten.
TEST(ZqsetShortCounts, ReadsAndWritesAreCompletedInPieces) {
    ZqsetCase c = patched_case();
    c.exe->size = 3 << 20;
    c.exe->places = {{Marker::attr, 100}, {Marker::user, (2 << 20) + 5}};
    c.cfg = "UP\nline one\nline two\n";
    c.user_slots = {"line one", "line two"};
    c.attr_edits = {{336, std::string("\x02\x00", 2)}};
    Scratch s;
    make_case_files(c, s.dir());
    const Result r = run({.program = preloadable("zqset"),
                          .dir = s.dir(),
                          .input = "y",
                          .env = {"LC_ALL=C", "LD_PRELOAD=" + lib("zq_shortio.so"),
                                  "SHORTIO_MAX=100"}});
    EXPECT_EQ(r.err, "zq_shortio loaded\n") << "the shim must load";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, texts::crlf(texts::zqset_banner + texts::updating));
    const std::string after = s.read("ZQ.EXE"), expected = expected_exe(c);
    EXPECT_TRUE(after == expected) << first_difference(after, expected);
}

TEST(ZqsetMemory, NoRoomForTheImageEndsWith255) {
    Scratch s;
    s.write("zq.cfg", "");
    // A sparse 1 GiB file under a 256 MiB address-space limit.
    write_file(s.path("ZQ.EXE"), "");
    ASSERT_EQ(truncate(s.path("ZQ.EXE").c_str(), 1LL << 30), 0);
    const Result r = run({.program = "/usr/bin/prlimit",
                          .args = {"--as=268435456", bin("zqset")},
                          .dir = s.dir(),
                          .input = "y"});
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, texts::crlf(texts::zqset_banner + texts::updating + texts::memory_error));
}

}  // namespace
