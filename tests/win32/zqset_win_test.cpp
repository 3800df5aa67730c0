// zqset.exe on what Windows gives it beside pipes: keys from a file, output to a file and to
// NUL, a folder with a Japanese name, the lock that runs take turns on, whose
// wait for it has a bound, and a disk that is full.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"
#include "tests/win32/redirect.hpp"
#include "tests/win32/wide.hpp"
#include "tests/win32/windows.hpp"

namespace {

using namespace zqtest;

const std::string patched_out = texts::crlf(texts::zqset_banner + texts::updating);

Run zqset(const Scratch& s, const std::string& keys = "y") {
    return Run{.program = bin("zqset"), .dir = s.dir(), .input = keys};
}

// Keys are read one by one: what follows the answer stays in the file for whoever reads on.
TEST(ZqsetFiles, KeysFromAFileLeaveTheRestUnread) {
    Scratch s;
    make_case_files(patched_case(), s.dir());
    const std::string before = s.read("ZQ.EXE");
    s.write("keys.txt", "x\x03n" "Y rest");
    long long left_at = -1;
    const Result r = run_redirected(zqset(s, ""), {.input = s.path("keys.txt"), .input_left_at = &left_at});
    EXPECT_EQ(r.status, 78);
    EXPECT_EQ(r.out, texts::crlf(texts::zqset_banner));
    EXPECT_EQ(left_at, 3);
    EXPECT_TRUE(s.read("ZQ.EXE") == before);
}

TEST(ZqsetFiles, OutputToAFileIsTheSameBytes) {
    Scratch s;
    make_case_files(patched_case(), s.dir());
    const Result r = run_redirected(zqset(s), {.output = s.path("out.txt")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.read("out.txt"), patched_out);
    EXPECT_TRUE(s.read("ZQ.EXE") == expected_exe(patched_case()));
}

TEST(ZqsetFiles, NulAsInputAndOutput) {
    Scratch s;
    make_case_files(patched_case(), s.dir());
    const std::string before = s.read("ZQ.EXE");
    const Result declined = run_redirected(zqset(s, ""), {.input = "NUL"});
    EXPECT_EQ(declined.status, 78) << "the end of input declines";
    EXPECT_TRUE(s.read("ZQ.EXE") == before);
    const Result patched = run_redirected(zqset(s), {.output = "NUL"});
    EXPECT_EQ(patched.status, 0);
    EXPECT_TRUE(s.read("ZQ.EXE") == expected_exe(patched_case()));
}

TEST(ZqsetFiles, FolderWithAJapaneseName) {
    Scratch s;
    const std::string dir = s.dir() + "\\ＺＱ設定";
    ASSERT_TRUE(CreateDirectoryW(wide(dir).c_str(), nullptr));
    write_wide_named(dir + "\\zq.cfg", "UP\nedit $F\n");
    write_wide_named(dir + "\\ZQ.EXE", case_exe(patched_case().exe.value()));
    const Result r = run({.program = bin("zqset"), .dir = dir, .input = "y"});
    EXPECT_EQ(r.status, 0) << r.out;
    ZqsetCase c = patched_case();
    c.attr_edits = {{336, std::string("\x01\x00", 2)}};
    c.user_slots = {"edit $F"};
    EXPECT_TRUE(read_wide_named(dir + "\\ZQ.EXE") == expected_exe(c));
}

// Another run that holds the lock (a byte beyond the end of ZQ.EXE) is waited for.
class Held {
public:
    explicit Held(const std::string& path) {
        h_ = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
        OVERLAPPED at{};
        at.OffsetHigh = 0x7FFFFFFF;
        locked_ = LockFileEx(h_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
    }
    ~Held() { CloseHandle(h_); }
    bool locked() const { return locked_; }
    void release() {
        CloseHandle(h_);
        h_ = nullptr;
    }

private:
    HANDLE h_;
    BOOL locked_;
};

struct Background {
    std::atomic<bool> done{false};
    Result result;
    std::thread thread;
    explicit Background(Run r) : thread([this, r] {
        result = run(r);
        done = true;
    }) {}
    ~Background() {
        if (thread.joinable()) thread.join();
    }
};

TEST(ZqsetLock, AnotherRunHoldingTheLockIsWaitedFor) {
    Scratch s;
    make_case_files(patched_case(), s.dir());
    const std::string before = s.read("ZQ.EXE");
    Held other(s.path("ZQ.EXE"));
    ASSERT_TRUE(other.locked());
    Background zqset_run(zqset(s));
    Sleep(1500);
    EXPECT_FALSE(zqset_run.done) << "ZQSET went on while another run held the lock";
    EXPECT_TRUE(s.read("ZQ.EXE") == before);
    other.release();
    zqset_run.thread.join();
    EXPECT_EQ(zqset_run.result.status, 0);
    EXPECT_EQ(zqset_run.result.out, patched_out);
    EXPECT_EQ(zqset_run.result.err, texts::crlf(texts::in_use));
    EXPECT_TRUE(s.read("ZQ.EXE") == expected_exe(patched_case()));
}

// The wait has a bound: then nothing is read or written, as when the file cannot be opened.
TEST(ZqsetLock, TheWaitEnds) {
    Scratch s;
    make_case_files(patched_case(), s.dir());
    const std::string before = s.read("ZQ.EXE");
    Held other(s.path("ZQ.EXE"));
    ASSERT_TRUE(other.locked());
    const Result r = run(zqset(s));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, texts::crlf(texts::zqset_banner + texts::updating + texts::open_error));
    EXPECT_EQ(r.err, texts::crlf(texts::in_use));
    EXPECT_TRUE(s.read("ZQ.EXE") == before);
}

// A small volume (a tmpfs of 256 KiB that the test fixture mounts, where it may) filled up,
// and a ZQ.EXE whose user program block lies in a hole of the file: its write finds the disk
// full, the status is Windows' number for it, and the block written before is put back.
TEST(ZqsetDiskFull, StatusIsWindowsNumber) {
    const char* volume = std::getenv("ZQ_SMALL_VOLUME");
    std::string dir = volume ? std::string("Z:") + volume : "";
    for (char& c : dir)
        if (c == '/') c = '\\';
    if (dir.empty() || GetFileAttributesW(wide(dir + "\\.small").c_str()) == INVALID_FILE_ATTRIBUTES)
        GTEST_SKIP() << "no small volume here (a tmpfs mounted by the small_volume fixture, as root)";
    const std::string exe = dir + "\\ZQ.EXE";
    write_wide_named(dir + "\\zq.cfg", "SA 14\n");
    write_wide_named(exe, make_exe(8192, {{Marker::attr, 1000}, {Marker::user, 8192 - 24}}));
    {
        const HANDLE h = CreateFileW(wide(exe).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        LARGE_INTEGER end;
        end.QuadPart = 65536;
        ASSERT_TRUE(SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h));
        CloseHandle(h);
    }
    const std::string before = read_wide_named(exe);
    const HANDLE filler =
        CreateFileW(wide(dir + "\\filler").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const std::string block(4096, 'f');
    DWORD n;
    while (WriteFile(filler, block.data(), 4096, &n, nullptr) && n == 4096) {
    }
    CloseHandle(filler);
    const Result r = run({.program = bin("zqset"), .dir = dir, .input = "y"});
    const std::string after = read_wide_named(exe);
    DeleteFileW(wide(dir + "\\filler").c_str());
    DeleteFileW(wide(exe).c_str());
    DeleteFileW(wide(dir + "\\zq.cfg").c_str());
    EXPECT_EQ(r.status, ERROR_DISK_FULL);
    EXPECT_EQ(r.out, texts::crlf(texts::zqset_banner + texts::updating + texts::write_error));
    EXPECT_TRUE(after == before) << first_difference(after, before);
}

}  // namespace
