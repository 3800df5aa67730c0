// PADMODE's key table on a host kept safe: only a regular file of at most 1 MiB is a table,
// a symlink is followed, owner and mode are kept, runs take turns under a lock, and no
// temporary file is left behind on a failure or a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

const std::string on_table =
    "0x15 1b 02 00 00 00 00\n"
    "0x16 1b 03 00 00 00 00\n"
    "0x1a 1b 01 00 00 00 00\n";

Result padmode_on(const std::string& table, std::vector<std::string> env = {}) {
    env.push_back("LC_ALL=C");
    env.push_back("PADMODE_KEYTAB=" + table);
    return run(zqtest::Run{.program = bin("padmode"), .args = {"ON"}, .env = env, .timeout_ms = 5000});
}

std::string error_line(const std::string& action, const std::string& table, const std::string& reason) {
    return "padmode: cannot " + action + " the key table " + table + ": " + reason + "\r\n";
}

// The names in a directory, sorted, as ls -A shows them.
std::string listing(const std::string& dir) {
    return run(zqtest::Run{.program = "/bin/ls", .args = {"-A", dir}}).out;
}

// What stands at the table's name instead of a regular file; each is refused untouched.
struct OddCase {
    const char* name;
    const char* reason;
    void (*make)(const std::string& path);
};

void PrintTo(const OddCase& c, std::ostream* os) { *os << c.name; }

void make_fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }
void make_socket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof a.sun_path);
    path.copy(a.sun_path, path.size());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    close(fd);
}
void make_device(const std::string& path) {
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "no mknod here";
}
void make_directory(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0755), 0); }
void make_large(const std::string& path) { write_file(path, std::string((1 << 20) + 1, '\n')); }
void make_dangling(const std::string& path) { ASSERT_EQ(symlink("nowhere/keytab", path.c_str()), 0); }
void make_link_to_fifo(const std::string& path) {
    make_fifo(path + ".fifo");
    ASSERT_EQ(symlink((path + ".fifo").c_str(), path.c_str()), 0);
}

class OddFile : public testing::TestWithParam<OddCase> {};

TEST_P(OddFile, RefusedUntouchedWithoutHanging) {
    Scratch s;
    const std::string table = s.path("keytab");
    GetParam().make(table);
    if (testing::Test::IsSkipped()) return;
    struct stat before, after;
    ASSERT_EQ(lstat(table.c_str(), &before), 0);
    const std::string names = listing(s.dir());
    const Result r = padmode_on(table);
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, error_line("read", table, GetParam().reason));
    ASSERT_EQ(lstat(table.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(listing(s.dir()), names) << "nothing made beside it";
}

INSTANTIATE_TEST_SUITE_P(Cases, OddFile, testing::Values(
    OddCase{"fifo", "not a regular file", make_fifo},
    OddCase{"socket", "not a regular file", make_socket},
    OddCase{"device", "not a regular file", make_device},
    OddCase{"directory", "Is a directory", make_directory},
    OddCase{"symlink_to_fifo", "not a regular file", make_link_to_fifo},
    OddCase{"dangling_symlink", "No such file or directory", make_dangling},
    OddCase{"over_1_mib", "larger than 1 MiB", make_large}),
    [](const auto& info) { return std::string(info.param.name); });

// A table of exactly 1 MiB is a table; an update that would make it larger is not written.
TEST(Size, OneMebibyteIsATable) {
    Scratch s;
    const std::string table = s.path("keytab");
    const std::string comment = "# " + std::string(60, '-') + "\n";
    std::string text = on_table;
    while (text.size() + comment.size() <= (1 << 20)) text += comment;
    text += std::string((1 << 20) - text.size() - 1, '#') + "\n";
    ASSERT_EQ(text.size(), 1u << 20);
    s.write("keytab", text);
    Result r = padmode_on(table);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(s.read("keytab") == text) << "the same keys again: the same table";
    // OFF needs no more room; the table of ON without those three lines would grow.
    const std::string unkeyed = text.substr(on_table.size()) + std::string(on_table.size(), '\n');
    s.write("keytab", unkeyed);
    r = padmode_on(table);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, error_line("write", table, "larger than 1 MiB"));
    EXPECT_TRUE(s.read("keytab") == unkeyed);
    EXPECT_EQ(listing(s.dir()), "keytab\n");
}

// A lock that the system refuses is a failure of its own: nothing is written unlocked.
TEST(Lock, RefusedLockIsAnError) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    Scratch s;
    const std::string table = s.path("keytab");
    s.write("keytab", "# old\n");
    const Result r = run(zqtest::Run{
        .program = "/usr/bin/strace",
        .args = {"-f", "-qq", "-o", "/dev/null", "-e", "inject=flock:error=ENOLCK", bin("padmode"), "ON"},
        .env = {"LC_ALL=C", "PADMODE_KEYTAB=" + table}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, error_line("lock", table, "No locks available"));
    EXPECT_EQ(s.read("keytab"), "# old\n");
}

// A symlink names the table: the file it names is replaced in its own directory, and the
// link stays.
TEST(Symlink, TheFileItNamesIsReplaced) {
    Scratch s;
    ASSERT_EQ(mkdir(s.path("real").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(s.path("links").c_str(), 0755), 0);
    s.write("real/kt", "# mine\n");
    ASSERT_EQ(symlink("../real/kt", s.path("links/keytab").c_str()), 0);
    const Result r = padmode_on(s.path("links/keytab"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(s.read("real/kt"), on_table + "# mine\n");
    struct stat st;
    ASSERT_EQ(lstat(s.path("links/keytab").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(listing(s.path("real")), "kt\n");
    EXPECT_EQ(listing(s.path("links")), "keytab\n");
}

// The new table keeps the old one's owner, group and permission bits, without set-id bits.
TEST(OwnerAndMode, KeptFromTheOldTable) {
    Scratch s;
    const std::string table = s.path("keytab");
    s.write("keytab", "");
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(chown(table.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(table.c_str(), 06640), 0);
    const Result r = padmode_on(table);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st;
    ASSERT_EQ(stat(table.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
}

// Root running PADMODE for a user's home makes the missing directories and the table as the
// user's, as the user would have made them.
TEST(OwnerAndMode, WhatRootMakesInAUsersDirectoryIsTheUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root";
    Scratch s;
    const std::string home = s.path("home");
    ASSERT_EQ(mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    const Result r = run(zqtest::Run{.program = bin("padmode"), .args = {"ON"}, .env = {"LC_ALL=C", "HOME=" + home}});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const char* made : {"/.local", "/.local/state", "/.local/state/zq", "/.local/state/zq/keytab"}) {
        struct stat st;
        ASSERT_EQ(stat((home + made).c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_uid, 65534u) << made;
        EXPECT_EQ(st.st_gid, 65534u) << made;
    }
    EXPECT_EQ(read_file(home + "/.local/state/zq/keytab"), on_table);
}

// One run at a time: while another holds the lock on the table's directory, a run waits.
TEST(Lock, RunWaitsWhileTheDirectoryIsLocked) {
    Scratch s;
    const int dir = open(s.dir().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(flock(dir, LOCK_EX), 0);
    std::atomic<bool> written_while_locked{false};
    std::thread release([&] {
        usleep(300000);
        written_while_locked = s.exists("keytab");
        flock(dir, LOCK_UN);
    });
    const Result r = padmode_on(s.path("keytab"));
    release.join();
    close(dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(written_while_locked);
    EXPECT_EQ(s.read("keytab"), on_table);
}

// A failed rename leaves the old table and nothing beside it.
TEST(Failure, RenameFailsWithNoTemporaryFileLeft) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    Scratch s;
    ASSERT_EQ(mkdir(s.path("t").c_str(), 0755), 0);
    const std::string table = s.path("t/keytab");
    write_file(table, "# old\n");
    const Result r = run(zqtest::Run{
        .program = "/usr/bin/strace",
        .args = {"-f", "-qq", "-o", "/dev/null", "-e", "inject=rename:error=EXDEV", bin("padmode"), "ON"},
        .env = {"LC_ALL=C", "PADMODE_KEYTAB=" + table}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, error_line("write", table, "Invalid cross-device link"));
    EXPECT_EQ(read_file(table), "# old\n");
    EXPECT_EQ(listing(s.path("t")), "keytab\n");
}

// A signal during the update waits for it: the table is replaced whole, no temporary file
// stays, and then the signal ends the run.
TEST(Failure, SignalDuringTheUpdateLeavesNoTemporaryFile) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    Scratch s;
    ASSERT_EQ(mkdir(s.path("t").c_str(), 0755), 0);
    const std::string table = s.path("t/keytab");
    for (const char* sig : {"SIGTERM", "SIGINT", "SIGHUP"}) {
        const Result r = run(zqtest::Run{
            .program = "/usr/bin/strace",
            .args = {"-qq", "-o", "/dev/null", "-e", std::string("inject=fsync:signal=") + sig + ":when=1",
                     bin("padmode"), "ON"},
            .env = {"LC_ALL=C", "PADMODE_KEYTAB=" + table}});
        EXPECT_NE(r.status, 0) << sig << ": the signal ends the run";
        ASSERT_EQ(listing(s.path("t")), "keytab\n") << sig;
        EXPECT_EQ(read_file(table), on_table) << sig;
        unlink(table.c_str());
    }
}

// A file size limit gives a write error with the system's reason, not an end by SIGXFSZ.
TEST(Failure, FileSizeLimitIsAWriteError) {
    Scratch s;
    const std::string table = s.path("keytab");
    s.write("keytab", "# old\n");
    const Result r = run(zqtest::Run{.program = "/usr/bin/prlimit",
                                     .args = {"--fsize=10", bin("padmode"), "ON"},
                                     .env = {"LC_ALL=C", "PADMODE_KEYTAB=" + table}});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, error_line("write", table, "File too large"));
    EXPECT_EQ(s.read("keytab"), "# old\n");
    EXPECT_EQ(listing(s.dir()), "keytab\n");
}

// A name too long for a path has a message of its own, naming where it came from.
TEST(Failure, NameTooLong) {
    const std::string long_name = "/tmp/" + std::string(5000, 'k');
    Result r = padmode_on(long_name);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "padmode: the key table's name from PADMODE_KEYTAB is too long\r\n");
    r = run(zqtest::Run{.program = bin("padmode"), .args = {"ON"}, .env = {"LC_ALL=C", "HOME=" + long_name}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "padmode: the key table's name from HOME is too long\r\n");
}

// At a UTF-8 terminal the error line's path and reason are the host's bytes, not Shift-JIS
// to be converted.
TEST(Failure, ErrorLineIsTheHostsBytes) {
    Scratch s;
    const std::string table = s.path("キー/none/keytab");
    zqtest::Run r = at_terminal("/bin/sh", s.dir(), {});
    r.args = {"-c", "exec \"$0\" ON 2>&1", bin("padmode")};
    r.env = {"LC_ALL=C.UTF-8", "PADMODE_KEYTAB=" + table};
    const Result res = run(r);
    EXPECT_EQ(res.status, 1);
    const std::string line = "padmode: cannot write the key table " + table + ": No such file or directory";
    EXPECT_EQ(res.out.substr(0, line.size()), line);
}

}  // namespace
