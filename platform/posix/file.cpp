// Files on a POSIX host. Names are matched as DOS would: exactly when the file exists as
// named, else the one directory entry that differs only in ASCII letter case.
#include "platform/file.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/posix/host.hpp"

namespace plat {

const host::OtherFiles* host::other_files = nullptr;

namespace {

bool other(File file) { return host::other_files && host::other_files->owns(file); }

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool same_ignoring_case(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (ascii_upper(*a) != ascii_upper(*b)) return false;
    return *a == *b;
}

// The single entry of the current directory that matches ignoring case; two or more count
// as none.
bool find_ignoring_case(const char* name, char* found, size_t cap) {
    DIR* dir = opendir(".");
    if (!dir) return false;
    int matches = 0;
    while (const dirent* e = readdir(dir)) {
        if (!same_ignoring_case(e->d_name, name)) continue;
        if (++matches > 1) break;
        size_t i = 0;
        for (; e->d_name[i] && i + 1 < cap; ++i) found[i] = e->d_name[i];
        found[i] = 0;
    }
    closedir(dir);
    return matches == 1;
}

int open_regular(const char* name, int flags, bool needs_write_permission, bool any_case, File* file) {
    // O_NONBLOCK keeps a FIFO from blocking the open; such a file is refused below.
    flags |= O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    int fd = open(name, flags);
    if (fd < 0 && errno == ENOENT && any_case) {
        char found[256];
        if (find_ignoring_case(name, found, sizeof found)) fd = open(found, flags);
        else errno = ENOENT;
    }
    if (fd < 0) return errno;
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0) error = errno;
    else if (S_ISDIR(st.st_mode)) error = EISDIR;
    else if (!S_ISREG(st.st_mode)) error = ENXIO;
    // A file without any write permission is read-only, for root as well.
    else if (needs_write_permission && (st.st_mode & 0222) == 0) error = EACCES;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
    if (error) {
        close(fd);
        return error;
    }
    *file = fd;
    return 0;
}

#ifdef FALLOC_FL_KEEP_SIZE
// 0 also where the file system does not know the mode (EINVAL: an old kernel's answer to an
// unknown flag), since it then cannot tell beforehand.
int allocate(int file, int mode, std::uint64_t pos, std::uint64_t count) {
    while (fallocate(file, mode, static_cast<off_t>(pos), static_cast<off_t>(count)) != 0) {
        if (errno == EINTR) continue;
        if (errno == EOPNOTSUPP || errno == ENOSYS || (errno == EINVAL && mode != FALLOC_FL_KEEP_SIZE)) return 0;
        return errno;
    }
    return 0;
}
#endif

}  // namespace

void file_resolve(const char* name, char* found, std::size_t cap) {
    struct stat st;
    if (cap == 0) return;
    if (host::other_files) return host::other_files->resolve(name, found, cap);
    if (lstat(name, &st) == 0 || !find_ignoring_case(name, found, cap)) {
        std::size_t i = 0;
        for (; name[i] && i + 1 < cap; ++i) found[i] = name[i];
        found[i] = 0;
    }
}

int file_open_read(const char* name, File* file) {
    if (host::other_files) return host::other_files->open(name, false, file);
    return open_regular(name, O_RDONLY, false, true, file);
}
int file_open_update(const char* name, File* file) {
    if (host::other_files) return host::other_files->open(name, true, file);
    return open_regular(name, O_RDWR, true, true, file);
}
// A FAT name has no letter case: inside an image a given name is looked up as any other.
int file_open_exact(const char* name, File* file) {
    if (host::other_files) return host::other_files->open(name, false, file);
    return open_regular(name, O_RDONLY, false, false, file);
}

int file_read(File file, std::uint8_t* bytes, std::size_t count, std::size_t* got) {
    if (other(file)) return host::other_files->read(file, bytes, count, got);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t r = read(file, bytes + done, count - done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    *got = done;
    return 0;
}

int file_read_at(File file, std::uint32_t pos, std::uint8_t* bytes, std::size_t count, std::size_t* got) {
    if (other(file)) return host::other_files->read_at(file, pos, bytes, count, got);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t r = pread(file, bytes + done, count - done, static_cast<off_t>(pos) + done);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    *got = done;
    return 0;
}

int file_size(File file, std::uint32_t* size) {
    if (other(file)) return host::other_files->size(file, size);
    const off_t end = lseek(file, 0, SEEK_END);
    if (end < 0) return errno;
    if (lseek(file, 0, SEEK_SET) != 0) return errno;
    if (static_cast<unsigned long long>(end) > 0xFFFFFFFFull) return EFBIG;
    *size = static_cast<std::uint32_t>(end);
    return 0;
}

// The blocks' bytes and what is needed to read them back; the modification time may wait.
int file_flush(File file) {
    if (other(file)) return host::other_files->flush(file);
    return fdatasync(file) == 0 ? 0 : errno;
}

int file_id(File file, FileId* id) {
    if (other(file)) return host::other_files->id(file, id);
    struct stat st;
    if (fstat(file, &st) != 0) return errno;
    if (static_cast<unsigned long long>(st.st_size) > 0xFFFFFFFFull) return EFBIG;
    *id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                 static_cast<std::uint32_t>(st.st_size),
                 {st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec)},
                 {st.st_ctim.tv_sec, static_cast<std::uint32_t>(st.st_ctim.tv_nsec)}};
    return 0;
}

bool same_file(const FileId& a, const FileId& b) {
    const auto same_time = [](const FileTime& x, const FileTime& y) {
        return x.seconds == y.seconds && x.nanoseconds == y.nanoseconds;
    };
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           same_time(a.modified, b.modified) && same_time(a.changed, b.changed);
}

// flock waits without a bound, so a held lock is asked for again at short intervals. The
// lock belongs to a descriptor of its own, which outlives the caller's close of the file.
int file_lock(File file, void (*waiting)(), Lock* lock) {
    if (other(file)) return host::other_files->lock(file, waiting, lock);
    const int fd = fcntl(file, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return errno;
    constexpr long step_ms = 50;
    for (long waited_ms = 0;; waited_ms += step_ms) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        const int error = errno;
        if (error == EINTR) continue;
        if (error == ENOLCK || error == EOPNOTSUPP) break;  // no locks here: none to wait for
        if (error != EWOULDBLOCK || waited_ms >= static_cast<long>(lock_wait_seconds) * 1000) {
            close(fd);
            return error;
        }
        if (waited_ms == 0 && waiting) waiting();
        const timespec step{0, step_ms * 1000000};
        nanosleep(&step, nullptr);
    }
    *lock = fd;
    return 0;
}

void lock_release(Lock lock) {
    if (lock >= 0) close(lock);
}

int file_reserve(File file, std::uint32_t pos, std::uint32_t count) {
    if (other(file)) return host::other_files->reserve(file, pos, count);
    return host::reserve(file, pos, count);
}

int host::reserve(int file, std::uint64_t pos, std::uint64_t count) {
    // A write beyond the file size limit would fail after the bytes before it had changed.
    rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        pos + count > limit.rlim_cur)
        return EFBIG;
#ifdef FALLOC_FL_KEEP_SIZE
    // Blocks that the file shares with a copy (a reflink, as cp makes on XFS) are copied
    // when they are first overwritten, and that copy can find the disk full half-way
    // through the store: the range gets blocks of its own first. Then what a sparse file
    // lacks in the range is allocated. Neither changes a byte.
#ifdef FALLOC_FL_UNSHARE_RANGE
    if (const int error = allocate(file, FALLOC_FL_UNSHARE_RANGE | FALLOC_FL_KEEP_SIZE, pos, count); error != 0)
        return error;
#endif
    return allocate(file, FALLOC_FL_KEEP_SIZE, pos, count);
#else
    (void)file, (void)pos, (void)count;
    return 0;
#endif
}

bool file_missing(int error) { return error == ENOENT; }

namespace {

// Appends as much of piece as fits; false when some of it did not.
bool append(char* text, std::size_t cap, std::size_t& used, const char* piece) {
    for (; *piece; ++piece) {
        if (used + 1 >= cap) return false;
        text[used++] = *piece;
    }
    text[used] = 0;
    return true;
}

}  // namespace

std::size_t file_case_variants(const char* name, char* text, std::size_t cap) {
    if (cap == 0) return 0;
    text[0] = 0;
    struct stat st;
    if (lstat(name, &st) == 0) return 0;
    DIR* dir = opendir(".");
    if (!dir) return 0;
    // A name of n letters has at most 2^n variants; those beyond the first few are counted.
    constexpr std::size_t room = 16;
    static char names[room][256];
    const char* order[room];
    std::size_t count = 0, kept = 0;
    while (const dirent* e = readdir(dir)) {
        if (!same_ignoring_case(e->d_name, name)) continue;
        if (++count > room) continue;
        snprintf(names[kept], sizeof names[kept], "%s", e->d_name);
        // order[] holds the names kept so far in byte order.
        const char* added = names[kept];
        std::size_t at = kept++;
        for (; at > 0 && strcmp(order[at - 1], added) > 0; --at) order[at] = order[at - 1];
        order[at] = added;
    }
    closedir(dir);
    std::size_t used = 0;
    bool whole = true;
    for (std::size_t i = 0; i < kept && whole; ++i)
        whole = (i == 0 || append(text, cap, used, ", ")) && append(text, cap, used, order[i]);
    if ((!whole || kept < count) && cap >= 4) {
        if (used > cap - 4) used = cap - 4;  // room for the mark
        append(text, cap, used, "...");
    }
    return count;
}

Reason error_reason(int error) {
    switch (error) {
    case ENOENT: return Reason::missing;
    case EACCES: return Reason::denied;
    case EPERM: return Reason::not_permitted;
    case EISDIR: return Reason::is_directory;
    case ENXIO: return Reason::not_regular;  // what the opens above say of a device, FIFO or socket
    case ENOTDIR: return Reason::not_directory;
    case ENOSPC: return Reason::no_space;
    case EDQUOT: return Reason::quota;
    case EROFS: return Reason::read_only;
    case EIO: return Reason::io_error;
    case EFBIG: return Reason::too_large;
    case ENOMEM: return Reason::no_memory;
    case ENAMETOOLONG: return Reason::name_too_long;
    case ELOOP: return Reason::loop;
    case EMFILE: return Reason::too_many_open;
    case EBUSY: return Reason::busy;
    default: return Reason::other;
    }
}

// The console's locale covers the character set only, so the words are the system's own
// (English), whatever language the messages around them are in.
void error_text(int error, char* text, std::size_t cap) {
    if (cap == 0) return;
    const char* words = strerror(error);
    std::size_t i = 0;
    for (; words[i] && i + 1 < cap; ++i) text[i] = words[i];
    text[i] = 0;
}

int host::write_all(int fd, const void* bytes, size_t count) {
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t w = write(fd, p, count);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd out{fd, POLLOUT, 0};
            poll(&out, 1, -1);
            continue;
        }
        if (w < 0) return errno;
        if (w == 0) return ENOSPC;
        p += w;
        count -= static_cast<size_t>(w);
    }
    return 0;
}

int file_close(File file) {
    if (other(file)) return host::other_files->close(file);
    // After EINTR the descriptor is gone on Linux; only real errors count.
    if (close(file) == 0 || errno == EINTR) return 0;
    return errno;
}

}  // namespace plat
