#pragma once
// How a disk image file holds its disk, and the disk its partitions: raw sector images,
// the D88, FDI, HDI and NHD containers, PC-98 and PC/AT (MBR) partition tables. The format
// is told by the file's header and checked by the FAT boot sector that it leads to.
#include <cstddef>
#include <cstdint>

#include "platform/disk/fat.hpp"

namespace plat::disk {

// Reads up to count bytes at a position of the image file; *got is short only at its end.
struct Source {
    int (*read)(void* context, std::uint64_t pos, std::uint8_t* bytes, std::size_t count, std::size_t* got);
    void* context;
    std::uint64_t size;  // of the file
};

enum class Container : std::uint8_t { raw, d88, fdi, hdi, nhd };
enum class Table : std::uint8_t { none, pc98, mbr };  // none: one file system, the whole disk

enum class Fault : std::uint8_t {
    none,
    read_failed,    // error: the system's number
    unknown,        // no format that is known here
    cut,            // the header gives a bytes, the file holds b
    d88_gap,        // an empty track between tracks
    d88_outside,    // a sector runs past the disk's size
    d88_sizes,      // sectors of different sizes
    d88_tracks,     // tracks of different sector counts
    d88_order,      // two sectors of one track have the same number
    d88_too_many,   // more sectors than a floppy has
    no_file_system, // the container's disk holds neither a boot sector nor a partition table
};

struct Problem {
    Fault fault = Fault::none;
    int error = 0;
    std::uint64_t a = 0, b = 0;
};

struct Partition {
    std::uint64_t at, size;  // bytes of the disk; size bounded by the disk's end
    std::uint64_t table_size;  // as the table gives it
    std::uint8_t system;     // the table's system (PC-98) or type (MBR) byte; 0 for a whole disk
    std::uint8_t fat;        // 12, 16 or 32 where a FAT boot sector stands at its start, else 0
    bool active;             // PC-98: bit 7 of the system byte; MBR: the boot flag
    bool logical;            // MBR: inside the extended partition
    char name[17];           // PC-98: the table's name, trailing blanks cut
};

constexpr std::size_t max_partitions = 32;
constexpr std::size_t max_sectors = 164 * 64;  // of a D88 disk

struct Disk {
    Container container;
    Table table;
    std::uint64_t data_at;  // where the disk's first byte stands in the file (not for a D88)
    std::uint64_t size;     // the disk's bytes
    std::uint32_t sector_size, sectors, heads, cylinders;  // 0 where nothing tells them
    bool write_protected;                                  // D88
    std::uint32_t sector_at[max_sectors];                  // D88: each sector's data, in disk order
    std::size_t count;
    Partition partitions[max_partitions];
};

Problem identify(const Source& source, Disk* disk);

// The file position of a byte of the disk, and how many of the disk's bytes follow it there
// in order.
std::uint64_t file_pos(const Disk& disk, std::uint64_t pos, std::uint64_t* run);

// Reads count bytes of the disk; EIO past its end.
int read_disk(const Source& source, const Disk& disk, std::uint64_t pos, std::uint8_t* bytes, std::size_t count);

// A partition as a FAT volume's reader sees it: bytes from its start, up to its size.
struct Place {
    const Source* source;
    const Disk* disk;
    std::uint64_t at, size;
};
fat::Reader reader(const Place* place);

}  // namespace plat::disk
