// The key assignment service on a host: a key table file stands in for the PC-98's. Each
// key number that has been set has one line "0x1a 1b 01 00 00 00 00", in ascending order;
// lines of any other form are kept as they are, after those.
#include "platform/keyassign.hpp"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.hpp"
#include "platform/posix/host.hpp"

namespace plat {
namespace {

char table_path[PATH_MAX];
bool path_chosen, path_found;
const char* failed_action = nullptr;  // of the first failure

struct Table {
    std::vector<std::pair<std::uint16_t, KeyData>> keys;  // ascending key numbers
    std::string others;                                   // lines of other forms, as read
};

const char* usable(const char* value) { return value && *value ? value : nullptr; }

// Makes every missing directory above the table, as the state directory may not exist yet.
void make_parents(char* path) {
    for (char* p = path + 1; *p; ++p) {
        if (*p != '/') continue;
        *p = 0;
        mkdir(path, 0700);
        *p = '/';
    }
}

bool choose_path() {
    if (path_chosen) return path_found;
    path_chosen = true;
    int n = -1;
    if (const char* explicit_path = usable(getenv("PADMODE_KEYTAB"))) {
        n = snprintf(table_path, sizeof table_path, "%s", explicit_path);
    } else {
        const char* state = usable(getenv("XDG_STATE_HOME"));
        if (state && state[0] == '/')
            n = snprintf(table_path, sizeof table_path, "%s/zq/keytab", state);
        else if (const char* home = usable(getenv("HOME")))
            n = snprintf(table_path, sizeof table_path, "%s/.local/state/zq/keytab", home);
        if (n > 0 && static_cast<size_t>(n) < sizeof table_path) make_parents(table_path);
    }
    path_found = n > 0 && static_cast<size_t>(n) < sizeof table_path;
    return path_found;
}

std::string key_line(std::uint16_t key, const KeyData& data) {
    char line[64];
    int n = snprintf(line, sizeof line, "0x%02x", key);
    for (std::uint8_t b : data) n += snprintf(line + n, sizeof line - n, " %02x", b);
    line[n++] = '\n';
    return std::string(line, static_cast<size_t>(n));
}

// A line counts as a key's line only when it reads back exactly as this program writes it.
bool parse_key_line(const std::string& line, std::uint16_t* key, KeyData* data) {
    unsigned k, b[6];
    int used = 0;
    if (sscanf(line.c_str(), "0x%4x %2x %2x %2x %2x %2x %2x%n", &k, &b[0], &b[1], &b[2], &b[3],
               &b[4], &b[5], &used) != 7)
        return false;
    for (int i = 0; i < 6; ++i) (*data)[i] = static_cast<std::uint8_t>(b[i]);
    *key = static_cast<std::uint16_t>(k);
    return key_line(*key, *data) == line;
}

void set_key(Table& t, std::uint16_t key, const KeyData& data) {
    auto at = std::lower_bound(t.keys.begin(), t.keys.end(), key,
                               [](const auto& entry, std::uint16_t k) { return entry.first < k; });
    if (at != t.keys.end() && at->first == key)
        at->second = data;
    else
        t.keys.insert(at, {key, data});
}

int read_table(Table& t, mode_t* mode) {
    const int fd = open(table_path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : errno;
    struct stat st;
    if (fstat(fd, &st) == 0) *mode = st.st_mode & 07777;
    std::string text;
    char buf[4096];
    int error = 0;
    for (;;) {
        const ssize_t r = read(fd, buf, sizeof buf);
        if (r > 0) text.append(buf, static_cast<size_t>(r));
        if (r > 0 || (r < 0 && errno == EINTR)) continue;
        if (r < 0) error = errno;
        break;
    }
    close(fd);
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
    return error;
}

// The new table goes to a file beside the old one and replaces it in one rename, so the
// table is never seen half written.
int write_table(const Table& t, mode_t mode) {
    std::string text;
    for (const auto& [key, data] : t.keys) text += key_line(key, data);
    text += t.others;
    std::string temp = std::string(table_path) + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    int error = host::write_all(fd, text.data(), text.size());
    if (error == 0 && fchmod(fd, mode) != 0) error = errno;
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temp.c_str(), table_path) != 0) error = errno;
    if (error != 0) unlink(temp.c_str());
    return error;
}

}  // namespace

bool key_service_present() { return true; }

int key_assign(std::uint16_t key, const KeyData& data) {
    if (!choose_path()) return ENAMETOOLONG;
    Table t;
    mode_t mode = 0600;
    const char* action = "read";
    int error = read_table(t, &mode);
    if (error == 0) {
        set_key(t, key, data);
        action = "write";
        error = write_table(t, mode);
    }
    if (error != 0 && !failed_action) failed_action = action;
    return error;
}

void key_assign_report(int error) {
    char line[PATH_MAX + 128];
    if (!path_found)
        snprintf(line, sizeof line, "padmode: no place for the key table: set PADMODE_KEYTAB or HOME\n");
    else
        snprintf(line, sizeof line, "padmode: cannot %s the key table %s: %s\n", failed_action,
                 table_path, strerror(error));
    err(line);
}

}  // namespace plat
