#pragma once
// Files of the current directory. Every function returns 0 or the system's error number.
// Those with C names the DOS layer writes in assembly (platform/dos/file.S).
#include <cstddef>
#include <cstdint>

#include "platform/handle.hpp"

namespace plat {

// Opens an existing regular file; never creates or truncates. A name that does not exist as
// written may match one entry of the directory regardless of letter case. The second opens
// for reading and writing: a read-only file fails.
extern "C" [[nodiscard]] int file_open_read(const char* name, File* file);
extern "C" [[nodiscard]] int file_open_update(const char* name, File* file);
// For reading, a name that the user gave: used as named, without the letter-case rule.
[[nodiscard]] int file_open_exact(const char* name, File* file);

// The name under which the opens above find the file: the name itself, or on a host the
// entry of the directory that matches it regardless of letter case. Cut to cap - 1 bytes.
void file_resolve(const char* name, char* found, std::size_t cap);

// Reads up to count bytes; *got < count only at the end of the file.
extern "C" [[nodiscard]] int file_read(File file, std::uint8_t* bytes, std::size_t count, std::size_t* got);
// The same from a position of the file on.
extern "C" [[nodiscard]] int file_read_at(File file, std::uint32_t pos, std::uint8_t* bytes, std::size_t count,
                                        std::size_t* got);
extern "C" [[nodiscard]] int file_size(File file, std::uint32_t* size);  // leaves the position at the start
extern "C" [[nodiscard]] int file_flush(File file);                      // data on disk
extern "C" [[nodiscard]] int file_close(File file);
// Closes a file that nothing was written to: no data can be lost there, so the close has
// nothing to report.
inline void file_close_unwritten(File file) { static_cast<void>(file_close(file)); }

// What tells one file from another that has taken its name since, and from itself after a
// change: where the system has them, its device and inode and the times of its last data
// change (modified) and status change (changed), as exactly as the system keeps them; and
// its size. DOS has the size and the date and time of the last write.
struct FileTime {
    std::int64_t seconds;
    std::uint32_t nanoseconds;
};
struct FileId {
    std::uint64_t device, inode;
    std::uint32_t size;
    FileTime modified, changed;
};
[[nodiscard]] int file_id(File file, FileId* id);
bool same_file(const FileId& a, const FileId& b);  // every part above equal

// An exclusive lock on an open file, kept from file_lock until lock_release, across the
// closes and opens of the file in between: a file that is read under it stays locked until
// it has been written. When another program holds such a lock, waiting() is called once
// and the call waits at most lock_wait_seconds for it, then fails. 0 also where the system
// has no such locks (DOS, where the opens' sharing modes keep other programs out).
using Lock = int;
constexpr unsigned lock_wait_seconds = 5;
[[nodiscard]] int file_lock(File file, void (*waiting)(), Lock* lock);
void lock_release(Lock lock);

// Room on the disk for a range of the file, before any of its bytes change: blocks that a
// sparse file lacks, and on file systems that share blocks between copies, blocks of the
// file's own for the range. 0 also where the system cannot tell beforehand.
[[nodiscard]] int file_reserve(File file, std::uint32_t pos, std::uint32_t count);

// Whether an error number of the opens above says that no file has the name.
bool file_missing(int error);

// When no entry of the current directory has the name as written: the entries whose names
// differ from it only in ASCII letter case, which the opens above take for none when there
// are two or more. Writes them in byte order, joined by ", ", into text (cut to cap - 1
// bytes, "..." where more follow) and returns how many there are; 0 where names have one
// case (DOS).
std::size_t file_case_variants(const char* name, char* text, std::size_t cap);

// The common reasons of a failure, which messages give in the user's language, in the
// system's words where it has them; other, for the rest, is worded by error_text.
enum class Reason : std::uint8_t {
    other,
    missing,        // no such file or directory
    denied,         // permission denied
    not_permitted,  // the operation is not permitted
    is_directory,
    not_regular,    // a device, FIFO or socket, which the opens above refuse
    not_directory,  // a part of the path is not a directory
    no_space,       // no space left on the device
    quota,          // the disk quota is exceeded
    read_only,      // a read-only file system
    io_error,       // an input/output error
    too_large,      // the file is too large
    no_memory,
    name_too_long,
    loop,           // too many levels of symbolic links
    too_many_open,  // too many open files
    busy,           // the device or resource is busy
};
Reason error_reason(int error);

// What an error number means, for a message: on a host the system's words for it, on DOS
// "error" and the number. Cut to cap - 1 bytes.
void error_text(int error, char* text, std::size_t cap);

}  // namespace plat
