#pragma once
// Files of the current directory. Every function returns 0 or the system's error number.
#include <cstddef>
#include <cstdint>

namespace plat {

using File = int;

// Opens an existing regular file; never creates or truncates. A name that does not exist as
// written may match one entry of the directory regardless of letter case.
int file_open_read(const char* name, File* file);
int file_open_update(const char* name, File* file);  // read and write; a read-only file fails

// Reads up to count bytes; *got < count only at the end of the file.
int file_read(File file, std::uint8_t* bytes, std::size_t count, std::size_t* got);
int file_size(File file, std::uint32_t* size);  // leaves the position at the start
int file_flush(File file);                      // data on disk
int file_close(File file);

}  // namespace plat
