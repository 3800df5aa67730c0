#pragma once
// Disk images for the tests, made by the real tools: mtools formats and fills each FAT file
// system (`-i FILE@@OFFSET` for one inside a container), and the tests write the container
// headers and partition tables themselves from the formats' published layouts. Nothing
// here reads a FAT: where a test must know where a file's bytes lie, mtools says it
// (mshowfat for the clusters, minfo for the boot sector's numbers).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run.hpp"

namespace zqtest::images {

// Why the tests that need mtools and dosfstools cannot run; "" when they can.
std::string tools_missing();

// A parameterised test that needs those tools: skipped, saying why, where they are missing.
template <typename Param>
class WithDiskTools : public testing::TestWithParam<Param> {
protected:
    void SetUp() override {
        if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    }
};

// A tool from the PATH, in the C locale; its result.
Result tool(const std::string& name, const std::vector<std::string>& args, const std::string& dir = ".");

// A FAT file system that mtools reaches in a file at an offset.
struct Fs {
    std::string file;
    std::uint64_t offset = 0;
    std::string drive() const { return file + "@@" + std::to_string(offset); }
};

// Each fails the test when the tool fails.
void mformat(const Fs& fs, const std::vector<std::string>& flags);
// A file of the host copied in as path ("::/ZQ/ZQ.EXE"); with a time, its write time is that
// (touch -d's form).
void put(const Fs& fs, const std::string& bytes, const std::string& path, const std::string& time = "");
void mkdir(const Fs& fs, const std::string& path);
void del(const Fs& fs, const std::string& path);
void label(const Fs& fs, const std::string& text);
std::string get(const Fs& fs, const std::string& path);  // the file's bytes
std::string mdir(const Fs& fs, const std::string& path);
// The file's clusters in chain order, as mshowfat lists them.
std::vector<std::uint32_t> clusters(const Fs& fs, const std::string& path);

// The numbers of a boot sector, as minfo prints them.
struct Boot {
    std::uint32_t sector_size, cluster_sectors, reserved, fats, fat_sectors, root_entries;
    std::uint64_t total;
    std::uint64_t fat_at() const { return std::uint64_t(reserved) * sector_size; }
    std::uint64_t data_at() const {
        return (reserved + std::uint64_t(fats) * fat_sectors) * sector_size +
               (root_entries * 32ull + sector_size - 1) / sector_size * sector_size;
    }
    std::uint32_t cluster_size() const { return sector_size * cluster_sectors; }
};
Boot minfo(const Fs& fs);

// fsck.fat -n over a file system's bytes (it takes no offset); its status and words.
Result fsck(const std::string& fs_bytes);

// Where the bytes of a file system stand in an image file: from an offset on, or, in a
// D88, sector by sector.
struct Layout {
    std::uint64_t offset = 0;
    std::uint32_t sector_size = 0;           // D88
    std::vector<std::uint64_t> sector_at;    // D88: each sector's data in the file
    std::uint64_t file_pos(std::uint64_t fs_pos) const;
};
// The file system's bytes as mtools and fsck.fat need them, size bytes from the layout.
std::string fs_bytes(const std::string& image, const Layout& l, std::uint64_t size);

// The image positions of bytes [pos, pos + count) of a file whose clusters are given.
std::vector<std::uint64_t> file_positions(const Layout& l, const Boot& b, const std::vector<std::uint32_t>& chain,
                                          std::uint32_t pos, std::uint32_t count);

// Container headers and tables, little-endian, from the formats' layouts.
// FDI and HDI: eight 32-bit words (reserved, type, header size, data size, sector size,
// sectors, heads, cylinders), padded with zeros to the header size.
std::string eight_word_header(std::uint32_t type, std::uint32_t header, std::uint32_t sector_size,
                              std::uint32_t sectors, std::uint32_t heads, std::uint32_t cylinders);
// NHD: the signature, a comment, header size, cylinders, heads, sectors, sector size; 512 bytes.
std::string nhd_header(std::uint32_t cylinders, std::uint32_t heads, std::uint32_t sectors, std::uint32_t sector_size);
// One PC-98 partition: from cylinder `start` (head 0, sector 0) to the last sector of
// cylinder `end`.
struct Pc98Part {
    std::uint8_t boot, system;
    std::uint16_t start, end;
    std::string name;  // up to 16 bytes, padded with spaces
};
// The 512 bytes of a PC-98 partition table (byte 512 of the disk).
std::string pc98_table(const std::vector<Pc98Part>& parts, std::uint32_t heads, std::uint32_t sectors);
// A PC/AT master or extended boot record: entries (boot flag, type, first sector, sectors).
struct MbrPart {
    std::uint8_t boot, type;
    std::uint32_t first, sectors;
};
std::string boot_record(const std::vector<MbrPart>& parts);

// A D88 image of a raw floppy image: each track's sectors stored in the order that `order`
// gives (sector numbers from 1), the tracks in the file from the last to the first. The
// layout says where each sector's data went.
std::string d88_of(const std::string& raw, std::uint32_t sector_size, std::uint32_t sectors,
                   const std::vector<int>& order, Layout* layout, bool write_protect = false);

// The tests' disks, one of each format, every FAT file system empty and made by mformat.
// d88_2dd: a PC-98 2DD disk (512-byte sectors) in a D88, its clusters of two sectors.
enum class Format { hdm, img, fdi, d88, d88_2dd, hdi, nhd, pc98, mbr, fat16, fat32 };
std::string format_name(Format f);

struct Volume {
    Layout layout;       // where its bytes stand in the image
    std::uint64_t size;  // its bytes
    int type;            // FAT 12, 16 or 32
};

struct Made {
    Format format;
    std::string image;
    std::vector<Volume> volumes;  // in the order of -p
    std::string work;             // D88: the raw image that mtools fills; the image is made from it
    // Where mtools writes volume i until finish().
    Fs fs(size_t i = 0) const;
    // D88: the image written from the raw one. Others: nothing to do.
    void finish();
    // The file system of volume i as it stands in the image now, in a file of its own for
    // mtools and fsck.fat.
    Fs extract(const std::string& file, size_t i = 0) const;
};

// path is the image's file; a D88 gets path.raw beside it.
Made make_image(Format f, const std::string& path);

// Sets an entry of a FAT copy (type 12 or 16) in the image, as a test that damages a file
// system does.
void set_fat_entry(const std::string& image, const Layout& l, const Boot& b, int type, int copy,
                   std::uint32_t cluster, std::uint32_t value);

// Writes bytes over part of a file.
void patch(const std::string& file, std::uint64_t pos, const std::string& bytes);
std::string le16(std::uint32_t v);
std::string le32(std::uint32_t v);

}  // namespace zqtest::images
