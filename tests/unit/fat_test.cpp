// The FAT module over file systems that mtools made: the boot sector's numbers and the
// chains as mtools and fsck.fat give them, names in any letter case, long-name and deleted
// entries skipped, and every kind of damage found; the damage is made by editing the bytes
// that mtools wrote, and fsck.fat confirms that it is damage.
#include "platform/disk/fat.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/files.hpp"
#include "tests/support/images.hpp"

namespace {

using namespace zqtest;
using namespace zqtest::images;
namespace fat = plat::fat;

// A volume held in memory.
struct Memory {
    std::string bytes;
};

// The context is the Memory whose address went into the fat::Reader, so that object has to stay in
// place as long as the volume is read. A range that leaves the image gives EIO and nothing is
// copied.
int read_memory(void* context, std::uint64_t pos, std::uint8_t* to, std::size_t count) {
    const std::string& b = static_cast<Memory*>(context)->bytes;
    // Testing pos first keeps the subtraction from wrapping, and pos + count is not formed before
    // it is known to fit. In an image of 1261568 bytes, 512 bytes at 1261056 are read, while 513
    // there give EIO.
    if (pos > b.size() || count > b.size() - pos) return EIO;
    std::copy(b.begin() + static_cast<long>(pos), b.begin() + static_cast<long>(pos + count), to);
    return 0;
}

struct Kind {
    const char* name;
    std::uint64_t size;
    std::vector<std::string> flags;
    int type;
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// The order counts: Damaged takes element 0 for FAT12 and element 2 for FAT16, and the single
// tests take element 0. A size has to agree with its flags: 1232 sectors of 1024 bytes make
// 1261568, and 40000 of 512 make 20480000.
const std::vector<Kind> kinds = {
    {"pc98_2hd", 1261568,
     {"-T", "1232", "-h", "2", "-s", "8", "-S", "3", "-M", "1024", "-c", "1", "-r", "6", "-m", "0xfe"}, 12},
    {"pc_1440k", 1474560, {"-f", "1440"}, 12},
    {"fat16_hd", 20480000, {"-T", "40000", "-h", "8", "-s", "17", "-c", "4", "-r", "32", "-m", "0xf8"}, 16},
    {"fat16_1k_sectors", 20480000,
     {"-T", "20000", "-h", "8", "-s", "17", "-S", "3", "-M", "1024", "-c", "2", "-r", "16", "-m", "0xf8"}, 16},
    {"fat32", 41943040, {"-F", "-T", "81920", "-h", "16", "-s", "63", "-c", "1"}, 32},
};

// A test first changes the image file with the mtools helpers and only then calls mounted(),
// because the volume reads a copy taken at that moment. The volume keeps a pointer to the memory
// member, so it must not outlive the fixture.
class Volumes : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
        fs = {s.path("fs.img"), 0};
        // The file has to exist before truncate, which sets a length but creates nothing; the
        // added bytes read as zeros.
        s.write("fs.img", "");
        ASSERT_EQ(truncate(fs.file.c_str(), static_cast<off_t>(GetParam().size)), 0);
        mformat(fs, GetParam().flags);
    }
    // Reads the file system into memory and mounts it.
    fat::Volume mounted() {
        memory.bytes = read_file(fs.file);
        fat::Volume v;
        const fat::Problem p = fat::mount(fat::Reader{read_memory, &memory}, memory.bytes.size(), &v);
        EXPECT_EQ(p.fault, fat::Fault::none);
        return v;
    }
    Scratch s;
    Fs fs;
    Memory memory;
};

// A byte depends on its offset, its 512-byte block and the seed, so data taken from a wrong sector
// shows. With seed 9, byte 0 is 63 and byte 512 is 64, since 512 * 131 is 0 modulo 256 and i >> 9
// has become 1. The pattern repeats after 128 KiB.
std::string pattern(size_t size, unsigned seed) {
    std::string b(size, '\0');
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<char>((i * 131 + seed * 7 + (i >> 9)) & 0xFF);
    return b;
}

// A file whose chain has gaps: files copied, some deleted, then the file copied.
std::string fragmented(const Fs& fs, const Boot& b, const std::string& path) {
    const std::uint32_t c = b.cluster_size();
    put(fs, pattern(3 * c, 1), "::/A.BIN");
    put(fs, pattern(2 * c, 2), "::/B.BIN");
    put(fs, pattern(c, 3), "::/C.BIN");
    put(fs, pattern(3 * c, 4), "::/D.BIN");
    put(fs, pattern(c, 5), "::/E.BIN");
    del(fs, "::/B.BIN");
    del(fs, "::/D.BIN");
    // Ten clusters are needed, the last for 100 bytes, and the deletions freed only five, so the
    // gaps alone cannot hold the file. None of the earlier files has seed 9, so their leftovers do
    // not pass for this data.
    const std::string data = pattern(9 * c + 100, 9);
    put(fs, data, path);
    return data;
}

std::uint32_t fsck_clusters(const std::string& bytes) {
    // The matches point into r.out, so the result has to stay in a variable while m is used. From
    // a summary such as 3/1221 clusters the second number, the total, is taken; without such a
    // line the expectation fails and 0 is returned.
    const Result r = fsck(bytes);
    std::smatch m;
    EXPECT_TRUE(std::regex_search(r.out, m, std::regex("[0-9]+/([0-9]+) clusters"))) << r.out;
    return m.empty() ? 0 : static_cast<std::uint32_t>(std::stoul(m[1]));
}

TEST_P(Volumes, BootSectorAsMtoolsAndFsckGiveIt) {
    const fat::Volume v = mounted();
    const Boot b = minfo(fs);
    EXPECT_EQ(v.type, GetParam().type);
    EXPECT_EQ(v.sector_size, b.sector_size);
    EXPECT_EQ(v.cluster_size, b.cluster_size());
    EXPECT_EQ(v.size, b.total * b.sector_size);
    EXPECT_EQ(v.data_at, b.data_at());
    EXPECT_EQ(v.clusters, fsck_clusters(memory.bytes));
    // Room for less than the boot sector gives is refused, naming both sizes.
    fat::Volume w;
    const fat::Problem p = fat::mount(fat::Reader{read_memory, &memory}, v.size - 1, &w);
    EXPECT_EQ(p.fault, fat::Fault::too_big);
    EXPECT_EQ(p.a, v.size);
    EXPECT_EQ(p.b, v.size - 1);
}

TEST_P(Volumes, FragmentedChainAndBytesAsMtoolsPlacedThem) {
    const Boot b = minfo(fs);
    mkdir(fs, "::/ZQ");
    const std::string data = fragmented(fs, b, "::/ZQ/ZQ.EXE");
    const std::vector<std::uint32_t> chain = clusters(fs, "::/ZQ/ZQ.EXE");
    ASSERT_EQ(chain.size(), 10u);
    const fat::Volume v = mounted();

    std::uint32_t dir = 0;
    ASSERT_EQ(fat::open_dir(v, "/zq", &dir).fault, fat::Fault::none);
    std::uint8_t name[11];
    ASSERT_TRUE(fat::fat_name("zq.exe", name));
    fat::Entry e;
    bool found = false;
    ASSERT_EQ(fat::find(v, dir, name, &e, &found).fault, fat::Fault::none);
    ASSERT_TRUE(found);
    EXPECT_EQ(e.size, data.size());
    EXPECT_EQ(e.first, chain[0]);
    EXPECT_EQ(fat::check_chain(v, e.first, e.size).fault, fat::Fault::none);

    // Every byte found where the chain puts it, also going back to an earlier cluster.
    fat::Cursor at = fat::cursor(e.first);
    std::string read(data.size(), '\0');
    // One cursor serves all three calls. With clusters of 1024 bytes the second position is 5137:
    // chain[5], 17 bytes in, with 1007 left. Position 3 then lies before the cursor, so locate
    // cannot just walk on from where it stands.
    for (std::uint32_t pos : {0u, b.cluster_size() * 5 + 17, 3u}) {
        std::uint64_t vp = 0;
        std::uint32_t run = 0;
        ASSERT_EQ(fat::locate(v, &at, pos, &vp, &run).fault, fat::Fault::none);
        const std::uint64_t cluster = chain[pos / b.cluster_size()];
        // Cluster numbers start at 2, so cluster 2 lies right at data_at.
        EXPECT_EQ(vp, b.data_at() + (cluster - 2) * b.cluster_size() + pos % b.cluster_size());
        // A run ends with its cluster, even if the next cluster of the chain follows it on the
        // disk.
        EXPECT_EQ(run, b.cluster_size() - pos % b.cluster_size());
    }
    for (std::uint32_t pos = 0; pos < data.size();) {
        std::uint64_t vp = 0;
        std::uint32_t run = 0;
        ASSERT_EQ(fat::locate(v, &at, pos, &vp, &run).fault, fat::Fault::none);
        // In the last cluster the run goes on past the file's 100 remaining bytes, and without the
        // minimum the slack behind them would be read as data. The loop advances by n, so it
        // relies on a run above zero.
        const std::uint32_t n = std::min<std::uint32_t>(run, static_cast<std::uint32_t>(data.size()) - pos);
        read.replace(pos, n, memory.bytes, vp, n);
        pos += n;
    }
    EXPECT_TRUE(read == data) << first_difference(read, data);
    // Past the chain's end there is nothing.
    std::uint64_t vp = 0;
    std::uint32_t run = 0;
    // locate is given the chain but not the file's size, so the limit is the end of the tenth
    // cluster and not data.size().
    EXPECT_EQ(fat::locate(v, &at, 10 * b.cluster_size(), &vp, &run).fault, fat::Fault::chain_short);
}

TEST_P(Volumes, NamesInAnyCaseAndOnlyTheEntriesInUse) {
    mkdir(fs, "::/ZQ");
    mkdir(fs, "::/ZQ/BIN");
    put(fs, "cfg", "::/ZQ/BIN/ZQ.CFG");
    put(fs, "gone", "::/ZQ/BIN/GONE.TXT");
    del(fs, "::/ZQ/BIN/GONE.TXT");
    // A name outside 8.3 is stored as long-name entries followed by a short entry, ALONGN~1.TXT;
    // the listing must give only the short one.
    put(fs, "long", "::/ZQ/BIN/a long name.txt");
    label(fs, "DISK1");
    const fat::Volume v = mounted();

    for (const char* path : {"/ZQ/BIN", "\\zq\\bin", "zq/./bin/", "/ZQ/BIN/../BIN", "//Zq//Bin"}) {
        std::uint32_t dir = 0;
        ASSERT_EQ(fat::open_dir(v, path, &dir).fault, fat::Fault::none) << path;
        std::vector<std::string> names;
        fat::each_entry(v, dir, [](void* c, const fat::Entry& e) {
            char shown[13];
            fat::shown_name(e.name, shown);
            static_cast<std::vector<std::string>*>(c)->push_back(shown);
            return true;
        }, &names);
        EXPECT_EQ(names, (std::vector<std::string>{".", "..", "ZQ.CFG", "ALONGN~1.TXT"})) << path;
    }
    std::uint32_t root = 1;
    EXPECT_EQ(fat::open_dir(v, "", &root).fault, fat::Fault::none);
    EXPECT_EQ(root, fat::root);
    EXPECT_EQ(fat::open_dir(v, "/ZQ/BIN/..", &root).fault, fat::Fault::none);
    std::uint32_t zq = 0;
    fat::open_dir(v, "/ZQ", &zq);
    EXPECT_EQ(root, zq);
    // The first .. reaches the root and the second has nowhere to go: climbing above the root is
    // refused, not taken as staying there.
    EXPECT_EQ(fat::open_dir(v, "/ZQ/../..", &root).fault, fat::Fault::no_directory);
    EXPECT_EQ(fat::open_dir(v, "/NOPE", &root).fault, fat::Fault::no_directory);
    EXPECT_EQ(fat::open_dir(v, "/ZQ/BIN/ZQ.CFG", &root).fault, fat::Fault::not_directory);
    EXPECT_EQ(fat::open_dir(v, "/a long name", &root).fault, fat::Fault::no_directory);

    char text[12];
    EXPECT_EQ(fat::label(v, text, sizeof text).fault, fat::Fault::none);
    EXPECT_STREQ(text, "DISK1");
    // The label is no file.
    std::uint8_t name[11];
    ASSERT_TRUE(fat::fat_name("DISK1", name));
    fat::Entry e;
    // Set to true so that find has to clear it. The label's entry carries the same 11 bytes as a
    // file DISK1 would, so only its attribute tells them apart.
    bool found = true;
    fat::find(v, fat::root, name, &e, &found);
    EXPECT_FALSE(found);
}

INSTANTIATE_TEST_SUITE_P(Fat, Volumes, testing::ValuesIn(kinds),
                         [](const auto& info) { return std::string(info.param.name); });

// Damage made on a 2HD disk (FAT12) and on a FAT16 partition: FAT entries edited in one or
// both copies, a directory entry's size raised.
struct Damage {
    const char* name;
    fat::Fault fault;
    // Edits the volume; set(copy, cluster, value) writes a FAT entry.
    void (*edit)(std::string& volume, const std::vector<std::uint32_t>& chain,
                 const std::function<void(int, std::uint32_t, std::uint32_t)>& set);
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

void set_entry(std::string& v, const Boot& b, int type, int copy, std::uint32_t cluster, std::uint32_t value) {
    const std::uint64_t base = b.fat_at() + std::uint64_t(copy) * b.fat_sectors * b.sector_size;
    if (type == 16) {
        v[base + 2 * cluster] = static_cast<char>(value & 0xFF);
        v[base + 2 * cluster + 1] = static_cast<char>(value >> 8);
        return;
    }
    // The mask lets one end mark serve both widths: 0xFFFF is written as 0xFFF here.
    value &= 0xFFF;
    // An entry takes one and a half bytes: cluster 4 starts at byte 6 of the FAT, and cluster 5 in
    // the middle of byte 7.
    const std::uint64_t at = base + cluster + cluster / 2;
    // char may be signed; without the cast a byte such as 0xFF would fill the upper bits of pair
    // with ones.
    auto byte = [&](std::uint64_t i) { return static_cast<std::uint8_t>(v[i]); };
    std::uint32_t pair = byte(at) | byte(at + 1) << 8;
    // The four bits that belong to the neighbouring entry are kept. With pair 0xABCD and value
    // 0x123, an odd cluster gives 0x123D and an even one 0xA123.
    pair = cluster & 1 ? (pair & 0x000F) | (value << 4) : (pair & 0xF000) | (value & 0xFFF);
    v[at] = static_cast<char>(pair & 0xFF);
    v[at + 1] = static_cast<char>(pair >> 8);
}

// All but the last write both FAT copies alike, so that the chain itself is at fault and not a
// difference between copies. The last changes copy 1 only, where c[5] then skips c[6]. The value 1
// stands for the bad-cluster mark, which the set function in the test puts in for the FAT's width.
const std::vector<Damage> damages = {
    {"loop_back_to_the_first_cluster", fat::Fault::chain_loops,
     [](std::string&, const std::vector<std::uint32_t>& c, const auto& set) {
         set(0, c.back(), c.front()), set(1, c.back(), c.front());
     }},
    {"loop_onto_itself", fat::Fault::chain_loops,
     [](std::string&, const std::vector<std::uint32_t>& c, const auto& set) {
         set(0, c[4], c[4]), set(1, c[4], c[4]);
     }},
    {"pointing_past_the_last_cluster", fat::Fault::chain_leaves,
     [](std::string&, const std::vector<std::uint32_t>& c, const auto& set) {
         set(0, c[2], 0xFEF), set(1, c[2], 0xFEF);
     }},
    {"reaching_a_free_cluster", fat::Fault::chain_free,
     [](std::string&, const std::vector<std::uint32_t>& c, const auto& set) { set(0, c[3], 0), set(1, c[3], 0); }},
    {"reaching_a_bad_cluster", fat::Fault::chain_bad,
     [](std::string&, const std::vector<std::uint32_t>& c, const auto& set) { set(0, c[1], 1), set(1, c[1], 1); }},
    {"ending_early", fat::Fault::chain_short,
     [](std::string&, const std::vector<std::uint32_t>& c, const auto& set) {
         set(0, c[6], 0xFFFF), set(1, c[6], 0xFFFF);
     }},
    {"copies_that_differ", fat::Fault::fats_differ,
     [](std::string&, const std::vector<std::uint32_t>& c, const auto& set) { set(1, c[5], c[7]); }},
};

class Damaged : public testing::TestWithParam<std::tuple<int, Damage>> {};

TEST_P(Damaged, IsFoundAndFsckAgrees) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    const int type = std::get<0>(GetParam());
    const Damage& d = std::get<1>(GetParam());
    Scratch s;
    const Kind& k = kinds[type == 12 ? 0 : 2];
    Fs fs{s.path("fs.img"), 0};
    s.write("fs.img", "");
    ASSERT_EQ(truncate(fs.file.c_str(), static_cast<off_t>(k.size)), 0);
    mformat(fs, k.flags);
    const Boot b = minfo(fs);
    fragmented(fs, b, "::/ZQ.EXE");
    const std::vector<std::uint32_t> chain = clusters(fs, "::/ZQ.EXE");
    ASSERT_EQ(chain.size(), 10u);
    // The chain is taken from the file before this copy is edited, and the damage is made in the
    // copy alone, so chain keeps the clusters as mtools placed them.
    Memory m{read_file(fs.file)};
    // Unless fsck.fat finds no fault here, its complaint after the edit proves nothing.
    ASSERT_EQ(fsck(m.bytes).status, 0);
    d.edit(m.bytes, chain, [&](int copy, std::uint32_t cluster, std::uint32_t value) {
        // The bad-cluster and end marks of FAT12, widened for FAT16.
        if (type == 16 && value == 1) value = 0xFFF7;
        else if (type == 16 && value == 0xFEF) value = 0xFFEF;
        else if (type == 12 && value == 1) value = 0xFF7;
        // The 2HD disk has fewer than 1232 clusters, so 0xFEF, or 4079, lies past its end. The
        // FAT16 volume has a cluster of that number, which is why the value has become 0xFFEF by
        // now.
        set_entry(m.bytes, b, type, copy, cluster, value);
    });
    EXPECT_NE(fsck(m.bytes).status, 0) << "fsck.fat finds no damage";

    fat::Volume v;
    ASSERT_EQ(fat::mount(fat::Reader{read_memory, &m}, m.bytes.size(), &v).fault, fat::Fault::none);
    std::uint8_t name[11];
    fat::fat_name("ZQ.EXE", name);
    fat::Entry e;
    bool found = false;
    ASSERT_EQ(fat::find(v, fat::root, name, &e, &found).fault, fat::Fault::none);
    ASSERT_TRUE(found);
    const fat::Problem p = fat::check_chain(v, e.first, e.size);
    EXPECT_EQ(p.fault, d.fault);
    if (d.fault == fat::Fault::fats_differ) {
        EXPECT_EQ(p.cluster, chain[5]);
    }
    // The chain now ends at chain[6] and holds seven clusters: on the 2HD disk a is 7168 bytes,
    // against the 9316 that the directory entry gives.
    if (d.fault == fat::Fault::chain_short) {
        EXPECT_EQ(p.a, 7ull * b.cluster_size());
        EXPECT_EQ(p.b, e.size);
    }
}

INSTANTIATE_TEST_SUITE_P(Fat, Damaged, testing::Combine(testing::Values(12, 16), testing::ValuesIn(damages)),
                         [](const auto& info) {
                             const int type = std::get<0>(info.param);
                             return "fat" + std::to_string(type) + "_" + std::get<1>(info.param).name;
                         });

// A subdirectory whose own chain loops is refused where it is opened.
TEST(FatDirectories, ALoopingDirectoryChain) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Scratch s;
    Fs fs{s.path("fs.img"), 0};
    s.write("fs.img", "");
    ASSERT_EQ(truncate(fs.file.c_str(), static_cast<off_t>(kinds[0].size)), 0);
    mformat(fs, kinds[0].flags);
    mkdir(fs, "::/ZQ");
    const Boot b = minfo(fs);
    const std::vector<std::uint32_t> chain = clusters(fs, "::/ZQ");
    ASSERT_EQ(chain.size(), 1u);
    Memory m{read_file(fs.file)};
    for (int copy = 0; copy < 2; ++copy) set_entry(m.bytes, b, 12, copy, chain[0], chain[0]);
    fat::Volume v;
    ASSERT_EQ(fat::mount(fat::Reader{read_memory, &m}, m.bytes.size(), &v).fault, fat::Fault::none);
    std::uint32_t dir = 0;
    // Opening ZQ needs only the root's entries; its own chain is not followed until its entries
    // are read, so the loop does not show here.
    EXPECT_EQ(fat::open_dir(v, "/ZQ", &dir).fault, fat::Fault::none);
    // The directory holds nothing but . and .., so the loop has to be reported though no entry
    // lies beyond the first cluster.
    EXPECT_EQ(fat::each_entry(v, dir, [](void*, const fat::Entry&) { return true; }, nullptr).fault,
              fat::Fault::chain_loops);
    EXPECT_EQ(fat::open_dir(v, "/ZQ/BIN", &dir).fault, fat::Fault::chain_loops);
}

// Boot sectors that are none, or whose fields disagree, made from a good one.
TEST(FatBootSector, FieldsThatDoNotAgree) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Scratch s;
    Fs fs{s.path("fs.img"), 0};
    s.write("fs.img", "");
    ASSERT_EQ(truncate(fs.file.c_str(), static_cast<off_t>(kinds[0].size)), 0);
    mformat(fs, kinds[0].flags);
    const std::string good = read_file(fs.file);
    struct Edit {
        size_t at;
        std::string bytes;
        fat::Fault fault;
    };
    // no_boot_sector is for a value that cannot stand by itself, bad_boot_sector for fields that
    // contradict each other. A FAT of one 1024-byte sector holds 682 entries of 12 bits, too few
    // for over 1200 clusters; 1233 sectors need 1262592 bytes, 1024 more than the image has. Zero
    // bytes are built by count, because a literal would end at the zero.
    for (const Edit& edit : std::vector<Edit>{
             {0, std::string(1, '\0'), fat::Fault::no_boot_sector},  // no jump
             {11, le16(1000), fat::Fault::no_boot_sector},         // sector size
             {13, "\x03", fat::Fault::no_boot_sector},             // sectors per cluster
             {14, le16(0), fat::Fault::no_boot_sector},            // reserved sectors
             {16, std::string(1, '\0'), fat::Fault::no_boot_sector}, // FAT copies
             {21, "\x12", fat::Fault::no_boot_sector},             // media byte
             {19, le16(11), fat::Fault::bad_boot_sector},          // smaller than its FATs and root
             {22, le16(1), fat::Fault::bad_boot_sector},           // a FAT too small for the clusters
             {19, le16(1233), fat::Fault::too_big},                // one sector more than the image holds
         }) {
        Memory m{good};
        m.bytes.replace(edit.at, edit.bytes.size(), edit.bytes);
        fat::Volume v;
        EXPECT_EQ(fat::mount(fat::Reader{read_memory, &m}, m.bytes.size(), &v).fault, edit.fault) << "byte " << edit.at;
    }
}

TEST(FatNames, EightDotThreeInUpperCaseWithShiftJisKept) {
    struct Case {
        const char* name;
        const char* fat;  // 11 bytes, or null: not a name
    };
    // A Shift-JIS character is taken as a pair, so its second byte is neither raised nor read as a
    // separator, and a lead byte with nothing after it is refused. E5 in the first byte marks a
    // deleted entry, which is why such a name is stored with 05.
    for (const Case& c : std::vector<Case>{
             {"ZQ.EXE", "ZQ      EXE"},
             {"zq.cfg", "ZQ      CFG"},
             {"Zq.CfG", "ZQ      CFG"},
             {"ZQ", "ZQ         "},
             {"ZQ.", "ZQ         "},
             {"12345678.123", "12345678123"},
             {"A~1!#$%&.'()", "A~1!#$%&'()"},
             {"\x95\x5c.TXT", "\x95\x5c      TXT"},          // a trail byte of 5C is no separator
             {"\x83\x61\x83\x62", "\x83\x61\x83\x62       "},  // nor is a trail byte of 61 a letter to raise
             {"\xe5X", "\x05X         "},                      // E5 first is kept as 05
             {"123456789", nullptr},
             {"A.1234", nullptr},
             {"A.B.C", nullptr},
             {"", nullptr},
             {".", nullptr},
             {"..", nullptr},
             {".CFG", nullptr},
             {"A B", nullptr},
             {"A*", nullptr},
             {"A+B", nullptr},
             {"DIR/ZQ", nullptr},
             {"1234567\x95\x5c", nullptr},  // the character would be cut at the ninth byte
             {"\x95", nullptr},
         }) {
        std::uint8_t out[11];
        const bool ok = fat::fat_name(c.name, out);
        EXPECT_EQ(ok, c.fat != nullptr) << testing::PrintToString(std::string(c.name));
        if (ok && c.fat) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 11), std::string(c.fat, 11))
                << testing::PrintToString(std::string(c.name));
        }
    }
    char shown[13];
    fat::shown_name(reinterpret_cast<const std::uint8_t*>("ZQ      EXE"), shown);
    EXPECT_STREQ(shown, "ZQ.EXE");
    fat::shown_name(reinterpret_cast<const std::uint8_t*>("README     "), shown);
    EXPECT_STREQ(shown, "README");
    fat::shown_name(reinterpret_cast<const std::uint8_t*>("\x05X      A  "), shown);
    EXPECT_STREQ(shown, "\xe5X.A");
}

TEST(FatStamp, LocalTimeInTheEntrysWords) {
    struct Case {
        int y, mo, d, h, mi, s;
        std::uint16_t time, date;
    };
    // The time word is hours << 11, minutes << 5 and seconds halved, so 31 seconds become 15. The
    // date word is years since 1980 << 9, months << 5 and the day, so 1 January 1980 is 0x0021.
    // Seven bits of year end at 127, or 2107; a year outside the range takes the whole first or
    // last stamp.
    for (const Case& c : std::vector<Case>{
             {1980, 1, 1, 0, 0, 0, 0x0000, 0x0021},
             {2026, 12, 20, 17, 48, 31, 17 << 11 | 48 << 5 | 15, 46 << 9 | 12 << 5 | 20},
             {2107, 12, 31, 23, 59, 58, 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},
             {1979, 12, 31, 23, 59, 59, 0x0000, 0x0021},                                      // held at 1980
             {2108, 1, 1, 0, 0, 0, 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},  // held at 2107
         }) {
        const fat::Stamp st = fat::stamp(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(st.time, c.time) << c.y;
        EXPECT_EQ(st.date, c.date) << c.y;
    }
}

}  // namespace
