#include "platform/posix/keytable.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/keytab.hpp"
#include "platform/posix/host.hpp"

namespace plat::host {
namespace {

// The key table's texts. They hold the host's own bytes (a path, the system's words), which
// are never converted.
//   no place:      キーテーブルの置き場所がありません: PADMODE_KEYTAB か HOME を設定してください
//   name too long: %s から得たキーテーブルの名前が長すぎます
//   cannot ...:    キーテーブル %s を読めません (書けません、ロックできません): %s
//   defaults:      ; 既定のキーを使います
constexpr const char* no_place_text = "%s: no place for the key table: set PADMODE_KEYTAB or HOME%s\n";
constexpr const char* too_long_text = "%s: the key table's name from %s is too long%s\n";
constexpr const char* cannot_text = "%s: cannot %s the key table %s: %s%s\n";
constexpr const char* not_regular_text = "not a regular file";
constexpr const char* too_large_text = "larger than 1 MiB";
constexpr const char* defaults_text = "; using the default keys";

constexpr KeyResult done{KeyAction::none, KeyReason::system, 0};

KeyResult failed(KeyAction action, int error) { return {action, KeyReason::system, error}; }
KeyResult found(KeyAction action, KeyReason reason) { return {action, reason, 0}; }

const char* usable(const char* value) { return value && *value ? value : nullptr; }

const char* variable_of(PathSource source) {
    switch (source) {
    case PathSource::keytab_variable: return "PADMODE_KEYTAB";
    case PathSource::state_home: return "XDG_STATE_HOME";
    case PathSource::home: return "HOME";
    }
    return "";
}

const char* action_word(KeyAction action) {
    switch (action) {
    case KeyAction::lock: return "lock";
    case KeyAction::read: return "read";
    default: return "write";
    }
}

}  // namespace

KeyResult choose_table_path(TablePath& path) {
    int n;
    if (const char* named = usable(getenv("PADMODE_KEYTAB"))) {
        path.source = PathSource::keytab_variable;
        n = snprintf(path.name, sizeof path.name, "%s", named);
    } else if (const char* state = usable(getenv("XDG_STATE_HOME")); state && state[0] == '/') {
        path.source = PathSource::state_home;
        n = snprintf(path.name, sizeof path.name, "%s/zq/keytab", state);
    } else if (const char* home = usable(getenv("HOME"))) {
        path.source = PathSource::home;
        n = snprintf(path.name, sizeof path.name, "%s/.local/state/zq/keytab", home);
    } else {
        path.name[0] = 0;
        return found(KeyAction::name, KeyReason::no_place);
    }
    if (n < 0 || static_cast<size_t>(n) + temp_suffix >= sizeof path.name)
        return found(KeyAction::name, KeyReason::name_too_long);
    return done;
}

// A device, FIFO or socket is neither opened for long nor read: its status is looked at
// first, and the open does not wait.
KeyResult read_table(const char* path, bool follow, std::span<char> text, TableFile& file) {
    file.exists = false;
    file.size = 0;
    const int looked = follow ? stat(path, &file.st) : lstat(path, &file.st);
    if (looked == 0 && S_ISDIR(file.st.st_mode)) return failed(KeyAction::read, EISDIR);
    if (looked == 0 && !S_ISREG(file.st.st_mode)) return found(KeyAction::read, KeyReason::not_regular);
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return errno == ENOENT ? done : failed(KeyAction::read, errno);
    file.exists = true;
    KeyResult result = done;
    if (fstat(fd, &file.st) != 0) result = failed(KeyAction::read, errno);
    else if (!S_ISREG(file.st.st_mode)) result = found(KeyAction::read, KeyReason::not_regular);
    while (result.action == KeyAction::none) {
        const ssize_t r = read(fd, text.data() + file.size, text.size() - file.size);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) result = failed(KeyAction::read, errno);
        if (r <= 0) break;
        file.size += static_cast<size_t>(r);
        if (file.size > keytab::size_limit) result = found(KeyAction::read, KeyReason::too_large);
    }
    close(fd);
    return result;
}

void report_table(const char* program, const KeyResult& result, const TablePath& path, bool defaults) {
    const char* tail = defaults ? defaults_text : "";
    char line[2 * PATH_MAX];
    if (result.reason == KeyReason::no_place) {
        snprintf(line, sizeof line, no_place_text, program, tail);
    } else if (result.reason == KeyReason::name_too_long) {
        snprintf(line, sizeof line, too_long_text, program, variable_of(path.source), tail);
    } else {
        const char* reason = result.reason == KeyReason::not_regular ? not_regular_text
                             : result.reason == KeyReason::too_large ? too_large_text
                                                                     : strerror(result.error);
        snprintf(line, sizeof line, cannot_text, program, action_word(result.action), path.name, reason, tail);
    }
    err_host_bytes(line);
}

}  // namespace plat::host
