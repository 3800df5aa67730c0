/*
 * Picks the path of the key table from the environment, reads the file into the caller's buffer
 * and turns a failure into one line of text. The three steps share a KeyResult, whose action is
 * none on success and otherwise names the step that failed. The path step also records in
 * TablePath which variable supplied the name, and the report uses that to tell the user what to
 * look at. Nothing is allocated or kept between calls.
 */
#include "platform/posix/keytable.hpp"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/keytab.hpp"
#include "platform/host/keytab_message.hpp"
#include "platform/posix/host.hpp"

namespace plat::host {
namespace {

// Success is told by the action alone; the reason here is only a filler.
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
    // snprintf returns the full length even when it truncates, so this catches a cut name too.
    // With a PATH_MAX of 4096 the longest name accepted is 4088 bytes: 4088 + 7 for the suffix + 1
    // for the terminator.
    if (n < 0 || static_cast<size_t>(n) + temp_suffix >= sizeof path.name)
        return found(KeyAction::name, KeyReason::name_too_long);
    return done;
}

// A device, FIFO or socket is neither opened for long nor read: its status is looked at
// first, and the open does not wait.
KeyResult read_table(const char* path, bool follow, std::span<char> text, TableFile& file) {
    file.exists = false;
    file.size = 0;
    // A failed look is not reported here: the open below meets the same path and its errno
    // decides.
    const int looked = follow ? stat(path, &file.st) : lstat(path, &file.st);
    if (looked == 0 && S_ISDIR(file.st.st_mode)) return failed(KeyAction::read, EISDIR);
    if (looked == 0 && !S_ISREG(file.st.st_mode)) return found(KeyAction::read, KeyReason::not_regular);
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
    if (fd < 0) return errno == ENOENT ? done : failed(KeyAction::read, errno);
    file.exists = true;
    KeyResult result = done;
    // The path may have been replaced between the look and the open, so status and type are taken
    // again from the descriptor.
    if (fstat(fd, &file.st) != 0) result = failed(KeyAction::read, errno);
    else if (!S_ISREG(file.st.st_mode)) result = found(KeyAction::read, KeyReason::not_regular);
    while (result.action == KeyAction::none) {
        // A full buffer must end the loop: a read of zero bytes returns 0, which would pass for
        // end of file.
        if (file.size == text.size()) {
            result = found(KeyAction::read, KeyReason::too_large);
            break;
        }
        const ssize_t r = read(fd, text.data() + file.size, text.size() - file.size);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) result = failed(KeyAction::read, errno);
        if (r <= 0) break;
        file.size += static_cast<size_t>(r);
        if (file.size > keytab::size_limit) result = found(KeyAction::read, KeyReason::too_large);
    }
    // Any errno worth reporting is already in result, so close cannot overwrite it.
    close(fd);
    return result;
}

// The host's own bytes (a path, the system's words) go out unconverted.
void report_table(const char* program, const KeyResult& result, const TablePath& path, bool defaults) {
    char line[2 * PATH_MAX];
    // With no_place the path's source was never set, so it must not be read.
    const char* variable = result.reason == KeyReason::no_place ? "HOME" : variable_of(path.source);
    const keytab::FailureNames names{program, path.name, variable, strerror(result.error)};
    keytab::failure_line(result, names, defaults, line);
    err_host_bytes(line);
}

}  // namespace plat::host
