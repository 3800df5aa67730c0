// Where terminfo keeps a terminal's compiled entry, and reading it: the programs read the
// file themselves (termkeys.cpp knows its format), so that they need no library for it.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/host.hpp"

namespace plat::host {
namespace {

// A regular file of at most entry's size into entry; its length, or 0.
size_t read_small_file(const char* path, std::span<std::uint8_t> entry) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    size_t got = 0;
    const bool fits = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                      static_cast<size_t>(st.st_size) <= entry.size();
    if (fits) {
        while (got < entry.size()) {
            const ssize_t r = read(fd, entry.data() + got, entry.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
    }
    close(fd);
    return got;
}

// The entry in the directory of dir_length bytes at dir, under the name's first letter or
// its code in hexadecimal; its length, or 0.
size_t read_entry_in(const char* dir, size_t dir_length, const char* name, std::span<std::uint8_t> entry) {
    if (dir_length == 0) return 0;
    char path[PATH_MAX];
    const int d = static_cast<int>(dir_length);
    for (const char* form : {"%.*s/%c/%s", "%.*s/%02x/%s"}) {
        const int n = snprintf(path, sizeof path, form, d, dir, name[0], name);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof path) continue;
        if (const size_t size = read_small_file(path, entry)) return size;
    }
    return 0;
}

size_t read_entry_in_system(const char* name, std::span<std::uint8_t> entry) {
    constexpr const char* system_dirs[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                                           "/usr/lib/terminfo"};
    for (const char* dir : system_dirs)
        if (const size_t size = read_entry_in(dir, strlen(dir), name, entry)) return size;
    return 0;
}

}  // namespace

// $TERMINFO alone when set; else ~/.terminfo, the directories of $TERMINFO_DIRS (an empty
// one stands for the system's), the system's. A name that would lead elsewhere is none.
size_t read_terminfo(const char* name, std::span<std::uint8_t> entry) {
    if (!name || !*name || name[0] == '.' || strchr(name, '/') || strlen(name) > NAME_MAX) return 0;
    if (const char* dir = getenv("TERMINFO"); dir && *dir) return read_entry_in(dir, strlen(dir), name, entry);
    if (const char* home = getenv("HOME"); home && *home) {
        char dir[PATH_MAX];
        const int n = snprintf(dir, sizeof dir, "%s/.terminfo", home);
        if (n > 0 && static_cast<size_t>(n) < sizeof dir)
            if (const size_t size = read_entry_in(dir, static_cast<size_t>(n), name, entry)) return size;
    }
    if (const char* dirs = getenv("TERMINFO_DIRS")) {
        for (const char* part = dirs;;) {
            const char* end = part;
            while (*end && *end != ':') ++end;
            const size_t length = static_cast<size_t>(end - part);
            const size_t size =
                length == 0 ? read_entry_in_system(name, entry) : read_entry_in(part, length, name, entry);
            if (size) return size;
            if (*end == 0) break;
            part = end + 1;
        }
    }
    return read_entry_in_system(name, entry);
}

}  // namespace plat::host
