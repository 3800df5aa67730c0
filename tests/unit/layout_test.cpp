// Image layouts: each container and partition table that the tests write from the formats'
// published layouts, around file systems that mtools made, is told by its header and leads
// to the file systems where mtools put them; a D88's sectors are found in disk order however
// the file orders them; cut and odd images are refused with what is wrong.
#include "platform/disk/layout.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.hpp"
#include "tests/support/images.hpp"

namespace {

using namespace zqtest;
using namespace zqtest::images;
namespace disk = plat::disk;

// Checks how disk::identify tells containers and partition tables apart, and how disk positions
// are turned into file positions. A test has the support code make an image, reads the whole file
// into a string and passes it to identify through a Source whose reader copies out of that string;
// a read at or past its end succeeds with fewer bytes, down to none. The Problem that comes back
// says whether the Disk beside it may be looked at, so the tests check the fault first. The Source
// holds a bare pointer to the string, which must live for as long as the Source is read.
int read_memory(void* context, std::uint64_t pos, std::uint8_t* to, std::size_t count, std::size_t* got) {
    const std::string& b = *static_cast<const std::string*>(context);
    const std::size_t n = pos >= b.size() ? 0 : std::min<std::uint64_t>(count, b.size() - pos);
    std::copy(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + n), to);
    *got = n;
    return 0;
}

// The Disk sits behind a unique_ptr, so an Identified can be moved out of a function but not
// copied, and references into the Disk stay good when it moves.
struct Identified {
    std::unique_ptr<disk::Disk> d = std::make_unique<disk::Disk>();
    disk::Problem problem;
};

// The const_cast only gets the string through the void pointer; read_memory casts it back to
// const. Callers may pass a temporary because the Source ends with the call. A test that reads the
// disk later builds a second Source over bytes it still holds.
Identified identify(const std::string& bytes) {
    Identified i;
    const disk::Source s{read_memory, const_cast<std::string*>(&bytes), bytes.size()};
    i.problem = disk::identify(s, i.d.get());
    return i;
}

struct Expected {
    Format format;
    disk::Container container;
    disk::Table table;
    std::vector<const char*> names;  // of the partitions, in table order
    int listed;                      // partitions in all
};

// GoogleTest finds this by argument-dependent lookup and prints the format's name for a failed
// case instead of the struct's raw bytes.
void PrintTo(const Expected& e, std::ostream* os) { *os << format_name(e.format); }

class Formats : public testing::TestWithParam<Expected> {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so the body can take the tools
        // for granted.
        if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    }
    Scratch s;
};

TEST_P(Formats, LeadToTheFileSystemsWhereMtoolsPutThem) {
    const Expected& e = GetParam();
    Made m = make_image(e.format, s.path("disk"));
    m.finish();
    const std::string bytes = read_file(m.image);
    const Identified i = identify(bytes);
    // Asserted rather than expected, since all that follows reads the Disk.
    ASSERT_EQ(i.problem.fault, disk::Fault::none);
    const disk::Disk& d = *i.d;
    EXPECT_EQ(d.container, e.container);
    EXPECT_EQ(d.table, e.table);
    // Stops here on a wrong count, before names and volumes are paired with partitions by index.
    ASSERT_EQ(d.count, static_cast<std::size_t>(e.listed));
    // Index of the next volume to match. It moves on only at partitions with a file system, so
    // volumes must be listed in table order.
    std::size_t fat = 0;
    for (std::size_t k = 0; k < d.count; ++k) {
        const disk::Partition& p = d.partitions[k];
        if (k < e.names.size()) {
            EXPECT_STREQ(p.name, e.names[k]);
        }
        // A partition may be listed without a known file system, as the third one of the PC-98
        // disks is; it has no volume to compare with.
        if (p.fat == 0) continue;
        ASSERT_LT(fat, m.volumes.size());
        const Volume& v = m.volumes[fat++];
        EXPECT_EQ(p.fat, v.type) << k;
        // The partition may be larger than the file system in it, but never smaller.
        EXPECT_GE(p.size, v.size) << k;
        // The disk's bytes of the partition are the file system's bytes.
        std::string read(v.size, '\0');
        const disk::Source src{read_memory, const_cast<std::string*>(&bytes), bytes.size()};
        // p.at counts bytes of the disk, not of the file. In a D88 the two drift apart because
        // headers stand between the sectors, so read_disk must gather what fs_bytes finds through
        // the volume's own layout.
        ASSERT_EQ(disk::read_disk(src, d, p.at, reinterpret_cast<std::uint8_t*>(read.data()), read.size()), 0);
        // Compared inside EXPECT_TRUE so that a failure does not print two whole file systems.
        EXPECT_TRUE(read == fs_bytes(m.image, v.layout, v.size)) << "partition " << k;
    }
    // Together with the bound checked in the loop, this shows that each volume was met exactly
    // once.
    EXPECT_EQ(fat, m.volumes.size());
}

const std::vector<const char*> pc98_names = {"MS-DOS 6.20", "DATA", "OTHER"};

// A disk without a table still counts as one partition, with an empty name. The last argument
// names each case after its format, so a format can appear here only once.
INSTANTIATE_TEST_SUITE_P(
    Layout, Formats,
    testing::Values(Expected{Format::hdm, disk::Container::raw, disk::Table::none, {""}, 1},
                    Expected{Format::img, disk::Container::raw, disk::Table::none, {""}, 1},
                    Expected{Format::fdi, disk::Container::fdi, disk::Table::none, {""}, 1},
                    Expected{Format::d88, disk::Container::d88, disk::Table::none, {""}, 1},
                    Expected{Format::d88_2dd, disk::Container::d88, disk::Table::none, {""}, 1},
                    Expected{Format::hdi, disk::Container::hdi, disk::Table::pc98, pc98_names, 3},
                    Expected{Format::nhd, disk::Container::nhd, disk::Table::pc98, pc98_names, 3},
                    Expected{Format::pc98, disk::Container::raw, disk::Table::pc98, pc98_names, 3},
                    Expected{Format::mbr, disk::Container::raw, disk::Table::mbr, {"", "", ""}, 3},
                    Expected{Format::fat16, disk::Container::raw, disk::Table::none, {""}, 1},
                    Expected{Format::fat32, disk::Container::raw, disk::Table::none, {""}, 1}),
    [](const auto& info) { return format_name(info.param.format); });

TEST(LayoutDetails, GeometryAndPartitionPlaces) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Scratch s;
    // The raw PC-98 disk says nothing of its geometry; the boot sectors tell it.
    for (Format f : {Format::hdi, Format::pc98}) {
        const Made m = make_image(f, s.path("disk"));
        const Identified i = identify(read_file(m.image));
        ASSERT_EQ(i.problem.fault, disk::Fault::none);
        EXPECT_EQ(i.d->sector_size, 512u);
        // Only the product is checked: 136 sectors of 512 bytes make a cylinder of 69632 bytes,
        // the unit of the places below.
        EXPECT_EQ(i.d->heads * i.d->sectors, 136u);
        EXPECT_EQ(i.d->cylinders, 300u);
        // The first partition starts at cylinder 1 and is 149 cylinders long, so it ends at
        // cylinder 150, where the second begins.
        EXPECT_EQ(i.d->partitions[0].at, 69632u);
        EXPECT_EQ(i.d->partitions[0].size, 149u * 69632);
        EXPECT_TRUE(i.d->partitions[0].active);
        EXPECT_EQ(i.d->partitions[1].at, 150u * 69632);
        EXPECT_FALSE(i.d->partitions[1].active);
        // The table's system byte is reported even where no file system was recognised.
        EXPECT_EQ(i.d->partitions[2].fat, 0);
        EXPECT_EQ(i.d->partitions[2].system, 0x14);
    }
    const Made m = make_image(Format::mbr, s.path("disk"));
    const Identified i = identify(read_file(m.image));
    ASSERT_EQ(i.problem.fault, disk::Fault::none);
    // Absolute places on the disk, in bytes: the first is 63 * 512 = 32256. The logical partitions
    // are given from the start of the disk too, not relative to the extended partition that holds
    // them.
    const std::uint64_t at[] = {63 * 512, 40126 * 512, 50126 * 512};
    const bool logical[] = {false, true, true};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(i.d->partitions[k].at, at[k]);
        EXPECT_EQ(i.d->partitions[k].logical, logical[k]);
    }
    EXPECT_TRUE(i.d->partitions[0].active);
}

TEST(LayoutDetails, D88SectorsInDiskOrder) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Scratch s;
    Made m = make_image(Format::d88, s.path("disk.d88"));
    m.finish();
    const std::string bytes = read_file(m.image);
    const Identified i = identify(bytes);
    ASSERT_EQ(i.problem.fault, disk::Fault::none);
    EXPECT_EQ(i.d->sector_size, 1024u);
    EXPECT_EQ(i.d->sectors, 8u);
    EXPECT_EQ(i.d->cylinders, 77u);
    // 77 cylinders of 2 heads with 8 sectors of 1024 bytes; the headers in the file do not count.
    EXPECT_EQ(i.d->size, 1261568u);
    EXPECT_FALSE(i.d->write_protected);
    // The first and last bytes of a sector, the first of the next, one inside a sector and the
    // last byte of the disk.
    for (std::uint64_t pos : {0ull, 1023ull, 1024ull, 5000ull, 1261567ull}) {
        std::uint64_t run = 0;
        EXPECT_EQ(disk::file_pos(*i.d, pos, &run), m.volumes[0].layout.file_pos(pos)) << pos;
        // A run stops at the sector's end, since the next sector's data does not follow directly
        // in the file. For 5000, 904 bytes into its sector, 120 are left; for the last byte, 1.
        EXPECT_EQ(run, 1024 - pos % 1024);
    }
    Layout l;
    // The same disk with its sectors stored in plain order and the last argument true, which must
    // come out as write_protected.
    const Identified p = identify(d88_of(read_file(m.work), 1024, 8, {1, 2, 3, 4, 5, 6, 7, 8}, &l, true));
    EXPECT_EQ(p.problem.fault, disk::Fault::none);
    EXPECT_TRUE(p.d->write_protected);
}

// Images that are cut or odd, edited from good ones.
TEST(LayoutFaults, CutAndOddImagesSayWhat) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Scratch s;
    Made hdi = make_image(Format::hdi, s.path("disk.hdi"));
    const std::string h = read_file(hdi.image);
    Made d88 = make_image(Format::d88, s.path("disk.d88"));
    d88.finish();
    const std::string d = read_file(d88.image);
    // The header of sector 4 of track 0, which the file holds second in the track.
    const std::uint64_t second_sector = d88.volumes[0].layout.sector_at[3] - 16;

    struct Case {
        const char* name;
        std::string bytes;
        disk::Fault fault;
        // What a and b hold depends on the fault: the size needed and the size found for a cut
        // file, the two sector sizes, the sector number, or the track.
        std::uint64_t a, b;
    };
    // The FDI header's numbers agree with the size given below, 1024 * 8 * 2 * 77 = 1261568 bytes
    // after 4096 of header, so the container is accepted and the fault is the empty disk.
    std::string mixed = d, twice = d, empty_fdi = eight_word_header(0x90, 4096, 1024, 8, 2, 77);
    // The last two bytes of a sector header hold its data size. The track's first stored sector
    // still says 1024, hence 1024 and then 512 in the fault.
    mixed.replace(second_sector + 14, 2, le16(512));
    twice.replace(second_sector + 2, 1, 1, '\x08');  // the track's last stored sector is 8 as well
    empty_fdi.resize(4096 + 1261568, '\0');
    std::string gap = d;
    // Track offsets start at 0x20 with four bytes each. Clearing entry 5 while later tracks remain
    // leaves a gap, which is reported by its track number.
    gap.replace(0x20 + 4 * 5, 4, le32(0));
    std::string garbage(100000, '\0');
    // A fixed pattern, so the case is the same on each run.
    for (size_t k = 0; k < garbage.size(); ++k) garbage[k] = static_cast<char>(k * 7919 % 251);
    for (const Case& c : std::vector<Case>{
             {"hdi_cut", h.substr(0, h.size() - 1), disk::Fault::cut, h.size(), h.size() - 1},
             {"d88_cut", d.substr(0, d.size() - 1000), disk::Fault::cut, d.size(), d.size() - 1000},
             {"d88_mixed_sizes", mixed, disk::Fault::d88_sizes, 1024, 512},
             {"d88_sector_twice", twice, disk::Fault::d88_order, 8, 0},
             {"d88_track_missing", gap, disk::Fault::d88_gap, 5, 0},
             {"fdi_unformatted", empty_fdi, disk::Fault::no_file_system, 0, 0},
             {"garbage", garbage, disk::Fault::unknown, 0, 0},
             {"short", "tiny", disk::Fault::unknown, 0, 0},
         }) {
        const Identified i = identify(c.bytes);
        EXPECT_EQ(i.problem.fault, c.fault) << c.name;
        EXPECT_EQ(i.problem.a, c.a) << c.name;
        EXPECT_EQ(i.problem.b, c.b) << c.name;
    }
}

}  // namespace
