// The key assignment service on a host: a key table file stands in for the PC-98's. Each
// key number that has been set has one line "0x1a 1b 01 00 00 00 00", in ascending order;
// lines of any other form are kept as they are, after those. The keys that a run sets go
// into the table together at the commit: read, updated and replaced in one rename, under an
// exclusive lock (flock) on the table's directory.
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

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/host.hpp"
#include "platform/start.hpp"

namespace plat {
namespace {

constexpr size_t table_limit = 1 << 20;
constexpr size_t temp_suffix = 7;  // ".XXXXXX"

// Failures that are the program's own findings, beside the system's error numbers.
constexpr int no_place = -1;
constexpr int name_too_long = -2;
constexpr int not_regular = -3;
constexpr int too_large = -4;

struct Table {
    std::vector<std::pair<std::uint16_t, KeyData>> keys;  // ascending key numbers
    std::string others;                                   // lines of other forms, as read
};

Table pending;                // what the run's calls set
char table_path[PATH_MAX];    // the table's name, as chosen
const char* path_from;        // the variable that gave it
char target[PATH_MAX];        // the file that is the table: the name, or what its symlink names
const char* failed_action;  // of the failure reported

int failure(const char* action, int error) {
    failed_action = action;
    return error;
}

const char* usable(const char* value) { return value && *value ? value : nullptr; }

// The name ends in a file name, so that the temporary file fits beside it.
int choose_path() {
    int n = -1;
    if (const char* explicit_path = usable(getenv("PADMODE_KEYTAB"))) {
        path_from = "PADMODE_KEYTAB";
        n = snprintf(table_path, sizeof table_path, "%s", explicit_path);
    } else if (const char* state = usable(getenv("XDG_STATE_HOME")); state && state[0] == '/') {
        path_from = "XDG_STATE_HOME";
        n = snprintf(table_path, sizeof table_path, "%s/zq/keytab", state);
    } else if (const char* home = usable(getenv("HOME"))) {
        path_from = "HOME";
        n = snprintf(table_path, sizeof table_path, "%s/.local/state/zq/keytab", home);
    } else {
        return no_place;
    }
    return n < 0 || static_cast<size_t>(n) + temp_suffix >= sizeof table_path ? name_too_long : 0;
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

std::string directory_of(const char* path) {
    const char* slash = strrchr(path, '/');
    if (!slash) return ".";
    return slash == path ? "/" : std::string(path, slash);
}

// Makes the missing directories above the default place, as the state directory may not
// exist yet.
void make_parents(char* path) {
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = 0;
        if (mkdir(path, 0700) == 0) give_to_owner_of(directory_of(path).c_str(), -1, path);
        *p = '/';
    }
}

// The table is the file that the name, or the symlink of that name, stands for.
int resolve_target() {
    struct stat st;
    if (lstat(table_path, &st) == 0 && S_ISLNK(st.st_mode)) {
        if (!realpath(table_path, target)) return errno;
        if (strlen(target) + temp_suffix >= sizeof target) return ENAMETOOLONG;
    } else {
        memcpy(target, table_path, sizeof target);
    }
    return 0;
}

std::string key_line(std::uint16_t key, const KeyData& data) {
    char line[64];
    int n = snprintf(line, sizeof line, "0x%02x", key);
    for (std::uint8_t b : data) n += snprintf(line + n, sizeof line - n, " %02x", b);
    line[n++] = '\n';
    return std::string(line, static_cast<size_t>(n));
}

// A key's line as this program writes it, read in any letter case and with CR LF.
bool parse_key_line(const std::string& line, std::uint16_t* key, KeyData* data) {
    std::string plain = line;
    for (char& c : plain) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    if (plain.size() >= 2 && plain.compare(plain.size() - 2, 2, "\r\n") == 0) plain.erase(plain.size() - 2, 1);
    unsigned k, b[6];
    if (sscanf(plain.c_str(), "0x%4x %2x %2x %2x %2x %2x %2x", &k, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 7)
        return false;
    for (int i = 0; i < 6; ++i) (*data)[i] = static_cast<std::uint8_t>(b[i]);
    *key = static_cast<std::uint16_t>(k);
    return key_line(*key, *data) == plain;
}

void set_key(Table& t, std::uint16_t key, const KeyData& data) {
    auto at = std::lower_bound(t.keys.begin(), t.keys.end(), key,
                               [](const auto& entry, std::uint16_t k) { return entry.first < k; });
    if (at != t.keys.end() && at->first == key)
        at->second = data;
    else
        t.keys.insert(at, {key, data});
}

void parse_table(const std::string& text, Table& t) {
    for (size_t pos = 0; pos < text.size();) {
        const size_t end = std::min(text.find('\n', pos), text.size() - 1) + 1;
        const std::string line = text.substr(pos, end - pos);
        std::uint16_t key;
        KeyData data;
        if (parse_key_line(line, &key, &data))
            set_key(t, key, data);
        else
            t.others += line;
        pos = end;
    }
}

// The table as it was: whether there was one, and its status.
struct OldTable {
    bool exists;
    struct stat st;
};

// Only a regular file of at most 1 MiB is a table: a device, FIFO or socket is neither
// opened for long nor read.
int read_table(Table& t, OldTable* old) {
    old->exists = false;
    if (lstat(target, &old->st) == 0 && !S_ISREG(old->st.st_mode)) return S_ISDIR(old->st.st_mode) ? EISDIR : not_regular;
    const int fd = open(target, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    old->exists = true;
    std::string text;
    int error = fstat(fd, &old->st) != 0 ? errno : !S_ISREG(old->st.st_mode) ? not_regular : 0;
    char buf[4096];
    while (error == 0) {
        const ssize_t r = read(fd, buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) error = errno;
        if (r <= 0) break;
        text.append(buf, static_cast<size_t>(r));
        if (text.size() > table_limit) error = too_large;
    }
    close(fd);
    if (error == 0) parse_table(text, t);
    return error;
}

// The new table keeps the old one's owner, group and permission bits, set-id bits aside.
int take_owner_and_mode(int fd, const std::string& dir, const OldTable& old) {
    if (!old.exists) return give_to_owner_of(dir.c_str(), fd, nullptr);
    struct stat now;
    if (fstat(fd, &now) != 0) return errno;
    if ((now.st_uid != old.st.st_uid || now.st_gid != old.st.st_gid) && fchown(fd, old.st.st_uid, old.st.st_gid) != 0)
        return errno;
    return fchmod(fd, old.st.st_mode & 0777) == 0 ? 0 : errno;
}

// The new table goes to a file beside the old one and replaces it in one rename, so the
// table is never seen half written. Signals wait meanwhile, so that the temporary file is
// renamed or removed whatever comes.
int write_table(const Table& t, const std::string& dir, const OldTable& old) {
    std::string text;
    for (const auto& [key, data] : t.keys) text += key_line(key, data);
    text += t.others;
    char temp[PATH_MAX + temp_suffix + 1];
    snprintf(temp, sizeof temp, "%s.XXXXXX", target);
    const InterruptsHeld held;
    const int fd = mkostemp(temp, O_CLOEXEC);
    int error = fd < 0 ? errno : host::write_all(fd, text.data(), text.size());
    if (error == 0) error = take_owner_and_mode(fd, dir, old);
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (fd >= 0 && close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp, target) != 0) error = errno;
    if (error != 0 && fd >= 0) unlink(temp);
    return error;
}

int update_table(const std::string& dir) {
    Table t;
    OldTable old;
    if (const int error = read_table(t, &old); error != 0) return failure("read", error);
    for (const auto& [key, data] : pending.keys) set_key(t, key, data);
    return failure("write", write_table(t, dir, old));
}

}  // namespace

bool key_service_present() { return true; }

int key_assign(std::uint16_t key, const KeyData& data) {
    set_key(pending, key, data);
    return 0;
}

int key_assign_commit() {
    if (const int error = choose_path(); error != 0) return error;
    if (strcmp(path_from, "PADMODE_KEYTAB") != 0) make_parents(table_path);
    if (const int error = resolve_target(); error != 0) return failure("read", error);
    const std::string dir = directory_of(target);
    const int dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return failure("write", errno);
    while (flock(dir_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    const int error = update_table(dir);
    if (error == 0) fsync(dir_fd);  // the rename on disk too
    close(dir_fd);
    return error;
}

// The path and the system's reason are the host's own bytes: they go out unconverted.
void key_assign_report(int error) {
    char line[2 * PATH_MAX];
    if (error == no_place)
        snprintf(line, sizeof line, "padmode: no place for the key table: set PADMODE_KEYTAB or HOME\n");
    else if (error == name_too_long)
        snprintf(line, sizeof line, "padmode: the key table's name from %s is too long\n", path_from);
    else
        snprintf(line, sizeof line, "padmode: cannot %s the key table %s: %s\n", failed_action, table_path,
                 error == not_regular ? "not a regular file"
                 : error == too_large ? "larger than 1 MiB"
                                      : strerror(error));
    host::err_host_bytes(line);
}

}  // namespace plat
