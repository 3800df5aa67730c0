// The key assignment service on Windows: a key table file stands in for the PC-98's, in the
// same form as on the other hosts (one line "0x1a 1b 01 00 00 00 00" per key number that
// has been set, in ascending order; lines of any other form kept after those). The file is
// %PADMODE_KEYTAB%, else %LOCALAPPDATA%\zq\keytab. A run's keys go into it together: read,
// updated and replaced whole (ReplaceFileW, which keeps the old file's attributes and
// security), under a lock on a lock file beside it, since a directory cannot be locked.
#include "platform/keyassign.hpp"

#include <cstdio>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "platform/start.hpp"
#include "platform/win32/win.hpp"

namespace plat {
namespace {

constexpr std::size_t table_limit = 1 << 20;

// Failures that are the program's own findings, beside the system's error numbers.
constexpr int no_place = -1;
constexpr int name_too_long = -2;
constexpr int not_regular = -3;
constexpr int too_large = -4;

struct Table {
    std::vector<std::pair<std::uint16_t, KeyData>> keys;  // ascending key numbers
    std::string others;                                   // lines of other forms, as read
};

Table pending;                            // what the run's calls set
wchar_t table_path[win::path_room];       // the table's name, as chosen
const wchar_t* path_from = L"";           // the variable that gave it
win::WidePath target;                     // the file that is the table: the name, or what its link names
const wchar_t* failed_action = L"read";  // of the failure reported

int failure(const wchar_t* action, int error) {
    failed_action = action;
    return error;
}

int last_error() {
    const DWORD e = GetLastError();
    return e != 0 ? static_cast<int>(e) : ERROR_GEN_FAILURE;
}

// The name ends in a file name, so that the temporary and lock files fit beside it.
int choose_path(bool make_directory) {
    constexpr std::size_t room = win::path_room - 16;
    DWORD n = GetEnvironmentVariableW(L"PADMODE_KEYTAB", table_path, room);
    if (n > 0) {
        path_from = L"PADMODE_KEYTAB";
        return n < room ? 0 : name_too_long;
    }
    static wchar_t base[win::path_room];
    n = GetEnvironmentVariableW(L"LOCALAPPDATA", base, room);
    if (n == 0) return no_place;
    path_from = L"LOCALAPPDATA";
    if (n >= room || _snwprintf(table_path, room, L"%ls\\zq\\keytab", base) < 0) return name_too_long;
    if (make_directory) {
        static win::WidePath dir;
        _snwprintf(base + n, room - n, L"\\zq");
        if (win::long_form(base, &dir)) CreateDirectoryW(dir.text, nullptr);
    }
    return 0;
}

// The table is the file that the name, or a symbolic link of that name, stands for.
int resolve_target() {
    if (!win::long_form(table_path, &target)) return ERROR_FILENAME_EXCED_RANGE;
    const DWORD attributes = GetFileAttributesW(target.text);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 0;
    const HANDLE h = CreateFileW(target.text, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    const DWORD n = GetFinalPathNameByHandleW(h, target.text, win::path_room - 16, FILE_NAME_NORMALIZED);
    const int error = n == 0 ? last_error() : n >= win::path_room - 16 ? ERROR_FILENAME_EXCED_RANGE : 0;
    CloseHandle(h);
    return error;
}

std::string key_line(std::uint16_t key, const KeyData& data) {
    char line[64];
    int n = std::snprintf(line, sizeof line, "0x%02x", key);
    for (std::uint8_t b : data) n += std::snprintf(line + n, sizeof line - n, " %02x", b);
    line[n++] = '\n';
    return std::string(line, static_cast<std::size_t>(n));
}

// A key's line as this program writes it, read in any letter case and with CR LF.
bool parse_key_line(const std::string& line, std::uint16_t* key, KeyData* data) {
    std::string plain = line;
    for (char& c : plain) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    if (plain.size() >= 2 && plain.compare(plain.size() - 2, 2, "\r\n") == 0) plain.erase(plain.size() - 2, 1);
    unsigned k, b[6];
    if (std::sscanf(plain.c_str(), "0x%4x %2x %2x %2x %2x %2x %2x", &k, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 7)
        return false;
    for (int i = 0; i < 6; ++i) (*data)[i] = static_cast<std::uint8_t>(b[i]);
    *key = static_cast<std::uint16_t>(k);
    return key_line(*key, *data) == plain;
}

void set_key(Table& t, std::uint16_t key, const KeyData& data) {
    auto at = t.keys.begin();
    while (at != t.keys.end() && at->first < key) ++at;
    if (at != t.keys.end() && at->first == key) at->second = data;
    else t.keys.insert(at, {key, data});
}

void parse_table(const std::string& text, Table& t) {
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        end = end == std::string::npos ? text.size() : end + 1;
        const std::string line = text.substr(pos, end - pos);
        std::uint16_t key;
        KeyData data;
        if (parse_key_line(line, &key, &data)) set_key(t, key, data);
        else t.others += line;
        pos = end;
    }
}

// Only a disk file of at most 1 MiB is a table: a device, a pipe or a directory under
// that name, or a larger file, is an error, left as it is.
int read_table(Table& t, bool* exists) {
    *exists = false;
    const HANDLE h = CreateFileW(target.text, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const int error = last_error();
        if (error == ERROR_FILE_NOT_FOUND) return 0;
        const DWORD attributes = GetFileAttributesW(target.text);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? win::error_is_directory
                                                                                                 : error;
    }
    *exists = true;
    BY_HANDLE_FILE_INFORMATION info;
    int error = GetFileType(h) != FILE_TYPE_DISK                   ? not_regular
                : !GetFileInformationByHandle(h, &info)            ? last_error()
                : info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? win::error_is_directory
                : info.nFileSizeHigh != 0 || info.nFileSizeLow > table_limit ? too_large
                                                                             : 0;
    std::string text;
    char buf[4096];
    while (error == 0) {
        DWORD n = 0;
        if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) error = last_error();
        if (error != 0 || n == 0) break;
        text.append(buf, n);
        if (text.size() > table_limit) error = too_large;
    }
    CloseHandle(h);
    if (error == 0) parse_table(text, t);
    return error;
}

bool retry_later(int error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}

// The new table replaces the old one whole, keeping its attributes and security; someone
// who has the old one open for a moment (a virus scanner) is waited for a little.
int replace_with(const wchar_t* temp, bool exists) {
    for (int attempt = 0;; ++attempt) {
        int error = 0;
        if (!exists) {
            if (MoveFileExW(temp, target.text, MOVEFILE_WRITE_THROUGH)) return 0;
            error = last_error();
            if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
                exists = true;
                continue;
            }
        } else if (ReplaceFileW(target.text, temp, nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
            return 0;
        } else if ((error = last_error()) == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            // The old table is gone already; the new one still has its temporary name.
            return MoveFileExW(temp, target.text, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : last_error();
        }
        if (!retry_later(error) || attempt == 20) return error;
        Sleep(50);
    }
}

// The new table goes to a file beside the old one first, so that it is never seen half
// written. Interrupts wait meanwhile, so that the temporary file is renamed or removed.
int write_table(const Table& t, bool exists) {
    std::string text;
    for (const auto& [key, data] : t.keys) text += key_line(key, data);
    text += t.others;
    static wchar_t temp[win::path_room];
    const InterruptsHeld held;
    HANDLE h = INVALID_HANDLE_VALUE;
    int error = 0;
    for (unsigned attempt = 0; h == INVALID_HANDLE_VALUE && attempt < 100; ++attempt) {
        const unsigned tag = (GetCurrentProcessId() * 7919u + GetTickCount() + attempt) & 0xFFFFFF;
        _snwprintf(temp, win::path_room, L"%ls.%06x", target.text, tag);
        h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        error = h == INVALID_HANDLE_VALUE ? last_error() : 0;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    if (error == 0) {
        DWORD n = 0;
        if (!text.empty() && (!WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) || n != text.size()))
            error = n != text.size() && GetLastError() == 0 ? ERROR_DISK_FULL : last_error();
        if (error == 0 && !FlushFileBuffers(h)) error = last_error();
        if (!CloseHandle(h) && error == 0) error = last_error();
        if (error == 0) error = replace_with(temp, exists);
        if (error != 0) DeleteFileW(temp);
    }
    return error;
}

// Runs take turns on the lock file beside the table, which stays for the next run.
HANDLE take_lock() {
    static wchar_t name[win::path_room];
    _snwprintf(name, win::path_room, L"%ls.lock", target.text);
    const HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    // A lock file that takes no lock (a device under that name) leaves the runs untimed, as
    // on a file system without locks.
    OVERLAPPED at{};
    LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
    return h;
}

// What the key reader uses: the table as it is when the first key is read.
struct ReaderTable {
    bool read;
    Table table;
};
ReaderTable reader;

// PC-98 MS-DOS's own data: f-1 to f-10, INS, DEL, the arrows and HOME/CLR.
bool default_data(std::uint16_t key, KeyData* data) {
    constexpr char function_keys[] = "STUVWEJPQZ";
    *data = KeyData{};
    if (key >= 0x01 && key <= 0x0A) *data = KeyData{0x1B, static_cast<std::uint8_t>(function_keys[key - 1])};
    else if (key == 0x17) *data = KeyData{0x1B, 'P'};
    else if (key == 0x18) *data = KeyData{0x1B, 'D'};
    else if (key == 0x19) *data = KeyData{0x0B};
    else if (key == 0x1A) *data = KeyData{0x08};
    else if (key == 0x1B) *data = KeyData{0x0C};
    else if (key == 0x1C) *data = KeyData{0x0A};
    else if (key == 0x1D) *data = KeyData{0x1A};
    else return false;
    return true;
}

}  // namespace

bool key_service_present() { return true; }

int key_assign(std::uint16_t key, const KeyData& data) {
    set_key(pending, key, data);
    return 0;
}

int key_assign_commit() {
    if (const int error = choose_path(true); error != 0) return error;
    if (const int error = resolve_target(); error != 0) return failure(L"read", error);
    const HANDLE lock = take_lock();
    if (lock == INVALID_HANDLE_VALUE) return failure(L"write", last_error());
    Table t;
    bool exists = false;
    int error = read_table(t, &exists);
    if (error != 0) {
        error = failure(L"read", error);
    } else {
        for (const auto& [key, data] : pending.keys) set_key(t, key, data);
        error = failure(L"write", write_table(t, exists));
    }
    CloseHandle(lock);
    return error;
}

void key_assign_report(int error) {
    static wchar_t line[win::path_room + 512];
    wchar_t reason[512];
    if (error == no_place) {
        _snwprintf(line, sizeof line / sizeof line[0],
                   L"padmode: no place for the key table: set PADMODE_KEYTAB or LOCALAPPDATA\n");
    } else if (error == name_too_long) {
        _snwprintf(line, sizeof line / sizeof line[0], L"padmode: the key table's name from %ls is too long\n", path_from);
    } else {
        if (error == not_regular) _snwprintf(reason, 512, L"not a regular file");
        else if (error == too_large) _snwprintf(reason, 512, L"larger than 1 MiB");
        else win::system_words_wide(error, reason, 512);
        _snwprintf(line, sizeof line / sizeof line[0], L"padmode: cannot %ls the key table %ls: %ls\n", failed_action,
                   table_path, reason);
    }
    win::err_wide(line);
}

namespace win {

bool key_table_data(std::uint16_t key, KeyData* data) {
    if (!reader.read) {
        reader.read = true;
        bool exists;
        if (choose_path(false) == 0 && resolve_target() == 0 && read_table(reader.table, &exists) != 0)
            reader.table = Table{};
    }
    for (const auto& [k, d] : reader.table.keys)
        if (k == key) {
            *data = d;
            return true;
        }
    return default_data(key, data);
}

}  // namespace win
}  // namespace plat
