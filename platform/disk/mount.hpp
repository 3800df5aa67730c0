#pragma once
// A disk image file opened for a run of zqdisk, one directory of one of its FAT volumes
// mounted, and the files of that directory behind the calls of platform/file.hpp and
// image.hpp: there they are opened by their 8.3 names in any letter case, read, and written
// in place through their cluster chains, and the directory entry of a file that was
// written gets the local time, as DOS gives it when the file is closed.
#include <cstddef>

#include "platform/disk/fat.hpp"
#include "platform/disk/layout.hpp"

namespace plat::disk {

// The image for reading, or for reading and writing where the host lets it (otherwise its
// files are read only, as a host file without write permission is). 0 or an error number.
int open_image(const char* path, bool update);
void close_image();

Problem identify_image();
const Disk& disk();

// The FAT volume of one of disk().partitions and its directory dir (a path from its root).
fat::Problem mount(std::size_t partition, const char* dir);
const fat::Volume& volume();
// The volume label of a partition for the listing, "" when it has none or cannot be read.
void partition_label(std::size_t partition, char* text, std::size_t cap);

// Checks the chain of every file in the mounted directory; the first that fails, with the
// file's name.
fat::Problem check_files(char name[13]);

// Whether the mounted files can be written: the image opened for writing, no write
// protection in its header, and a FAT12 or FAT16 volume.
bool writable();

// From here on, the platform's file calls reach the files of the mounted directory.
void serve_files();

}  // namespace plat::disk
