#pragma once
// Files of the current directory. Every function returns 0 or the system's error number.
#include <cstddef>
#include <cstdint>

#include "platform/handle.hpp"

namespace plat {

// Opens an existing regular file; never creates or truncates. A name that does not exist as
// written may match one entry of the directory regardless of letter case.
int file_open_read(const char* name, File* file);
int file_open_update(const char* name, File* file);  // read and write; a read-only file fails

// The name under which the opens above find the file: the name itself, or on a host the
// entry of the directory that matches it regardless of letter case. Cut to cap - 1 bytes.
void file_resolve(const char* name, char* found, std::size_t cap);

// Reads up to count bytes; *got < count only at the end of the file.
int file_read(File file, std::uint8_t* bytes, std::size_t count, std::size_t* got);
// The same from a position of the file on.
int file_read_at(File file, std::uint32_t pos, std::uint8_t* bytes, std::size_t count, std::size_t* got);
int file_size(File file, std::uint32_t* size);  // leaves the position at the start
int file_flush(File file);                      // data on disk
int file_close(File file);

// What tells one file from another that has taken its name since: where the system has
// them, its device and inode; and its size.
struct FileId {
    std::uint64_t device, inode;
    std::uint32_t size;
};
int file_id(File file, FileId* id);
bool same_file(const FileId& a, const FileId& b);

// An exclusive lock on the open file for as long as it stays open, waited for; 0 also where
// the system has no such locks.
int file_lock(File file);

// Room on the disk for a range of the file, before any of its bytes change; 0 also where
// the system cannot tell beforehand.
int file_reserve(File file, std::uint32_t pos, std::uint32_t count);

// Whether an error number of the opens above says that no file has the name.
bool file_missing(int error);

// What an error number means, for a message: on a host the system's words for it, on DOS
// "error" and the number. Cut to cap - 1 bytes.
void error_text(int error, char* text, std::size_t cap);

}  // namespace plat
