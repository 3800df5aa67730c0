// Files on Windows, through the wide calls: names are case-insensitive already, and the
// name shown is the one on the disk. Only disk files are opened; a read-only attribute
// keeps a file from being written, whoever runs the program.
#include "platform/file.hpp"

#include <cwchar>

#include "platform/win32/win.hpp"

namespace plat {
namespace {

using win::handle_of;

int last_error() {
    const DWORD e = GetLastError();
    return e != 0 ? static_cast<int>(e) : ERROR_GEN_FAILURE;
}

// A directory cannot be opened as a file; Windows says only "access denied" then.
int open_error(const wchar_t* name) {
    const int error = last_error();
    if (error != ERROR_ACCESS_DENIED) return error;
    const DWORD attributes = GetFileAttributesW(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? win::error_is_directory
                                                                                             : error;
}

int open_disk_file(const char* name, bool update, File* file) {
    static win::WidePath path;
    if (!win::wide_path(name, &path)) return ERROR_INVALID_NAME;
    // Others may read and write it meanwhile, as on the other hosts: runs of ZQSET take
    // turns through file_lock, which Windows enforces.
    const DWORD access = update ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    const HANDLE h = CreateFileW(path.text, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return open_error(path.text);
    int error = 0;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK) error = win::error_not_disk_file;
    else if (!GetFileInformationByHandle(h, &info)) error = last_error();
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) error = win::error_is_directory;
    // Windows refuses administrators too; a file system that does not (Wine's) is held to it.
    else if (update && (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) error = ERROR_ACCESS_DENIED;
    if (error != 0) {
        CloseHandle(h);
        return error;
    }
    *file = win::file_of(h);
    return 0;
}

bool end_of_file(DWORD error) { return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE; }

// One read of at most a mebibyte: the count of a ReadFile call is 32-bit.
int read_some(HANDLE h, std::uint8_t* bytes, std::size_t count, const std::uint64_t* pos, DWORD* got) {
    const DWORD want = count < (1u << 20) ? static_cast<DWORD>(count) : 1u << 20;
    OVERLAPPED at{};
    if (pos) {
        at.Offset = static_cast<DWORD>(*pos);
        at.OffsetHigh = static_cast<DWORD>(*pos >> 32);
    }
    *got = 0;
    if (ReadFile(h, bytes, want, got, pos ? &at : nullptr)) return 0;
    const DWORD error = GetLastError();
    return end_of_file(error) ? 0 : static_cast<int>(error);
}

}  // namespace

int file_open_read(const char* name, File* file) { return open_disk_file(name, false, file); }
int file_open_update(const char* name, File* file) { return open_disk_file(name, true, file); }
// Windows matches every name without regard to letter case.
int file_open_exact(const char* name, File* file) { return open_disk_file(name, false, file); }

// The last part of the name as the directory holds it.
void file_resolve(const char* name, char* found, std::size_t cap) {
    if (cap == 0) return;
    std::size_t length = 0, last = 0;
    for (; name[length]; ++length) {
        if (name[length] == '\\' || name[length] == '/' || name[length] == ':') last = length + 1;
    }
    std::size_t n = 0;
    for (; n < length && n + 1 < cap; ++n) found[n] = name[n];
    found[n] = 0;
    bool wildcards = false;
    for (std::size_t i = last; i < length; ++i) wildcards = wildcards || name[i] == '*' || name[i] == '?';
    static win::WidePath path;
    WIN32_FIND_DATAW entry;
    if (last == length || wildcards || !win::wide_path(name, &path)) return;
    const HANDLE h = FindFirstFileW(path.text, &entry);
    if (h == INVALID_HANDLE_VALUE) return;
    FindClose(h);
    if (last < cap) win::to_cp932(entry.cFileName, wcslen(entry.cFileName), found + last, cap - last);
}

int file_read(File file, std::uint8_t* bytes, std::size_t count, std::size_t* got) {
    std::size_t done = 0;
    while (done < count) {
        DWORD n;
        if (const int error = read_some(handle_of(file), bytes + done, count - done, nullptr, &n); error != 0)
            return error;
        if (n == 0) break;
        done += n;
    }
    *got = done;
    return 0;
}

int file_read_at(File file, std::uint32_t pos, std::uint8_t* bytes, std::size_t count, std::size_t* got) {
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = std::uint64_t{pos} + done;
        DWORD n;
        if (const int error = read_some(handle_of(file), bytes + done, count - done, &at, &n); error != 0)
            return error;
        if (n == 0) break;
        done += n;
    }
    *got = done;
    return 0;
}

int file_size(File file, std::uint32_t* size) {
    LARGE_INTEGER n, start{};
    if (!GetFileSizeEx(handle_of(file), &n)) return last_error();
    if (!SetFilePointerEx(handle_of(file), start, nullptr, FILE_BEGIN)) return last_error();
    if (n.QuadPart > 0xFFFFFFFFll) return ERROR_FILE_TOO_LARGE;
    *size = static_cast<std::uint32_t>(n.QuadPart);
    return 0;
}

int file_flush(File file) { return FlushFileBuffers(handle_of(file)) ? 0 : last_error(); }

int file_close(File file) { return CloseHandle(handle_of(file)) ? 0 : last_error(); }

// FILETIME counts 100 ns from 1601.
FileTime time_of(LARGE_INTEGER t) {
    return FileTime{t.QuadPart / 10000000, static_cast<std::uint32_t>(t.QuadPart % 10000000) * 100};
}

// The volume and the file's index tell the file (hard links alike); its size, last-write
// time and change time tell it from itself after a change. The change time catches a copy
// that puts another file's bytes and last-write time into this one.
int file_id(File file, FileId* id) {
    BY_HANDLE_FILE_INFORMATION info;
    FILE_BASIC_INFO times;
    if (!GetFileInformationByHandle(handle_of(file), &info)) return last_error();
    if (!GetFileInformationByHandleEx(handle_of(file), FileBasicInfo, &times, sizeof times)) return last_error();
    if (info.nFileSizeHigh != 0) return ERROR_FILE_TOO_LARGE;
    *id = FileId{info.dwVolumeSerialNumber, std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow,
                 info.nFileSizeLow, time_of(times.LastWriteTime), time_of(times.ChangeTime)};
    return 0;
}

bool same_file(const FileId& a, const FileId& b) {
    const auto same_time = [](const FileTime& x, const FileTime& y) {
        return x.seconds == y.seconds && x.nanoseconds == y.nanoseconds;
    };
    return a.device == b.device && a.inode == b.inode && a.size == b.size && same_time(a.modified, b.modified) &&
           same_time(a.changed, b.changed);
}

// The lock is a byte far beyond the end of the file, not its data: Windows enforces byte
// range locks, and a lock on the data would keep everyone else from reading it. It is
// taken through a handle of its own, which outlives the caller's close of the file. A held
// lock is asked for again at short intervals, up to the bound.
int file_lock(File file, void (*waiting)(), Lock* lock) {
    HANDLE own;
    if (!DuplicateHandle(GetCurrentProcess(), handle_of(file), GetCurrentProcess(), &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return last_error();
    constexpr DWORD step_ms = 50;
    for (DWORD waited_ms = 0;; waited_ms += step_ms) {
        OVERLAPPED at{};
        at.OffsetHigh = 0x7FFFFFFF;
        if (LockFileEx(own, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
        const int error = last_error();
        if (error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION) break;  // no locks here
        if (error != ERROR_LOCK_VIOLATION || waited_ms >= lock_wait_seconds * 1000) {
            CloseHandle(own);
            return error;
        }
        if (waited_ms == 0 && waiting) waiting();
        Sleep(step_ms);
    }
    *lock = win::file_of(own);
    return 0;
}

void lock_release(Lock lock) {
    if (lock != -1) CloseHandle(handle_of(lock));
}

// A range of an ordinary file has its clusters already: only a sparse file can run out of
// room part-way. Its unallocated part must fit the free space; where the file system cannot
// tell its ranges, nothing can be known beforehand.
int file_reserve(File file, std::uint32_t pos, std::uint32_t count) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle_of(file), &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_SPARSE_FILE))
        return 0;
    FILE_ALLOCATED_RANGE_BUFFER query, ranges[16];
    query.FileOffset.QuadPart = pos;
    query.Length.QuadPart = count;
    DWORD bytes = 0;
    if (!DeviceIoControl(handle_of(file), FSCTL_QUERY_ALLOCATED_RANGES, &query, sizeof query, ranges, sizeof ranges,
                         &bytes, nullptr))
        return 0;
    std::uint64_t allocated = 0;
    const std::uint64_t end = std::uint64_t{pos} + count;
    for (DWORD i = 0; i < bytes / sizeof ranges[0]; ++i) {
        const std::uint64_t from = static_cast<std::uint64_t>(ranges[i].FileOffset.QuadPart);
        const std::uint64_t to = from + static_cast<std::uint64_t>(ranges[i].Length.QuadPart);
        const std::uint64_t a = from > pos ? from : pos, b = to < end ? to : end;
        if (b > a) allocated += b - a;
    }
    static wchar_t path[win::path_room], volume[win::path_room];
    ULARGE_INTEGER free_bytes;
    const DWORD n = GetFinalPathNameByHandleW(handle_of(file), path, win::path_room, FILE_NAME_NORMALIZED);
    if (n == 0 || n >= win::path_room || !GetVolumePathNameW(path, volume, win::path_room) ||
        !GetDiskFreeSpaceExW(volume, &free_bytes, nullptr, nullptr))
        return 0;
    return count - allocated > free_bytes.QuadPart ? ERROR_DISK_FULL : 0;
}

bool file_missing(int error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Windows matches every name regardless of letter case: no name has variants that count.
std::size_t file_case_variants(const char*, char* text, std::size_t cap) {
    if (cap > 0) text[0] = 0;
    return 0;
}

Reason error_reason(int error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_BAD_NETPATH: return Reason::missing;
    case ERROR_ACCESS_DENIED: return Reason::denied;
    case ERROR_PRIVILEGE_NOT_HELD: return Reason::not_permitted;
    case win::error_is_directory: return Reason::is_directory;
    case win::error_not_disk_file: return Reason::not_regular;
    case ERROR_DIRECTORY: return Reason::not_directory;
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return Reason::no_space;
    case 1295: return Reason::quota;  // ERROR_DISK_QUOTA_EXCEEDED
    case ERROR_WRITE_PROTECT: return Reason::read_only;
    case ERROR_CRC: case ERROR_READ_FAULT: case ERROR_WRITE_FAULT: case ERROR_GEN_FAILURE: case ERROR_IO_DEVICE:
        return Reason::io_error;
    case ERROR_FILE_TOO_LARGE: return Reason::too_large;
    case ERROR_NOT_ENOUGH_MEMORY: case ERROR_OUTOFMEMORY: return Reason::no_memory;
    case ERROR_FILENAME_EXCED_RANGE: return Reason::name_too_long;
    case ERROR_CANT_RESOLVE_FILENAME: return Reason::loop;
    case ERROR_TOO_MANY_OPEN_FILES: return Reason::too_many_open;
    case ERROR_BUSY: case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return Reason::busy;
    default: return Reason::other;
    }
}

void error_text(int error, char* text, std::size_t cap) { win::system_words(error, text, cap); }

}  // namespace plat
