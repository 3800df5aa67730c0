// The Windows layer's own calls: the file identity that the store checks, the lock that
// outlives the file's close, the name on the disk, read-only files, the command line as
// the C runtime splits it, and CP932 at the edges.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/file.hpp"
#include "platform/win32/win.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"
#include "tests/win32/wide.hpp"
#include "tests/win32/windows.hpp"

namespace {

using namespace zqtest;
namespace fs = std::filesystem;

plat::FileId id_of(const std::string& path) {
    plat::File f;
    plat::FileId id{};
    EXPECT_EQ(plat::file_open_read(path.c_str(), &f), 0) << path;
    EXPECT_EQ(plat::file_id(f, &id), 0);
    plat::file_close_unwritten(f);
    return id;
}

void overwrite_at(const std::string& path, long long at, const std::string& bytes) {
    const HANDLE h =
        CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER pos;
    pos.QuadPart = at;
    DWORD n;
    SetFilePointerEx(h, pos, nullptr, FILE_BEGIN);
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

// What the store compares: the file as the load saw it, and as it is now.
TEST(FileIdentity, TellsAChangedFileFromTheSame) {
    Scratch s;
    s.write("ZQ.EXE", std::string(4096, 'a'));
    ASSERT_TRUE(CreateHardLinkW(wide(s.path("LINK.EXE")).c_str(), wide(s.path("ZQ.EXE")).c_str(), nullptr));
    const plat::FileId first = id_of(s.path("ZQ.EXE"));
    EXPECT_TRUE(plat::same_file(first, id_of(s.path("ZQ.EXE"))));
    EXPECT_TRUE(plat::same_file(first, id_of(s.path("LINK.EXE")))) << "a hard link is the same file";

    Sleep(20);
    overwrite_at(s.path("ZQ.EXE"), 100, "b");
    const plat::FileId written = id_of(s.path("ZQ.EXE"));
    EXPECT_FALSE(plat::same_file(first, written)) << "a byte written, the size kept";

    // A copy of another file of the same size, its last-write time taken along.
    s.write("OTHER.EXE", std::string(4096, 'c'));
    ASSERT_TRUE(CopyFileW(wide(s.path("OTHER.EXE")).c_str(), wide(s.path("ZQ.EXE")).c_str(), FALSE));
    EXPECT_FALSE(plat::same_file(written, id_of(s.path("ZQ.EXE"))));
    s.write("NEW.EXE", std::string(4096, 'a'));
    EXPECT_FALSE(plat::same_file(id_of(s.path("NEW.EXE")), first)) << "another file";
}

bool lock_is_free(const std::string& path) {
    const HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    OVERLAPPED at{};
    at.OffsetHigh = 0x7FFFFFFF;
    const bool free = LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
    CloseHandle(h);
    return free;
}

int waits = 0;
void count_wait() { ++waits; }

// The lock lasts from file_lock to lock_release, over the close of the file it was taken
// on; one held elsewhere is waited for, saying so once, up to the bound.
TEST(FileLock, HeldAcrossTheCloseAndBounded) {
    Scratch s;
    s.write("ZQ.EXE", "x");
    plat::File f;
    ASSERT_EQ(plat::file_open_read(s.path("ZQ.EXE").c_str(), &f), 0);
    plat::Lock lock;
    ASSERT_EQ(plat::file_lock(f, count_wait, &lock), 0);
    plat::file_close_unwritten(f);
    EXPECT_FALSE(lock_is_free(s.path("ZQ.EXE")));
    ASSERT_EQ(plat::file_open_read(s.path("ZQ.EXE").c_str(), &f), 0);
    plat::Lock second;
    const DWORD from = GetTickCount();
    EXPECT_EQ(plat::file_lock(f, count_wait, &second), ERROR_LOCK_VIOLATION);
    EXPECT_GE(GetTickCount() - from, plat::lock_wait_seconds * 1000 - 100);
    EXPECT_EQ(waits, 1);
    plat::file_close_unwritten(f);
    plat::lock_release(lock);
    EXPECT_TRUE(lock_is_free(s.path("ZQ.EXE")));
    EXPECT_EQ(read_file(s.path("ZQ.EXE")), "x") << "the data stays readable and the lock writes nothing";
}

TEST(FileNames, ShownAsOnTheDisk) {
    Scratch s;
    s.write("Zq.Cfg", "");
    char found[64];
    plat::file_resolve((s.dir() + "\\zq.cfg").c_str(), found, sizeof found);
    EXPECT_EQ(std::string(found), s.dir() + "\\Zq.Cfg");
    plat::file_resolve("zq.cfg", found, sizeof found);
    EXPECT_EQ(std::string(found), "zq.cfg") << "not there: as given";
    plat::file_resolve("z*.cfg", found, sizeof found);
    EXPECT_EQ(std::string(found), "z*.cfg") << "no wildcards";
    plat::file_resolve(s.path("Zq.Cfg").c_str(), found, 8);
    EXPECT_EQ(std::string(found).size(), 7u) << "cut to the room";
}

// Windows keeps administrators from writing a read-only file; Wine does not keep root, so
// the layer holds itself to the attribute.
TEST(FileOpen, ReadOnlyAttributeAndWhatIsNoFile) {
    Scratch s;
    s.write("ZQ.EXE", "x");
    fs::permissions(s.path("ZQ.EXE"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    plat::File f;
    EXPECT_EQ(plat::file_open_update(s.path("ZQ.EXE").c_str(), &f), ERROR_ACCESS_DENIED);
    ASSERT_EQ(plat::file_open_read(s.path("ZQ.EXE").c_str(), &f), 0);
    plat::file_close_unwritten(f);
    EXPECT_EQ(plat::file_open_read(s.dir().c_str(), &f), plat::win::error_is_directory);
    EXPECT_EQ(plat::file_open_read("NUL", &f), plat::win::error_not_disk_file);
    EXPECT_TRUE(plat::file_missing(plat::file_open_read(s.path("none").c_str(), &f)));
    EXPECT_TRUE(plat::file_missing(plat::file_open_read(s.path("none\\none").c_str(), &f)));
    char words[80];
    plat::error_text(ERROR_FILE_NOT_FOUND, words, sizeof words);
    EXPECT_EQ(std::string(words), system_words(ERROR_FILE_NOT_FOUND));
}

// Each argument as the C runtime splits the command line, handed over in CP932; each one
// that names a file opens it, also with characters that CP932 lacks.
TEST(CommandLine, SplitAsTheRuntimeDoesAndWideNamesOpen) {
    Scratch s;
    write_wide_named(s.dir() + "\\é€.txt", "");
    write_wide_named(s.dir() + "\\設定.txt", "");
    const struct {
        std::wstring tail;
        std::string lines;
    } cases[] = {
        {L"a b\tc", "61\n62\n63\n"},
        {L"\"a b\" \"\"", "612062\n\n"},
        {L"a\\\\\\\"b \\\\\"c d\"", "615c2262\n5c632064\n"},   // a\\\"b \\"c d"
        {L"a\\b \"x\"\"y\"", "615c62\n782279\n"},              // backslashes kept; "" inside quotes
        {L"é€.txt 設定.txt", "3f3f2e747874 opens\n90dd92e82e747874 opens\n"},
    };
    for (const auto& c : cases) {
        const std::wstring line = L"\"" + wide(bin("showargs")) + L"\" " + c.tail;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
        HANDLE r, w;
        CreatePipe(&r, &w, &sa, 0);
        SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
        si.hStdOutput = w;
        si.hStdError = w;
        PROCESS_INFORMATION pi;
        std::wstring mutable_line = line;
        ASSERT_TRUE(CreateProcessW(nullptr, mutable_line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr,
                                   wide(s.dir()).c_str(), &si, &pi));
        CloseHandle(w);
        std::string out;
        char buf[256];
        DWORD n;
        while (ReadFile(r, buf, sizeof buf, &n, nullptr) && n > 0) out.append(buf, n);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        CloseHandle(r);
        EXPECT_EQ(without_cr(out), c.lines) << narrow(c.tail);
    }
}

TEST(Cp932, AtTheEdges) {
    wchar_t w[16];
    ASSERT_TRUE(plat::win::to_wide("\x82\xa0\xb1" "a", 4, w, 16));
    EXPECT_EQ(std::wstring(w), L"\u3042\uff71a");
    EXPECT_FALSE(plat::win::to_wide("\x82", 1, w, 16)) << "a lead byte alone";
    EXPECT_FALSE(plat::win::to_wide("\x82\x20", 2, w, 16)) << "no character";
    char b[16];
    bool lossy = false;
    EXPECT_EQ(plat::win::to_cp932(L"\u3042\U0001F600x", 4, b, 16, &lossy), 4u);
    EXPECT_EQ(std::string(b), "\x82\xa0?x") << "a character beyond the BMP is one '?'";
    EXPECT_TRUE(lossy);
    EXPECT_EQ(plat::win::to_cp932(L"\u3042\u3042", 2, b, 4), 2u) << "a pair that does not fit is left out";
}

}  // namespace
