/*
 * Makes disk images in several container formats, fills and reads their FAT file systems with
 * mtools, and works out where a byte of a file system lies in the image file. make_image writes
 * the container and formats each volume; put, mkdir, del and label then change it through the Fs
 * that Made::fs gives. For the D88 formats these work on a plain file, and finish() must follow to
 * write the image and its layout. Tests use Layout, file_positions, set_fat_entry and patch to
 * find or damage single bytes.
 */
#include "tests/support/images.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "tests/support/files.hpp"

namespace zqtest::images {
namespace {

// EXPECT and not ASSERT, because callers such as get and mdir return values; after a failure they
// go on with what they have.
void must(const Result& r, const std::string& what) {
    EXPECT_EQ(r.status, 0) << what << "\n" << r.out << r.err;
}

// Reads the digits directly behind the first place where the label stands: "sector size: 512
// bytes" gives "512". The result is empty if the label is absent or no digit follows it.
std::string number_after(const std::string& text, const std::string& label) {
    const size_t at = text.find(label);
    if (at == std::string::npos) return "";
    size_t from = at + label.size();
    size_t to = from;
    while (to < text.size() && isdigit(static_cast<unsigned char>(text[to]))) ++to;
    return text.substr(from, to - from);
}

// A missing number fails the test and counts as 0, so that stoull is not called on an empty
// string, where it would throw.
std::uint64_t field(const std::string& text, const std::string& label) {
    const std::string n = number_after(text, label);
    EXPECT_NE(n, "") << "minfo gave no " << label << "\n" << text;
    return n.empty() ? 0 : std::stoull(n);
}

}  // namespace

std::string tools_missing() {
    for (const char* t : {"mformat", "mcopy", "mmd", "mdel", "mdir", "mshowfat", "minfo", "mlabel"})
        if (find_program(t).empty()) return std::string(t) + " is not installed (apt-get install mtools)";
    if (find_program("fsck.fat").empty()) return "fsck.fat is not installed (apt-get install dosfstools)";
    return "";
}

// HOME points nowhere so that no user's mtools settings apply, and TZ is UTC so that file times do
// not depend on the host's zone.
Result tool(const std::string& name, const std::vector<std::string>& args, const std::string& dir) {
    // mtools checks nothing of the host's drive settings for an image named with -i.
    return run({.program = find_program(name), .args = args, .dir = dir,
                .env = {"LC_ALL=C", "HOME=/nonexistent", "MTOOLS_SKIP_CHECK=1", "TZ=UTC0"},
                .timeout_ms = 60000});
}

void mformat(const Fs& fs, const std::vector<std::string>& flags) {
    std::vector<std::string> args = {"-i", fs.drive()};
    args.insert(args.end(), flags.begin(), flags.end());
    args.push_back("::");
    must(tool("mformat", args), "mformat " + fs.drive());
}

// mtools copies files, so the bytes go through a scratch file first. -o overwrites an existing
// file without asking. With a time given, touch sets it on the scratch file and -m makes mcopy
// keep it.
void put(const Fs& fs, const std::string& bytes, const std::string& path, const std::string& time) {
    Scratch s;
    s.write("f", bytes);
    std::vector<std::string> args = {"-i", fs.drive(), "-o"};
    if (!time.empty()) {
        must(tool("touch", {"-d", time, s.path("f")}), "touch");
        args.push_back("-m");
    }
    args.insert(args.end(), {s.path("f"), path});
    must(tool("mcopy", args), "mcopy " + path);
}

void mkdir(const Fs& fs, const std::string& path) { must(tool("mmd", {"-i", fs.drive(), path}), "mmd " + path); }
void del(const Fs& fs, const std::string& path) { must(tool("mdel", {"-i", fs.drive(), path}), "mdel " + path); }
void label(const Fs& fs, const std::string& text) {
    must(tool("mlabel", {"-i", fs.drive(), "::" + text}), "mlabel " + text);
}

std::string get(const Fs& fs, const std::string& path) {
    Scratch s;
    must(tool("mcopy", {"-i", fs.drive(), path, s.path("f")}), "mcopy out " + path);
    // After a failed copy there may be no file, and read would then end the test program; the
    // failure is already recorded.
    return s.exists("f") ? s.read("f") : "";
}

std::string mdir(const Fs& fs, const std::string& path) {
    const Result r = tool("mdir", {"-i", fs.drive(), path});
    must(r, "mdir " + path);
    return r.out;
}

// Lists a file's clusters in chain order. The tool prints them as runs, so "<2-5> <9>" becomes 2,
// 3, 4, 5, 9.
std::vector<std::uint32_t> clusters(const Fs& fs, const std::string& path) {
    const Result r = tool("mshowfat", {"-i", fs.drive(), path});
    must(r, "mshowfat " + path);
    std::vector<std::uint32_t> chain;
    const std::regex run("<([0-9]+)(-([0-9]+))?>");
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), run); it != std::sregex_iterator(); ++it) {
        const std::uint32_t a = std::stoul((*it)[1]);
        const std::uint32_t b = (*it)[3].matched ? std::stoul((*it)[3]) : a;
        for (std::uint32_t c = a; c <= b; ++c) chain.push_back(c);
    }
    return chain;
}

Boot minfo(const Fs& fs) {
    const Result r = tool("minfo", {"-i", fs.drive(), "::"});
    must(r, "minfo");
    const std::string& t = r.out;
    Boot b{};
    b.sector_size = static_cast<std::uint32_t>(field(t, "sector size: "));
    b.cluster_sectors = static_cast<std::uint32_t>(field(t, "cluster size: "));
    b.reserved = static_cast<std::uint32_t>(field(t, "reserved (boot) sectors: "));
    b.fats = static_cast<std::uint32_t>(field(t, "fats: "));
    b.root_entries = static_cast<std::uint32_t>(field(t, "max available root directory slots: "));
    b.fat_sectors = static_cast<std::uint32_t>(field(t, "sectors per fat: "));
    // FAT32 keeps 0 in the 16-bit field and the real length in a wider one.
    if (b.fat_sectors == 0) b.fat_sectors = static_cast<std::uint32_t>(field(t, "Big fatlen="));
    b.total = field(t, "small size: ");
    // The same holds for the sector count: 0 in the 16-bit field means that it is in the 32-bit
    // one.
    if (b.total == 0) b.total = field(t, "big size: ");
    return b;
}

// Takes the file system's bytes, not a path, and checks a scratch copy; -n makes fsck.fat report
// without changing anything.
Result fsck(const std::string& fs) {
    Scratch s;
    s.write("fs", fs);
    return tool("fsck.fat", {"-n", s.path("fs")});
}

// With no sector table the volume is one piece behind offset. With one, position 2050 at 1024
// bytes a sector is byte 2 of sector 2, so sector_at[2] + 2; a position past the table throws.
std::uint64_t Layout::file_pos(std::uint64_t fs_pos) const {
    if (sector_at.empty()) return offset + fs_pos;
    return sector_at.at(fs_pos / sector_size) + fs_pos % sector_size;
}

std::string fs_bytes(const std::string& image, const Layout& l, std::uint64_t size) {
    const std::string file = read_file(image);
    std::string fs;
    fs.reserve(size);
    if (l.sector_at.empty()) return file.substr(l.offset, size);
    // Gathers the sectors in logical order from wherever they lie in the file. Whole sectors are
    // added, so size should be a multiple of the sector size.
    for (std::uint64_t pos = 0; pos < size; pos += l.sector_size) fs += file.substr(l.file_pos(pos), l.sector_size);
    return fs;
}

// Gives one position per byte, since neighbouring bytes may lie in distant clusters or sectors.
// With clusters of 1024 bytes and the chain 5, 9, byte 1030 is in the second cluster, at data_at()
// + 7 * 1024 + 6; the 7 is 9 - 2, because data clusters are numbered from 2.
std::vector<std::uint64_t> file_positions(const Layout& l, const Boot& b, const std::vector<std::uint32_t>& chain,
                                          std::uint32_t pos, std::uint32_t count) {
    std::vector<std::uint64_t> at;
    for (std::uint32_t p = pos; p < pos + count; ++p) {
        const std::uint32_t cluster = chain.at(p / b.cluster_size());
        at.push_back(l.file_pos(b.data_at() + std::uint64_t(cluster - 2) * b.cluster_size() + p % b.cluster_size()));
    }
    return at;
}

// Lowest byte first: 0x1234 becomes 34 12. The braces build the string from two chars, so zero
// bytes are kept.
std::string le16(std::uint32_t v) { return {char(v & 0xFF), char(v >> 8 & 0xFF)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// Eight 32-bit words, padded with zeros to the header's length. The fourth is the size of the
// data: 1024 * 8 * 2 * 77 = 1261568 for the FDI floppy.
std::string eight_word_header(std::uint32_t type, std::uint32_t header, std::uint32_t sector_size,
                              std::uint32_t sectors, std::uint32_t heads, std::uint32_t cylinders) {
    std::string h = le32(0) + le32(type) + le32(header) + le32(sector_size * sectors * heads * cylinders) +
                    le32(sector_size) + le32(sectors) + le32(heads) + le32(cylinders);
    h.resize(header, '\0');
    return h;
}

std::string nhd_header(std::uint32_t cylinders, std::uint32_t heads, std::uint32_t sectors, std::uint32_t sector_size) {
    std::string h("T98HDDIMAGE.R0", 14);
    h += '\0';
    h.resize(0x10, '\0');
    std::string comment = "made by the zqtools tests";
    comment.resize(0x100, '\0');
    h += comment;
    // These fields start at 0x110, behind 16 bytes of signature and 256 of comment. Heads, sectors
    // and sector size take two bytes each, the two before them four.
    h += le32(512) + le32(cylinders) + le16(heads) + le16(sectors) + le16(sector_size);
    h.resize(512, '\0');
    return h;
}

// Each entry is 32 bytes, 16 of numbers and 16 of name, so the 512-byte sector has room for 16;
// resize would cut off more.
std::string pc98_table(const std::vector<Pc98Part>& parts, std::uint32_t heads, std::uint32_t sectors) {
    std::string t;
    for (const Pc98Part& p : parts) {
        std::string e;
        e += char(p.boot);
        e += char(p.system);
        e += le16(0);
        e += char(0) + std::string(1, char(0)) + le16(p.start);  // IPL: sector, head, cylinder
        e += char(0) + std::string(1, char(0)) + le16(p.start);  // start
        // Sectors and heads count from 0, so this is the last sector of the last head, and
        // cylinder p.end belongs to the partition.
        e += char(sectors - 1) + std::string(1, char(heads - 1)) + le16(p.end);
        std::string name = p.name;
        name.resize(16, ' ');
        t += e + name;
    }
    t.resize(512, '\0');
    return t;
}

// The table starts at byte 446 and an entry takes 16 bytes, so four of them end at 510, where the
// two signature bytes complete the sector. Unused entries stay zero.
std::string boot_record(const std::vector<MbrPart>& parts) {
    std::string b(446, '\0');
    for (const MbrPart& p : parts) {
        std::string e;
        e += char(p.boot);
        e += std::string(3, '\xfe');  // CHS fields: the addresses below count
        e += char(p.type);
        e += std::string(3, '\xfe');
        e += le32(p.first) + le32(p.sectors);
        b += e;
    }
    b.resize(510, '\0');
    return b + "\x55\xaa";
}

// Turns a plain two-sided disk into a D88 image and records in layout where each sector's data
// went. Sectors are stored in the given order, which holds sector numbers from 1, each behind a
// 16-byte header of its own.
std::string d88_of(const std::string& raw, std::uint32_t sector_size, std::uint32_t sectors,
                   const std::vector<int>& order, Layout* layout, bool write_protect) {
    const std::uint32_t track_size = sector_size * sectors;
    const std::uint32_t tracks = static_cast<std::uint32_t>(raw.size() / track_size);
    constexpr std::uint32_t header = 0x2B0;
    std::string out(header, '\0');
    std::string name = "ZQTOOLS";
    out.replace(0, name.size(), name);
    out[0x1A] = write_protect ? '\x10' : '\0';
    out[0x1B] = sector_size == 1024 ? '\x20' : '\x10';  // 2HD or 2DD
    layout->sector_size = sector_size;
    layout->sector_at.assign(tracks * sectors, 0);
    // The last track is written first, so the tracks do not lie in the file in their numbered
    // order and can only be found through the offset table at 0x20.
    for (std::uint32_t t = tracks; t-- > 0;) {
        out.replace(0x20 + 4 * t, 4, le32(static_cast<std::uint32_t>(out.size())));
        for (int r : order) {
            std::string h;
            h += char(t / 2);
            h += char(t % 2);
            h += char(r);
            // The size code n stands for 128 << n bytes: 3 is 1024, 2 is 512, 1 is 256.
            h += char(sector_size == 1024 ? 3 : sector_size == 512 ? 2 : 1);
            h += le16(sectors);
            h += std::string(1, '\0') + std::string(1, '\0') + std::string(1, '\0');  // density, deleted, status
            h += std::string(5, '\0');
            h += le16(sector_size);
            out += h;
            // Taken after the sector's header was added, so it points at the data. The index is
            // the logical sector, whatever place the sector has in the track.
            layout->sector_at[t * sectors + (r - 1)] = out.size();
            out += raw.substr(std::uint64_t(t) * track_size + std::uint64_t(r - 1) * sector_size, sector_size);
        }
    }
    // The full size is known only now that all tracks are written.
    out.replace(0x1C, 4, le32(static_cast<std::uint32_t>(out.size())));
    return out;
}

std::string format_name(Format f) {
    // Picked by the enumerator's value, so the names must stay in the order of Format.
    constexpr const char* names[] = {"hdm", "img", "fdi", "d88", "d88_2dd", "hdi",
                                     "nhd", "pc98", "mbr", "fat16", "fat32"};
    return names[static_cast<int>(f)];
}

namespace {

// Writes the head and extends the file to its full size; the added bytes read as zeros.
void sized(const std::string& path, std::uint64_t size, const std::string& head = "") {
    write_file(path, head);
    EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
}

// 1232 sectors of 1024 bytes, from 77 cylinders of 2 heads and 8 sectors, make the 1261568 bytes
// below. -S takes the size code, 3 for 1024.
const std::vector<std::string> pc98_2hd = {"-T", "1232", "-h", "2", "-s", "8", "-S", "3", "-M", "1024",
                                           "-c", "1", "-r", "6", "-m", "0xfe"};
constexpr std::uint64_t floppy_2hd = 1261568;

// A hard disk of 512-byte sectors, 17 sectors a track, 8 heads, 300 cylinders, with a PC-98
// table: FAT16 on cylinders 1 to 149, FAT12 on 150 to 199, and a partition of another
// system on 200 to 299.
constexpr std::uint32_t hd_heads = 8, hd_sectors = 17, hd_cylinders = 300;
constexpr std::uint64_t hd_cylinder = hd_heads * hd_sectors * 512;

// Writes the partition table to the second sector behind the container's header and formats the
// first two partitions; the third gets no volume. Both end cylinders count: 1 to 149 is 149 * 136
// = 20264 sectors. At 4 sectors a cluster that is about 5000 clusters, enough for FAT16, while the
// 6800 sectors of the second stay below the FAT12 limit of 4085.
void pc98_disk(Made& m, std::uint64_t header) {
    patch(m.image, header + 512,
          pc98_table({{0x80, 0xA1, 1, 149, "MS-DOS 6.20"}, {0x00, 0x01, 150, 199, "DATA"},
                      {0x00, 0x14, 200, 299, "OTHER"}},
                     hd_heads, hd_sectors));
    const struct {
        std::uint32_t start, end, cluster;
        int type;
    } parts[] = {{1, 149, 4, 16}, {150, 199, 4, 12}};
    for (const auto& p : parts) {
        const std::uint64_t sectors = std::uint64_t(p.end - p.start + 1) * hd_heads * hd_sectors;
        Volume v{Layout{header + p.start * hd_cylinder}, sectors * 512, p.type};
        // Must come before mformat, since m.fs() looks the volume up.
        m.volumes.push_back(v);
        mformat(m.fs(m.volumes.size() - 1), {"-T", std::to_string(sectors), "-h", "8", "-s", "17", "-H",
                                             std::to_string(p.start * hd_heads * hd_sectors), "-c",
                                             std::to_string(p.cluster), "-r", "32", "-m", "0xf8"});
    }
}

}  // namespace

// mtools needs a file system in one piece, so for a D88 it gets the plain work file; otherwise the
// image itself at the volume's offset.
Fs Made::fs(size_t i) const {
    if (format == Format::d88 || format == Format::d88_2dd) return Fs{work, 0};
    return Fs{image, volumes.at(i).layout.offset};
}

// Call it after the last change made through fs(): for a D88 only this writes the image file and
// fills sector_at, and later changes need another call. For the other formats it does nothing.
void Made::finish() {
    if (format != Format::d88 && format != Format::d88_2dd) return;
    const std::uint32_t sector = format == Format::d88 ? 1024 : 512;
    write_file(image, d88_of(read_file(work), sector, 8, {1, 4, 7, 2, 5, 8, 3, 6}, &volumes[0].layout));
}

// Copies volume i into a plain file that mtools can read, also out of a finished D88. Changes to
// the copy do not reach the image.
Fs Made::extract(const std::string& file, size_t i) const {
    write_file(file, fs_bytes(image, volumes.at(i).layout, volumes.at(i).size));
    return Fs{file, 0};
}

// Each case first gives the file its size, then records the volume, then formats it, as mformat
// finds its target through that volume. The D88 cases prepare only the work file.
Made make_image(Format f, const std::string& path) {
    Made m{f, path, {}, ""};
    switch (f) {
    case Format::hdm:
        sized(path, floppy_2hd);
        m.volumes.push_back({Layout{0}, floppy_2hd, 12});
        mformat(m.fs(), pc98_2hd);
        break;
    case Format::img:
        sized(path, 1474560);
        m.volumes.push_back({Layout{0}, 1474560, 12});
        mformat(m.fs(), {"-f", "1440"});
        break;
    case Format::fdi:
        sized(path, 4096 + floppy_2hd, eight_word_header(0x90, 4096, 1024, 8, 2, 77));
        m.volumes.push_back({Layout{4096}, floppy_2hd, 12});
        mformat(m.fs(), pc98_2hd);
        break;
    case Format::d88:
        m.work = path + ".raw";
        sized(m.work, floppy_2hd);
        m.volumes.push_back({Layout{0}, floppy_2hd, 12});
        mformat(m.fs(), pc98_2hd);
        break;
    case Format::d88_2dd:
        m.work = path + ".raw";
        sized(m.work, 655360);
        m.volumes.push_back({Layout{0}, 655360, 12});
        mformat(m.fs(), {"-T", "1280", "-h", "2", "-s", "8", "-c", "2", "-r", "7", "-m", "0xfb"});
        break;
    case Format::hdi:
        sized(path, 4096 + hd_cylinders * hd_cylinder,
              eight_word_header(0, 4096, 512, hd_sectors, hd_heads, hd_cylinders));
        pc98_disk(m, 4096);
        break;
    case Format::nhd:
        sized(path, 512 + hd_cylinders * hd_cylinder, nhd_header(hd_cylinders, hd_heads, hd_sectors, 512));
        pc98_disk(m, 512);
        break;
    case Format::pc98:
        sized(path, hd_cylinders * hd_cylinder);
        pc98_disk(m, 0);
        break;
    case Format::mbr: {
        // A primary FAT16 partition, then an extended one with a FAT12 and a FAT16 drive.
        sized(path, 60063ull * 512);
        // The first partition covers sectors 63 to 40062 and the extended one the 20000 from
        // 40063, which ends the disk at 60063.
        patch(path, 0, boot_record({{0x80, 0x06, 63, 40000}, {0x00, 0x05, 40063, 20000}}));
        // A drive's start counts from its own record, so 40063 + 63 = 40126; the link to the next
        // record counts from the start of the extended partition, so 40063 + 10000 = 50063.
        patch(path, 40063ull * 512, boot_record({{0x00, 0x01, 63, 8000}, {0x00, 0x05, 10000, 10000}}));
        patch(path, 50063ull * 512, boot_record({{0x00, 0x06, 63, 9000}}));
        const struct {
            std::uint64_t first, sectors;
            std::uint32_t cluster;
            // The cluster sizes settle the FAT type: 9000 sectors at 2 give more than the 4084
            // clusters that FAT12 can have, 8000 at 4 only about 2000.
            int type;
        } parts[] = {{63, 40000, 4, 16}, {40126, 8000, 4, 12}, {50126, 9000, 2, 16}};
        for (const auto& p : parts) {
            m.volumes.push_back({Layout{p.first * 512}, p.sectors * 512, p.type});
            mformat(m.fs(m.volumes.size() - 1), {"-T", std::to_string(p.sectors), "-h", "16", "-s", "63", "-H",
                                                 std::to_string(p.first), "-c", std::to_string(p.cluster), "-r",
                                                 "32", "-m", "0xf8"});
        }
        break;
    }
    case Format::fat16:
        sized(path, 40000ull * 512);
        m.volumes.push_back({Layout{0}, 40000ull * 512, 16});
        mformat(m.fs(), {"-T", "40000", "-h", "8", "-s", "17", "-c", "4", "-r", "32", "-m", "0xf8"});
        break;
    case Format::fat32:
        sized(path, 81920ull * 512);
        m.volumes.push_back({Layout{0}, 81920ull * 512, 32});
        // One sector a cluster keeps the count above the 65524 clusters that FAT16 can have.
        mformat(m.fs(), {"-F", "-T", "81920", "-h", "16", "-s", "63", "-c", "1"});
        break;
    }
    return m;
}

// Changes an entry in one copy of the FAT, counted from 0, and leaves the other copies as they
// are. The type must be 12 or 16, as whatever is not 16 takes the 12-bit path.
void set_fat_entry(const std::string& image, const Layout& l, const Boot& b, int type, int copy,
                   std::uint32_t cluster, std::uint32_t value) {
    const std::uint64_t base = b.fat_at() + std::uint64_t(copy) * b.fat_sectors * b.sector_size;
    if (type == 16) {
        patch(image, l.file_pos(base + 2 * cluster), le16(value));
        return;
    }
    // A FAT12 entry takes a byte and a half: entry 5 starts in the middle of byte 5 + 2 = 7.
    const std::uint64_t at = base + cluster + cluster / 2;
    const std::string file = read_file(image);
    const auto byte = [&](std::uint64_t p) { return std::uint8_t(file[l.file_pos(p)]); };
    std::uint32_t pair = byte(at) | byte(at + 1) << 8;
    value &= 0xFFF;
    // The half byte of the neighbouring entry must survive. With 0x1234 on disk and the value
    // 0xABC, an odd cluster gives 0xABC4 and an even one 0x1ABC.
    pair = cluster & 1 ? (pair & 0x000F) | value << 4 : (pair & 0xF000) | value;
    // The two bytes may lie in two sectors, which a D88 keeps apart.
    patch(image, l.file_pos(at), std::string(1, char(pair & 0xFF)));
    patch(image, l.file_pos(at + 1), std::string(1, char(pair >> 8)));
}

void patch(const std::string& file, std::uint64_t pos, const std::string& bytes) {
    // Opening for both reading and writing keeps the existing bytes, where writing alone would
    // empty the file. The file must exist already; if not, the check at the end fails.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(pos));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(f.good()) << "cannot patch " << file;
}

}  // namespace zqtest::images
