// ZQSET's store stage on a host: the file that the load read or none, one run at a time,
// signals held until the data is on disk, a sparse file, a file size limit. An action is
// placed between two steps of the real program by a preloaded hook (ZQHOOK_AT, ZQHOOK_RUN).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;
using texts::crlf;

// ZQSET on the patched case, with a shell command run at a point of its run.
zqtest::Run hooked(const Scratch& s, const char* at, const std::string& command) {
    return {.program = preloadable("zqset"),
            .dir = s.dir(),
            .input = "y",
            .env = {"LC_ALL=C", "LD_PRELOAD=" + lib("zq_hook.so"), std::string("ZQHOOK_AT=") + at,
                    "ZQHOOK_RUN=" + command}};
}

// What takes the name ZQ.EXE between the load and the store.
struct SwapCase {
    const char* name;
    const char* command;  // run in the scratch directory at the store's open
    const char* written;  // the file that must hold the patched image, or null: none is written
    const char* before = "true";  // run there before the run
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class SameFileOrNone : public testing::TestWithParam<SwapCase> {};

// Every file in play holds both markers, so that a write into the wrong one would show.
TEST_P(SameFileOrNone, StoreWritesOnlyTheFileThatWasRead) {
    const SwapCase& c = GetParam();
    const ZqsetCase& patched = patched_case();
    Scratch s;
    make_case_files(patched, s.dir());
    const std::string original = s.read("ZQ.EXE");
    const std::string other = make_exe(original.size(), {{Marker::attr, 2000}, {Marker::user, 5000}}, 7);
    s.write("other.exe", other);
    ASSERT_EQ(mkdir(s.path("elsewhere").c_str(), 0755), 0);
    s.write("elsewhere/target.exe", other);
    ASSERT_EQ(system(("cd " + s.dir() + " && " + c.before).c_str()), 0);

    const Result r = run(hooked(s, "open_rw", c.command));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.err, "");
    if (!c.written) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, crlf(texts::zqset_banner + texts::updating + texts::open_error));
    } else {
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, crlf(texts::zqset_banner + texts::updating));
        EXPECT_TRUE(s.read(c.written) == expected_exe(patched)) << c.written << " must be patched";
    }
    // Every other file stays as it was.
    for (const std::string name : {"other.exe", "elsewhere/target.exe", "ZQ.EXE", "old.exe"}) {
        if (!s.exists(name) || (c.written && (name == c.written || name == "ZQ.EXE"))) continue;
        const std::string now = s.read(name);
        EXPECT_TRUE(now == other || now == original || now == original + "x") << name << " changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Swaps, SameFileOrNone, testing::Values(
    SwapCase{"renamed_over", "mv other.exe ZQ.EXE", nullptr},
    SwapCase{"symlink_to_another_file", "mv ZQ.EXE old.exe && ln -s elsewhere/target.exe ZQ.EXE", nullptr},
    SwapCase{"grown_by_a_byte", "printf x >>ZQ.EXE", nullptr},
    SwapCase{"copied_back_in_place", "cp ZQ.EXE old.exe && mv old.exe ZQ.EXE", nullptr},
    SwapCase{"rewritten_in_place", "cat other.exe >ZQ.EXE", nullptr},
    SwapCase{"rewritten_with_its_times_put_back", "touch -r ZQ.EXE old.exe && cat other.exe >ZQ.EXE && touch -r old.exe ZQ.EXE && rm old.exe", nullptr},
    SwapCase{"renamed_behind_a_symlink", "mv ZQ.EXE old.exe && ln -s old.exe ZQ.EXE", nullptr},
    SwapCase{"symlink_kept", "true", "old.exe", "mv ZQ.EXE old.exe && ln -s old.exe ZQ.EXE"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two runs at once: a second run starts between the first run's two block writes and has
// ended, or waits, by the time the first goes on. Both blocks of each run's zq.cfg differ.
TEST(ZqsetStore, TwoRunsAtOnceLeaveTheBlocksOfOne) {
    ZqsetCase first = patched_case(), second = patched_case();
    first.cfg = "SA 2\nUP\nalpha\n";
    first.attr_edits = {{218, std::string("\x02\x00", 2)}, {336, std::string("\x01\x00", 2)}};
    first.user_slots = {"alpha"};
    second.cfg = "SA 9\nUP\nbeta\n";
    second.attr_edits = {{218, std::string("\x09\x00", 2)}, {336, std::string("\x01\x00", 2)}};
    second.user_slots = {"beta"};
    Scratch s;
    make_case_files(first, s.dir());
    s.write("second.cfg", *second.cfg);
    s.write("yes", "y");
    const std::string command = "cp second.cfg zq.cfg && (" + bin("zqset") +
                                " <yes >second.out; echo $? >second.status.tmp; mv second.status.tmp second.status) & sleep 0.3";
    const Result r = run(hooked(s, "pwrite", command));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    for (int i = 0; i < 1000 && !s.exists("second.status"); ++i) usleep(10000);
    ASSERT_TRUE(s.exists("second.status"));
    EXPECT_EQ(s.read("second.status"), "0\n");
    const std::string after = s.read("ZQ.EXE");
    const bool one = after == expected_exe(first), other = after == expected_exe(second);
    EXPECT_TRUE(one || other) << "blocks of both runs: " << first_difference(after, expected_exe(second));
}

// Where a file has data, as the system maps it: [start, end) ranges between its holes.
std::vector<std::pair<off_t, off_t>> data_ranges(const std::string& path) {
    std::vector<std::pair<off_t, off_t>> ranges;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return ranges;
    for (off_t at = 0;;) {
        const off_t start = lseek(fileno(f), at, SEEK_DATA);
        if (start < 0) break;
        at = lseek(fileno(f), start, SEEK_HOLE);
        ranges.push_back({start, at});
    }
    fclose(f);
    return ranges;
}

// A sparse ZQ.EXE: data only around the markers, holes elsewhere.
TEST(ZqsetStore, SparseFileStaysSparse) {
    constexpr off_t size = 64 << 20, chunk = 64 << 10;
    const off_t data[] = {1 << 20, 40 << 20};
    Scratch s;
    s.write("zq.cfg", "");
    std::string image(size, '\0');
    const std::string attr = marker_bytes(Marker::attr), user = marker_bytes(Marker::user);
    image.replace(data[0] + 4096, attr.size(), attr);
    image.replace(data[1] + 4096, user.size(), user);
    {
        write_file(s.path("ZQ.EXE"), "");
        FILE* f = fopen(s.path("ZQ.EXE").c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(ftruncate(fileno(f), size), 0);
        for (off_t at : data) ASSERT_EQ(pwrite(fileno(f), image.data() + at, chunk, at), chunk);
        fclose(f);
    }
    const auto before = data_ranges(s.path("ZQ.EXE"));
    ASSERT_EQ(before.size(), 2u) << "the file system keeps no holes";
    const Result r = run({.program = bin("zqset"), .dir = s.dir(), .input = "y"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(data_ranges(s.path("ZQ.EXE")), before);
    std::string expected = image;
    expected.replace(data[0] + 4096, attr_block_size, default_attr_block());
    expected.replace(data[1] + 4096, user_block_size, user + std::string(user_block_size - user.size(), '\0'));
    const std::string now = s.read("ZQ.EXE");
    EXPECT_TRUE(now == expected) << first_difference(now, expected);
}

// A signal sent between the two block writes takes effect only once both are on disk.
struct HeldCase {
    const char* name;
    int signal;
};

void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class HeldSignal : public testing::TestWithParam<HeldCase> {};

TEST_P(HeldSignal, EndsTheRunOnlyAfterTheFlush) {
    const ZqsetCase& c = patched_case();
    Scratch s;
    make_case_files(c, s.dir());
    const Result r = run(hooked(s, "pwrite", "kill -" + std::to_string(GetParam().signal) + " $PPID"));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, GetParam().signal);
    const std::string after = s.read("ZQ.EXE");
    EXPECT_TRUE(after == expected_exe(c)) << first_difference(after, expected_exe(c));
}

INSTANTIATE_TEST_SUITE_P(Signals, HeldSignal, testing::Values(
    HeldCase{"INT", SIGINT}, HeldCase{"TERM", SIGTERM}, HeldCase{"HUP", SIGHUP},
    HeldCase{"QUIT", SIGQUIT}, HeldCase{"USR1", SIGUSR1}, HeldCase{"ALRM", SIGALRM}),
    [](const auto& info) { return std::string(info.param.name); });

// SIGTSTP stops the run only after the flush: the file is whole while the program is stopped.
TEST(ZqsetStore, StopSignalWaitsForTheFlush) {
    const ZqsetCase& c = patched_case();
    Scratch s;
    make_case_files(c, s.dir());
    std::vector<std::string> while_stopped;
    zqtest::Run run_it = hooked(s, "pwrite", "kill -TSTP $PPID");
    run_it.on_stop = [&](int) { while_stopped.push_back(s.read("ZQ.EXE")); };
    const Result r = run(run_it);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.stopped_by, SIGTSTP);
    ASSERT_EQ(while_stopped.size(), 1u);
    EXPECT_TRUE(while_stopped[0] == expected_exe(c)) << first_difference(while_stopped[0], expected_exe(c));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, crlf(texts::zqset_banner + texts::updating));
}

// A file size limit below a block: a write error with EFBIG's number, found before any byte
// changes, not an end by SIGXFSZ. The plain case has its blocks at 1000 and 3000.
TEST(ZqsetStore, FileSizeLimitIsAWriteError) {
    for (const char* limit : {"--fsize=500", "--fsize=2000"}) {
        const ZqsetCase& c = patched_case();
        Scratch s;
        make_case_files(c, s.dir());
        const std::string before = s.read("ZQ.EXE");
        const Result r = run({.program = "/usr/bin/prlimit", .args = {limit, bin("zqset")}, .dir = s.dir(),
                              .input = "y"});
        EXPECT_EQ(r.signal, 0) << limit;
        EXPECT_EQ(r.status, 27) << limit;
        EXPECT_EQ(r.out, crlf(texts::zqset_banner + texts::updating + texts::write_error));
        EXPECT_TRUE(s.read("ZQ.EXE") == before) << limit;
    }
}

}  // namespace

namespace {

using namespace zqtest;
using texts::crlf;

// Another program that holds ZQ.EXE's lock for a while, then runs a command under it; it
// has the lock when the constructor returns.
class LockHolder {
public:
    LockHolder(const Scratch& s, int seconds, const std::string& then = "true") : s_(s) {
        const std::string command = "cd " + s.dir() + " && (flock -x ZQ.EXE sh -c 'echo $$ >holder.pid; sleep " +
                                    std::to_string(seconds) + "; " + then + "' >/dev/null 2>&1 &)";
        if (system(command.c_str()) != 0) return;
        for (int i = 0; i < 500 && !s.exists("holder.pid"); ++i) usleep(10000);
        usleep(20000);  // the pid is written once the lock is held
        holding_ = s.exists("holder.pid");
    }
    ~LockHolder() {
        if (holding_) kill(atoi(s_.read("holder.pid").c_str()), SIGKILL);
    }
    bool holding() const { return holding_; }

private:
    const Scratch& s_;
    bool holding_ = false;
};

// A lock held longer than ZQSET waits: said on standard error, then nothing is written.
TEST(ZqsetLock, GivesUpOnALockThatIsNotReleased) {
    Scratch s;
    make_case_files(patched_case(), s.dir());
    const std::string before = s.read("ZQ.EXE");
    const LockHolder holder(s, 60);
    ASSERT_TRUE(holder.holding());
    const Result r = run({.program = bin("zqset"), .dir = s.dir(), .input = "y", .timeout_ms = 20000});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, crlf(texts::zqset_banner + texts::updating + texts::open_error));
    EXPECT_EQ(r.err, crlf(texts::in_use));
    EXPECT_TRUE(s.read("ZQ.EXE") == before);
}

// Output to a pipe is written out before the wait: a run killed meanwhile leaves it.
TEST(ZqsetLock, OutputWrittenBeforeTheWait) {
    Scratch s;
    make_case_files(patched_case(), s.dir());
    const LockHolder holder(s, 60);
    ASSERT_TRUE(holder.holding());
    const Result r = run({.program = "/usr/bin/timeout", .args = {"-s", "KILL", "1", bin("zqset")}, .dir = s.dir(),
                          .input = "y"});
    ASSERT_FALSE(r.timed_out);
    EXPECT_NE(r.status, 1) << "killed before its wait was over";
    EXPECT_EQ(r.out, crlf(texts::zqset_banner + texts::updating));
    EXPECT_EQ(r.err, crlf(texts::in_use));
}

// The holder rewrites ZQ.EXE in place with other bytes before it lets go: ZQSET reads the
// file only once it has the lock, and patches the new bytes as a run on them alone does.
TEST(ZqsetLock, ReadsTheFileOnlyUnderTheLock) {
    Scratch s, alone;
    make_case_files(patched_case(), s.dir());
    const std::string other = make_exe(s.read("ZQ.EXE").size(), {{Marker::attr, 2000}, {Marker::user, 5000}}, 7);
    s.write("other.exe", other);
    make_case_files(patched_case(), alone.dir());
    alone.write("ZQ.EXE", other);
    ASSERT_EQ(run({.program = bin("zqset"), .dir = alone.dir(), .input = "y"}).status, 0);
    const LockHolder holder(s, 1, "cat other.exe >ZQ.EXE");
    ASSERT_TRUE(holder.holding());
    const Result r = run({.program = bin("zqset"), .dir = s.dir(), .input = "y", .env = {"LANG=ja_JP.UTF-8"}});
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, crlf(texts::in_use_ja)) << "in the user's language";
    const std::string after = s.read("ZQ.EXE"), expected = alone.read("ZQ.EXE");
    EXPECT_TRUE(after == expected) << first_difference(after, expected);
}

// The terminal is raw only for the answer: Ctrl-C ends the wait for the lock.
TEST(ZqsetLock, CtrlCEndsTheWaitAtATerminal) {
    Scratch s;
    make_case_files(patched_case(), s.dir());
    const std::string before = s.read("ZQ.EXE");
    const LockHolder holder(s, 60);
    ASSERT_TRUE(holder.holding());
    const Result r = run(at_terminal(bin("zqset"), s.dir(), {{"( Y / N )\r\n", "y"}, {crlf(texts::updating), "\x03"}}));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, SIGINT);
    EXPECT_TRUE(r.terminal_restored);
    EXPECT_TRUE(s.read("ZQ.EXE") == before);
}

}  // namespace
