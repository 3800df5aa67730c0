// The key assignment service on Windows: a key table file (platform/host/keytab.hpp) stands
// in for the PC-98's, as on the other hosts. It is %PADMODE_KEYTAB%, else
// %LOCALAPPDATA%\zq\keytab. A run's keys go into it together: read, updated and replaced
// whole (ReplaceFileW, which keeps the old file's attributes and security), under a lock on
// a lock file beside it, since a directory cannot be locked.
#include "platform/keyassign.hpp"

#include <cwchar>

#include "platform/console.hpp"
#include "platform/host/keytab.hpp"
#include "platform/host/keytab_message.hpp"
#include "platform/host/pc98keys.hpp"
#include "platform/start.hpp"
#include "platform/win32/win.hpp"

namespace plat {
namespace {

constexpr KeyResult done{KeyAction::none, KeyReason::system, 0};

KeyResult failed(KeyAction action, int error) {
    return error == 0 ? done : KeyResult{action, KeyReason::system, error};
}
KeyResult found(KeyAction action, KeyReason reason) { return {action, reason, 0}; }

int last_error() {
    const DWORD e = GetLastError();
    return e != 0 ? static_cast<int>(e) : ERROR_GEN_FAILURE;
}

// The table's name as chosen, and the variable that gave it: messages name them.
struct TablePath {
    wchar_t name[win::path_room];
    const char* variable;
};

// Room is left for the suffixes of the temporary and the lock file.
constexpr std::size_t suffix_room = 16;

KeyResult choose_table_path(TablePath& path, bool make_directory) {
    constexpr DWORD room = win::path_room - suffix_room;
    path.variable = "LOCALAPPDATA";
    DWORD n = GetEnvironmentVariableW(L"PADMODE_KEYTAB", path.name, room);
    if (n > 0) {
        path.variable = "PADMODE_KEYTAB";
        return n < room ? done : found(KeyAction::name, KeyReason::name_too_long);
    }
    static wchar_t base[win::path_room];
    n = GetEnvironmentVariableW(L"LOCALAPPDATA", base, room);
    path.name[0] = 0;
    if (n == 0) return found(KeyAction::name, KeyReason::no_place);
    if (n >= room - 10) return found(KeyAction::name, KeyReason::name_too_long);
    _snwprintf(path.name, room, L"%ls\\zq\\keytab", base);
    if (make_directory) {
        // A folder that cannot be made shows as the table's lock or write failing.
        _snwprintf(base + n, room - n, L"\\zq");
        static win::WidePath dir;
        if (win::long_form(base, &dir)) CreateDirectoryW(dir.text, nullptr);
    }
    return done;
}

// The file that is the table: the name, or what a symbolic link of that name stands for.
int resolve_target(const TablePath& path, win::WidePath& target) {
    if (!win::long_form(path.name, &target)) return ERROR_FILENAME_EXCED_RANGE;
    const DWORD attributes = GetFileAttributesW(target.text);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return 0;
    const HANDLE h = CreateFileW(target.text, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return last_error();
    const DWORD n = GetFinalPathNameByHandleW(h, target.text, win::path_room - suffix_room, FILE_NAME_NORMALIZED);
    const int error = n == 0 ? last_error() : n >= win::path_room - suffix_room ? ERROR_FILENAME_EXCED_RANGE : 0;
    CloseHandle(h);
    return error;
}

// Only a disk file of at most keytab::size_limit bytes is a table: a device or a folder
// under that name is an error, left as it is; a missing file (or folder) an empty table.
KeyResult read_table(const wchar_t* name, std::span<char> text, bool* exists, std::size_t* size) {
    *exists = false;
    *size = 0;
    const HANDLE h = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const int error = last_error();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return done;  // its folder too
        const DWORD attributes = GetFileAttributesW(name);
        const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        return failed(KeyAction::read, folder ? win::error_is_directory : error);
    }
    *exists = true;
    BY_HANDLE_FILE_INFORMATION info;
    KeyResult result = done;
    if (GetFileType(h) != FILE_TYPE_DISK) result = found(KeyAction::read, KeyReason::not_regular);
    else if (!GetFileInformationByHandle(h, &info)) result = failed(KeyAction::read, last_error());
    else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        result = failed(KeyAction::read, win::error_is_directory);
    while (result.action == KeyAction::none) {
        if (*size == text.size()) {
            result = found(KeyAction::read, KeyReason::too_large);
            break;
        }
        DWORD n = 0;
        const DWORD want = static_cast<DWORD>(text.size() - *size);
        if (!ReadFile(h, text.data() + *size, want, &n, nullptr)) result = failed(KeyAction::read, last_error());
        if (result.action != KeyAction::none || n == 0) break;
        *size += n;
        if (*size > keytab::size_limit) result = found(KeyAction::read, KeyReason::too_large);
    }
    CloseHandle(h);
    return result;
}

// The system's words and the names, as every host writes the line.
void report(const char* program, const KeyResult& result, const TablePath& path, bool defaults) {
    static char line[2 * win::path_room], name[2 * win::path_room];
    char words[256];
    win::to_cp932(path.name, wcslen(path.name), name, sizeof name);
    win::system_words(result.error, words, sizeof words);
    keytab::failure_line(result, {program, name, path.variable, words}, defaults, line);
    err_host_bytes(line, text_length(line));
}

keytab::KeySet pending;  // what the run's calls set
keytab::KeySet keys;     // the table's keys, pending over them
char old_text[keytab::size_limit + 1];
char new_text[keytab::size_limit];
TablePath table_path;
win::WidePath target;

bool retry_later(int error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED;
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
            const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
            return MoveFileExW(temp, target.text, flags) ? 0 : last_error();
        }
        if (!retry_later(error) || attempt == 20) return error;
        Sleep(50);
    }
}

// The new table goes to a file beside the old one first, so that it is never seen half
// written. Interrupts wait meanwhile, so that the temporary file is renamed or removed.
int replace_table(std::size_t size, bool exists) {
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
    if (error != 0) return error;
    DWORD n = 0;
    if (size > 0 && !WriteFile(h, new_text, static_cast<DWORD>(size), &n, nullptr)) error = last_error();
    else if (n != size) error = ERROR_DISK_FULL;
    if (error == 0 && !FlushFileBuffers(h)) error = last_error();
    if (!CloseHandle(h) && error == 0) error = last_error();
    if (error == 0) error = replace_with(temp, exists);
    if (error != 0) DeleteFileW(temp);
    return error;
}

KeyResult update_table() {
    bool exists;
    std::size_t size;
    const KeyResult read = read_table(target.text, old_text, &exists, &size);
    if (read.action != KeyAction::none) return read;
    const std::span<const char> text(old_text, size);
    keytab::read_keys(text, keys);
    keytab::set_keys(keys, pending);
    const std::size_t length = keytab::write_table(keys, text, new_text);
    if (length == keytab::too_large) return found(KeyAction::write, KeyReason::too_large);
    return failed(KeyAction::write, replace_table(length, exists));
}

// Runs take turns on the lock file beside the table, which stays for the next run. A file
// there that takes no lock (a device under that name) leaves the runs untimed, as a file
// system without locks does.
KeyResult take_lock(HANDLE* lock) {
    static wchar_t name[win::path_room];
    _snwprintf(name, win::path_room, L"%ls.lock", target.text);
    *lock = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (*lock == INVALID_HANDLE_VALUE) return failed(KeyAction::lock, last_error());
    OVERLAPPED at{};
    if (!LockFileEx(*lock, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) && GetFileType(*lock) == FILE_TYPE_DISK) {
        const int error = last_error();
        CloseHandle(*lock);
        return failed(KeyAction::lock, error);
    }
    return done;
}

}  // namespace

bool key_service_present() { return true; }

void key_assign(std::uint16_t key, const KeyData& data) { keytab::set_key(pending, key, data); }

KeyResult key_assign_commit() {
    if (const KeyResult r = choose_table_path(table_path, true); r.action != KeyAction::none) return r;
    if (const int error = resolve_target(table_path, target); error != 0) return failed(KeyAction::read, error);
    HANDLE lock;
    KeyResult result = take_lock(&lock);
    if (result.action != KeyAction::none) return result;
    result = update_table();
    CloseHandle(lock);
    return result;
}

void key_assign_report(const KeyResult& result) { report("padmode", result, table_path, false); }

namespace win {

// PC-98 MS-DOS's keys under the key table's: a missing table means the defaults, one that
// cannot be read a line on standard error and the defaults.
void load_key_map(pc98::KeyMap& map, const char* program) {
    map = pc98::default_keys();
    TablePath path;
    KeyResult r = choose_table_path(path, false);
    if (r.reason == KeyReason::no_place) return;
    static win::WidePath name;
    if (r.action == KeyAction::none) {
        const int error = resolve_target(path, name);
        r = failed(KeyAction::read, error);
    }
    bool exists;
    std::size_t size = 0;
    if (r.action == KeyAction::none) r = read_table(name.text, old_text, &exists, &size);
    if (r.action != KeyAction::none) {
        report(program, r, path, true);
        return;
    }
    pc98::apply_table(map, std::span(old_text, size));
}

}  // namespace win
}  // namespace plat
