#pragma once
// A FAT file system as zqdisk reads it: the boot sector, the cluster chains of every FAT
// copy, directories and 8.3 names. FAT12 and FAT16 are read and their files' data written
// (by the caller, at the positions given here); FAT32 is read. Long-name entries are
// skipped. Nothing here writes: the volume is reached through a reader.
#include <cstddef>
#include <cstdint>

namespace plat::fat {

// Reads count bytes at a byte position of the volume; 0 or an error number (EIO for bytes
// that the image does not hold).
struct Reader {
    int (*read)(void* context, std::uint64_t pos, std::uint8_t* bytes, std::size_t count);
    void* context;
};

// What is wrong, where a check fails.
enum class Fault : std::uint8_t {
    none,
    read_failed,      // error: the system's number
    no_boot_sector,   // no FAT boot sector at the start of the volume
    bad_boot_sector,  // its fields do not agree with each other
    too_big,          // the boot sector gives a bytes, the room holds b
    chain_loops,      // the chain of `cluster` comes back to a cluster it passed
    chain_leaves,     // it points outside the partition's clusters (a = the value)
    chain_free,       // it reaches a free cluster
    chain_bad,        // it reaches a cluster marked bad
    chain_short,      // its a bytes of clusters hold less than the file's size b
    fats_differ,      // the FAT copies give different successors of `cluster`
    no_directory,     // a directory of the path does not exist
    not_directory,    // it names a file
};

struct Problem {
    Fault fault = Fault::none;
    int error = 0;
    std::uint32_t cluster = 0;
    std::uint64_t a = 0, b = 0;
};

struct Volume {
    Reader reader;
    std::uint8_t type;  // 12, 16 or 32
    std::uint32_t sector_size, cluster_size;
    std::uint64_t size;       // the bytes that the boot sector gives the file system
    std::uint64_t fat_at;     // the first FAT
    std::uint64_t fat_bytes;  // one copy
    std::uint8_t fats;        // copies that must agree
    std::uint8_t first_fat;   // the copy in use (FAT32 without mirroring may name another)
    std::uint64_t root_at;    // FAT12/16: the fixed root directory
    std::uint32_t root_entries;
    std::uint32_t root_cluster;  // FAT32
    std::uint64_t data_at;       // cluster 2
    std::uint32_t clusters;      // data clusters: numbers 2 to clusters + 1
};

// The boot sector's fields, checked against each other and against room, the bytes that
// the partition or the image holds for the volume.
Problem mount(Reader reader, std::uint64_t room, Volume* volume);
// Whether 512 bytes at the start of a volume are a FAT boot sector by themselves.
bool looks_like_boot_sector(const std::uint8_t* sector);

// Reads of the FATs are cached; a caller that lets the image change forgets them.
void forget_cached();

// Walks a chain from its first cluster to its end, with every FAT copy in agreement; a chain
// shorter than bytes is a fault. A first cluster of 0 is an empty chain.
Problem check_chain(const Volume& v, std::uint32_t first, std::uint64_t bytes);

// A place in a chain that has been checked: the index-th cluster of the chain is cluster.
struct Cursor {
    std::uint32_t first, index, cluster;
};
Cursor cursor(std::uint32_t first);
// The volume position of byte pos of the chain's data, and how many bytes from there lie in
// the same cluster.
Problem locate(const Volume& v, Cursor* at, std::uint32_t pos, std::uint64_t* volume_pos, std::uint32_t* run);

namespace attr {
constexpr std::uint8_t read_only = 0x01, volume = 0x08, directory = 0x10, archive = 0x20;
constexpr std::uint8_t long_name = 0x0F;
}  // namespace attr

struct Entry {
    std::uint8_t name[11];
    std::uint8_t attr;
    std::uint32_t first;  // first cluster
    std::uint32_t size;
    std::uint16_t time, date;
    std::uint64_t at;  // where the 32 bytes stand in the volume
};
constexpr std::uint32_t time_at = 22, date_at = 24, attr_at = 11;  // in an entry

constexpr std::uint32_t root = 0;  // the directory of cluster 0: the root

// Calls visit for each entry of the directory in use (files, directories and the volume
// label), until it returns false; long-name and deleted entries are skipped. The directory's
// own chain is checked first.
Problem each_entry(const Volume& v, std::uint32_t dir, bool (*visit)(void* context, const Entry& e), void* context);
// The entry of a file or directory by its 8.3 name (as fat_name makes it).
Problem find(const Volume& v, std::uint32_t dir, const std::uint8_t name[11], Entry* entry, bool* found);
// The directory of a path from the root ("/ZQ", "\ZQ\BIN", "zq/bin"; "" and "/" the root).
Problem open_dir(const Volume& v, const char* path, std::uint32_t* dir);
// The volume label of the root directory, "" when there is none; cap >= 12.
Problem label(const Volume& v, char* text, std::size_t cap);

// The 11 bytes of an 8.3 name in upper case (Shift-JIS characters kept whole), or false
// when the name cannot be one.
bool fat_name(const char* name, std::uint8_t out[11]);
// As DOS shows it: "ZQ.EXE". 13 bytes.
void shown_name(const std::uint8_t name[11], char out[13]);

// The date and time words of an entry for a local time; years outside 1980 to 2107 are
// held at the nearest end.
struct Stamp {
    std::uint16_t time, date;
};
Stamp stamp(int year, int month, int day, int hour, int minute, int second);

}  // namespace plat::fat
