/*
 * Makes the files of one directory inside a disk image usable through host::other_files. The state
 * is a single set of file-level variables: one image, one mounted partition, one directory and
 * eight open files. Calls go in order: open_image, identify_image, mount, then serve_files, which
 * installs the function table that close_image takes out again. A file access finds its slot by
 * handle, follows the cluster chain to a place in the volume, adds the partition's start, and lets
 * file_pos give the place in the image. Written files get a new time in their directory entry at
 * flush or close.
 */
#include "platform/disk/mount.hpp"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <utility>

#include "platform/posix/host.hpp"

namespace plat::disk {
namespace {

int image_fd = -1;
char image_path[4096];
struct stat image_stat;
int write_refused = 0;  // why the image cannot be written, or 0

Disk the_disk;
Source source;
// The mounted volume's reader is given a pointer to this, and this points to source and the_disk,
// so all three must outlive the volume.
Place place;
fat::Volume the_volume;
std::uint32_t dir_cluster = fat::root;

int read_file(void*, std::uint64_t pos, std::uint8_t* bytes, std::size_t count, std::size_t* got) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t r = pread(image_fd, bytes + done, count - done, static_cast<off_t>(pos + done));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        // The end of the file is no error here, so callers compare got with what they asked for.
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    *got = done;
    return 0;
}

int write_file(std::uint64_t pos, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t w = pwrite(image_fd, bytes, count, static_cast<off_t>(pos));
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return errno;
        if (w == 0) return ENOSPC;
        pos += static_cast<std::uint64_t>(w);
        bytes += w;
        count -= static_cast<std::size_t>(w);
    }
    return 0;
}

// The file of a mounted directory, opened. Handles are negative, so never a descriptor.
struct Open {
    // written stays set from the first write on; stamped says that the directory entry is already
    // up to date with the last one.
    bool used, update, written, stamped;
    fat::Entry entry;
    fat::Cursor cursor;
    std::uint32_t pos;
};
constexpr int slots = 8, first_handle = -16;
Open opened[slots];

Open* slot(File file) {
    // Handle -18 gives -16 + 18 = 2, the third slot; a descriptor of 0 or more gives a negative
    // index. The operations below use the result unchecked, so callers must ask owns first.
    const int i = first_handle - file;
    return i >= 0 && i < slots && opened[i].used ? &opened[i] : nullptr;
}

bool owns(File file) { return slot(file) != nullptr; }

bool has_separator(const char* name) {
    for (; *name; ++name)
        if (*name == '/' || *name == '\\') return true;
    return false;
}

// Whether the image's name still names the file that is open: another file put in its
// place is not the one that was read.
bool same_image() {
    struct stat now;
    return stat(image_path, &now) == 0 && now.st_dev == image_stat.st_dev && now.st_ino == image_stat.st_ino;
}

int lookup(const char* name, fat::Entry* e) {
    std::uint8_t fat_name[11];
    if (has_separator(name) || !fat::fat_name(name, fat_name)) return ENOENT;
    fat::forget_cached();  // another program may have written the image meanwhile
    bool found = false;
    const fat::Problem p = fat::find(the_volume, dir_cluster, fat_name, e, &found);
    if (p.fault == fat::Fault::read_failed) return p.error;
    if (p.fault != fat::Fault::none) return EIO;
    return found ? 0 : ENOENT;
}

int open_file(const char* name, bool update, File* file) {
    fat::Entry e;
    if (const int error = lookup(name, &e)) return error;
    if (e.attr & fat::attr::directory) return EISDIR;
    if (update && !same_image()) return ENOENT;
    if (update && write_refused) return write_refused;
    if (update && (e.attr & fat::attr::read_only)) return EACCES;
    // Checked once at opening, so that later reads and writes can follow the chain for the whole
    // size of the entry.
    if (fat::check_chain(the_volume, e.first, e.size).fault != fat::Fault::none) return EIO;
    for (int i = 0; i < slots; ++i) {
        if (opened[i].used) continue;
        opened[i] = Open{true, update, false, false, e, fat::cursor(e.first), 0};
        *file = first_handle - i;
        return 0;
    }
    return EMFILE;
}

// A name as DOS would show the file that it opens; other names as given.
void resolve(const char* name, char* found, size_t cap) {
    fat::Entry e;
    char shown[13];
    const char* text = name;
    if (lookup(name, &e) == 0) {
        fat::shown_name(e.name, shown);
        text = shown;
    }
    std::size_t i = 0;
    for (; text[i] && i + 1 < cap; ++i) found[i] = text[i];
    found[i] = 0;
}

// Bytes of a file: each run within one cluster and, in a D88, within one sector.
template <typename Move>
int each_run(Open& f, std::uint32_t pos, std::size_t count, Move move) {
    // In a D88 with clusters of 2048 bytes and sectors of 1024, 3000 bytes from position 500 go in
    // runs of 524, 1024, 1024 and 428. A move that fails ends the loop, with the runs before it
    // already done.
    while (count > 0) {
        std::uint64_t at = 0;
        std::uint32_t in_cluster = 0;
        const fat::Problem p = fat::locate(the_volume, &f.cursor, pos, &at, &in_cluster);
        if (p.fault == fat::Fault::read_failed) return p.error;
        if (p.fault != fat::Fault::none) return EIO;
        std::uint64_t in_disk = 0;
        const std::uint64_t file_at = file_pos(the_disk, place.at + at, &in_disk);
        std::size_t n = count < in_cluster ? count : in_cluster;
        if (in_disk < n) n = static_cast<std::size_t>(in_disk);
        if (const int error = move(file_at, n)) return error;
        pos += static_cast<std::uint32_t>(n);
        count -= n;
    }
    return 0;
}

int read_at(File file, std::uint32_t pos, std::uint8_t* bytes, size_t count, size_t* got) {
    Open& f = *slot(file);
    *got = 0;
    const std::size_t left = pos < f.entry.size ? f.entry.size - pos : 0;
    const std::size_t n = count < left ? count : left;
    std::uint8_t* to = bytes;
    const int error = each_run(f, pos, n, [&to](std::uint64_t at, std::size_t k) {
        std::size_t read = 0;
        const int e = read_file(nullptr, at, to, k, &read);
        if (e != 0) return e;
        if (read != k) return EIO;  // the image ends inside the file: it was cut meanwhile
        to += k;
        return 0;
    });
    // All or nothing: after an error got stays 0, though part of the buffer may have been filled.
    if (error == 0) *got = n;
    return error;
}

int read_on(File file, std::uint8_t* bytes, size_t count, size_t* got) {
    Open& f = *slot(file);
    const int error = read_at(file, f.pos, bytes, count, got);
    f.pos += static_cast<std::uint32_t>(*got);
    return error;
}

int write_at(File file, std::uint32_t pos, const std::uint8_t* bytes, size_t count) {
    Open& f = *slot(file);
    if (!f.update) return EBADF;
    // The chain holds the file's size and no more: a file is never extended here.
    if (pos > f.entry.size || count > f.entry.size - pos) return EFBIG;
    // Set before the first byte moves, so a write that fails halfway still gets its entry stamped.
    // Clearing stamped makes a write after a flush count again.
    f.written = true;
    f.stamped = false;
    const std::uint8_t* from = bytes;
    return each_run(f, pos, count, [&from](std::uint64_t at, std::size_t k) {
        const int e = write_file(at, from, k);
        from += k;
        return e;
    });
}

int size_of(File file, std::uint32_t* size) {
    Open& f = *slot(file);
    // Asking for the size also takes read_on back to the start.
    f.pos = 0;
    *size = f.entry.size;
    return 0;
}

// The image file itself tells whether anything changed since: its device, inode and times,
// which any write into it moves on.
int id_of(File file, FileId* id) {
    const Open& f = *slot(file);
    struct stat st;
    if (fstat(image_fd, &st) != 0) return errno;
    *id = FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), f.entry.size,
                 {st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec)},
                 {st.st_ctim.tv_sec, static_cast<std::uint32_t>(st.st_ctim.tv_nsec)}};
    return 0;
}

// The image file's lock, as a host file's, so that two runs take turns. It is taken on an
// open of its own, which lock_release closes.
int lock(File, void (*waiting)(), Lock* lock) {
    const int fd = open(image_path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    int error = fstat(fd, &st) != 0 ? errno : 0;
    // The path may name another file by now; a lock on that one would not keep two users of this
    // image apart.
    if (error == 0 && (st.st_dev != image_stat.st_dev || st.st_ino != image_stat.st_ino)) error = ENOENT;
    if (error == 0) error = file_lock(fd, waiting, lock);
    close(fd);
    return error;
}

// Room in the image file for the runs of a range, as for a host file.
int reserve(File file, std::uint32_t pos, std::uint32_t count) {
    return each_run(*slot(file), pos, count,
                    [](std::uint64_t at, std::size_t k) { return host::reserve(image_fd, at, k); });
}

// The directory entry of a file that was written: the local time and the archive bit.
int stamp(Open& f) {
    std::uint8_t entry[32];
    std::uint64_t run = 0;
    // The run is not needed: an entry of 32 bytes lies within one sector, whose size is a power of
    // two from 128 up.
    const std::uint64_t at = file_pos(the_disk, place.at + f.entry.at, &run);
    std::size_t got = 0;
    if (const int error = read_file(nullptr, at, entry, sizeof entry, &got)) return error;
    // The entry was read afresh, so fields changed meanwhile are kept, and its name is compared,
    // so a place that now belongs to another name is left alone.
    if (got != sizeof entry || memcmp(entry, f.entry.name, 11) != 0) return EIO;
    const time_t now = time(nullptr);
    struct tm local;
    if (!localtime_r(&now, &local)) return EOVERFLOW;
    const fat::Stamp s = fat::stamp(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                    local.tm_min, local.tm_sec);
    entry[fat::attr_at] |= fat::attr::archive;
    // FAT keeps both words low byte first, and the date follows the time directly, so one copy of
    // four bytes sets both.
    const std::uint8_t words[] = {static_cast<std::uint8_t>(s.time), static_cast<std::uint8_t>(s.time >> 8),
                                  static_cast<std::uint8_t>(s.date), static_cast<std::uint8_t>(s.date >> 8)};
    static_assert(fat::date_at == fat::time_at + 2);
    memcpy(entry + fat::time_at, words, sizeof words);
    if (const int error = write_file(at, entry, sizeof entry)) return error;
    f.stamped = true;
    return 0;
}

int flush(File file) {
    Open& f = *slot(file);
    // The entry is written before fdatasync, so that one sync covers the data and the entry.
    if (f.written && !f.stamped)
        if (const int error = stamp(f)) return error;
    return fdatasync(image_fd) == 0 ? 0 : errno;
}

int close_file(File file) {
    Open& f = *slot(file);
    // The slot is freed even when the stamp fails; the caller gets the error but cannot try again.
    // Nothing is synced here.
    const int error = f.written && !f.stamped ? stamp(f) : 0;
    f.used = false;
    return error;
}

// The order must match the members of host::OtherFiles, as the values are given by position.
const host::OtherFiles image_files = {owns,       open_file, resolve, read_on, read_at, write_at,
                                      size_of,    id_of,     lock,    reserve, flush,   close_file};

bool check_entry(void* context, const fat::Entry& e) {
    auto& found = *static_cast<std::pair<fat::Problem, char*>*>(context);
    if (e.attr & (fat::attr::directory | fat::attr::volume)) return true;
    // The result is false at a broken chain, after its problem and the file's shown name were left
    // in the pair for check_files.
    found.first = fat::check_chain(the_volume, e.first, e.size);
    if (found.first.fault == fat::Fault::none) return true;
    fat::shown_name(e.name, found.second);
    return false;
}

}  // namespace

int open_image(const char* path, bool update) {
    std::size_t n = strlen(path);
    if (n >= sizeof image_path) return ENAMETOOLONG;
    memcpy(image_path, path, n + 1);
    write_refused = 0;
    image_fd = update ? open(path, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    // Only a refusal of writing falls back to reading; a missing file, for one, is reported at
    // once.
    if (image_fd < 0 && update && errno != EACCES && errno != EROFS && errno != ETXTBSY) return errno;
    if (image_fd < 0) {
        // errno has to be kept before the next open can change it. Without update the reason is
        // EBADF.
        write_refused = update ? errno : EBADF;
        image_fd = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (image_fd < 0) return errno;
    }
    int error = 0;
    if (fstat(image_fd, &image_stat) != 0) error = errno;
    else if (S_ISDIR(image_stat.st_mode)) error = EISDIR;
    else if (!S_ISREG(image_stat.st_mode)) error = ENXIO;
    if (error) {
        close_image();
        return error;
    }
    // A file without any write permission is read only, for root as well.
    if ((image_stat.st_mode & 0222) == 0 && write_refused == 0) write_refused = EACCES;
    source = Source{read_file, nullptr, static_cast<std::uint64_t>(image_stat.st_size)};
    return 0;
}

void close_image() {
    // The table goes first, so no call can reach a closed descriptor through it.
    host::other_files = nullptr;
    if (image_fd >= 0) close(image_fd);
    image_fd = -1;
}

Problem identify_image() { return identify(source, &the_disk); }
const Disk& disk() { return the_disk; }
const fat::Volume& volume() { return the_volume; }

fat::Problem mount(std::size_t partition, const char* dir) {
    const Partition& p = the_disk.partitions[partition];
    // partition must be below the_disk.count. place is filled before fat::mount gets a reader that
    // goes through it.
    place = Place{&source, &the_disk, p.at, p.size};
    fat::Problem problem = fat::mount(reader(&place), p.size, &the_volume);
    if (problem.fault == fat::Fault::none) problem = fat::open_dir(the_volume, dir, &dir_cluster);
    return problem;
}

void partition_label(std::size_t partition, char* text, std::size_t cap) {
    const Partition& p = the_disk.partitions[partition];
    // A Place and a Volume of its own leave the mounted partition as it is.
    const Place here{&source, &the_disk, p.at, p.size};
    fat::Volume v;
    if (cap > 0) text[0] = 0;
    if (fat::mount(reader(&here), p.size, &v).fault == fat::Fault::none) fat::label(v, text, cap);
}

fat::Problem check_files(char name[13]) {
    std::pair<fat::Problem, char*> found{fat::Problem{}, name};
    const fat::Problem p = fat::each_entry(the_volume, dir_cluster, check_entry, &found);
    // A failed walk of the directory takes precedence over a broken file; the name belongs to the
    // latter.
    return p.fault != fat::Fault::none ? p : found.first;
}

bool writable() { return write_refused == 0 && !the_disk.write_protected && the_volume.type != 32; }

void serve_files() {
    // The first reason is kept. open_file hands it to callers that ask to update, and only
    // open_image clears it, so it also holds for a partition mounted later.
    if (the_disk.write_protected && write_refused == 0) write_refused = EROFS;
    if (the_volume.type == 32 && write_refused == 0) write_refused = EROFS;
    host::other_files = &image_files;
}

}  // namespace plat::disk
