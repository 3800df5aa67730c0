// The key assignment service on a host: a key table file (platform/host/keytab.hpp) stands
// in for the PC-98's. The keys that a run sets go into the table together at the commit:
// read, updated and replaced in one rename, under an exclusive lock (flock) on the table's
// directory.
#include "platform/keyassign.hpp"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/keytab.hpp"
#include "platform/posix/host.hpp"
#include "platform/posix/keytable.hpp"
#include "platform/start.hpp"

namespace plat {
namespace {

keytab::KeySet pending;  // what the run's calls set
keytab::KeySet keys;     // the table's keys, pending over them
char old_text[keytab::size_limit + 1];
char new_text[keytab::size_limit];
host::TablePath table_path;  // the table's name, as chosen: messages name it
char target[PATH_MAX];       // the file that is the table: the name, or what its symlink names
char directory[PATH_MAX];    // the target's

constexpr KeyResult done{KeyAction::none, KeyReason::system, 0};

KeyResult failed(KeyAction action, int error) {
    return error == 0 ? done : KeyResult{action, KeyReason::system, error};
}

// The directory part of path, "." for a name without one.
void directory_of(const char* path, char (&dir)[PATH_MAX]) {
    const char* slash = strrchr(path, '/');
    const size_t length = !slash ? 0 : slash == path ? 1 : static_cast<size_t>(slash - path);
    if (length == 0) {
        strcpy(dir, ".");
        return;
    }
    memcpy(dir, path, length);
    dir[length] = 0;
}

// What root makes in a directory that another user owns belongs to that user, and to that
// directory's group: the new file open as fd, else the new directory at path (a symlink
// put there meanwhile is not followed).
int give_to_owner_of(const char* dir, int fd, const char* path) {
    struct stat d;
    if (geteuid() != 0 || stat(dir, &d) != 0 || d.st_uid == 0) return 0;
    const int r = fd >= 0 ? fchown(fd, d.st_uid, d.st_gid) : lchown(path, d.st_uid, d.st_gid);
    return r == 0 ? 0 : errno;
}

// Makes the missing directories above a default place, as the state directory may not exist
// yet. One that cannot be made shows as the table's write failing.
void make_parents(char* path) {
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = 0;
        if (mkdir(path, 0700) == 0) {
            char parent[PATH_MAX];
            directory_of(path, parent);
            give_to_owner_of(parent, -1, path);
        }
        *p = '/';
    }
}

// The table is the file that the name, or the symlink of that name, stands for.
int resolve_target() {
    struct stat st;
    if (lstat(table_path.name, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (!realpath(table_path.name, target)) return errno;
        if (strlen(target) + host::temp_suffix >= sizeof target) return ENAMETOOLONG;
    } else {
        memcpy(target, table_path.name, sizeof target);
    }
    directory_of(target, directory);
    return 0;
}

// The new table keeps the old one's owner, group and permission bits, set-id bits aside.
int take_owner_and_mode(int fd, const host::TableFile& old) {
    if (!old.exists) return give_to_owner_of(directory, fd, nullptr);
    struct stat now;
    if (fstat(fd, &now) != 0) return errno;
    const bool other_owner = now.st_uid != old.st.st_uid || now.st_gid != old.st.st_gid;
    if (other_owner && fchown(fd, old.st.st_uid, old.st.st_gid) != 0) return errno;
    return fchmod(fd, old.st.st_mode & 0777) == 0 ? 0 : errno;
}

// The new table goes to a file beside the old one and replaces it in one rename, so the
// table is never seen half written. Signals wait meanwhile, so that the temporary file is
// renamed or removed whatever comes.
int replace_table(size_t size, const host::TableFile& old) {
    char temp[PATH_MAX + host::temp_suffix + 1];
    memcpy(temp, target, strlen(target));
    memcpy(temp + strlen(target), ".XXXXXX", host::temp_suffix + 1);
    const InterruptsHeld held;
    const int fd = mkostemp(temp, O_CLOEXEC);
    int error = fd < 0 ? errno : host::write_all(fd, new_text, size);
    if (error == 0) error = take_owner_and_mode(fd, old);
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (fd >= 0 && close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp, target) != 0) error = errno;
    if (error != 0 && fd >= 0) unlink(temp);
    return error;
}

KeyResult update_table() {
    host::TableFile old;
    const KeyResult read = host::read_table(target, false, old_text, old);
    if (read.action != KeyAction::none) return read;
    const std::span<const char> text(old_text, old.size);
    keytab::read_keys(text, keys);
    keytab::set_keys(keys, pending);
    const size_t size = keytab::write_table(keys, text, new_text);
    if (size == keytab::too_large) return {KeyAction::write, KeyReason::too_large, 0};
    return failed(KeyAction::write, replace_table(size, old));
}

int lock(int fd) {
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

}  // namespace

bool key_service_present() { return true; }

void key_assign(std::uint16_t key, const KeyData& data) { keytab::set_key(pending, key, data); }

KeyResult key_assign_commit() {
    if (const KeyResult r = host::choose_table_path(table_path); r.action != KeyAction::none) return r;
    if (table_path.source != host::PathSource::keytab_variable) make_parents(table_path.name);
    if (const int error = resolve_target(); error != 0) return failed(KeyAction::read, error);
    const int dir_fd = open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return failed(KeyAction::write, errno);
    KeyResult result = failed(KeyAction::lock, lock(dir_fd));
    if (result.action == KeyAction::none) result = update_table();
    // The rename on disk too. The table is replaced already: a failure here is not one of
    // its update.
    if (result.action == KeyAction::none) fsync(dir_fd);
    close(dir_fd);
    return result;
}

void key_assign_report(const KeyResult& result) { host::report_table("padmode", result, table_path, false); }

}  // namespace plat
