// ZQDISK as its users run it: the built program on disk images that mtools filled, inside
// the containers and partition tables that the tests write. Each run is compared with the
// same program run on copies of the files in a host directory: output, messages and status
// byte for byte. After ZQSET, mtools brings ZQ.EXE out equal to the host run's, fsck.fat
// finds the file system clean, mdir shows the new write time, and the image differs from
// before only in the two block ranges and the file's directory entry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/cases/texts.hpp"
#include "tests/support/files.hpp"
#include "tests/support/fixture.hpp"
#include "tests/support/images.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;
using namespace zqtest::images;
using texts::crlf;

// The time zone of the runs: the entry's time is local time.
const std::string zone = "TZ=JST-9";
constexpr long zone_offset = 9 * 3600;
const std::string old_time = "1999-09-09 09:09:08";  // ZQ.EXE's write time before a run

// A directory of a FAT file system of a test image, with ZQ.EXE and ZQ.CFG in it.
struct Place {
    Format format;
    int partition = 0;  // -p; 0: none given
    std::string dir;    // "" the root, or "/ZQ"
    std::string name() const {
        const std::string p = partition ? "_p" + std::to_string(partition) : "";
        return format_name(format) + p + (dir.empty() ? "_root" : "_zq");
    }
};

void PrintTo(const Place& p, std::ostream* os) { *os << p.name(); }

struct Disk {
    Scratch s;
    Made made;
    Place place;
    size_t volume = 0;
    Boot boot{};

    std::string image() const { return made.image; }
    // IMAGE::DIR as the command line gives it.
    std::string target() const { return place.dir.empty() ? made.image : made.image + "::" + place.dir; }
    std::string path(const std::string& name) const { return "::" + place.dir + "/" + name; }
    std::vector<std::string> args(std::vector<std::string> program) const {
        std::vector<std::string> a;
        if (place.partition) a = {"-p", std::to_string(place.partition)};
        a.push_back(target());
        a.insert(a.end(), program.begin(), program.end());
        return a;
    }
    // The file system now, where mtools and fsck.fat can read it.
    Fs now(const std::string& file = "now.fs") const { return made.extract(s.path(file), volume); }
};

// The name that the image file has: the format's usual one, which zqdisk does not look at.
std::string image_name(Format f) {
    switch (f) {
    case Format::hdm: return "disk.hdm";
    case Format::img: return "disk.img";
    case Format::fdi: return "disk.fdi";
    case Format::d88: case Format::d88_2dd: return "disk.d88";
    case Format::hdi: return "disk.hdi";
    case Format::nhd: return "disk.nhd";
    default: return "disk.bin";
    }
}

// Files that leave gaps behind them: mtools allocates from the lowest free cluster, so a
// file copied after them has a chain that jumps over the clusters of the files kept.
void leave_gaps(const Fs& fs, const std::string& dir, std::uint32_t cluster) {
    const std::string in = "::" + dir + "/";
    put(fs, std::string(3 * cluster, 'a'), in + "GAP1.BIN");
    put(fs, std::string(2 * cluster, 'b'), in + "KEEP1.BIN");
    put(fs, std::string(1 * cluster, 'c'), in + "GAP2.BIN");
    put(fs, std::string(1 * cluster, 'd'), in + "KEEP2.BIN");
    put(fs, std::string(2 * cluster, 'e'), in + "GAP3.BIN");
    put(fs, std::string(1 * cluster, 'f'), in + "KEEP3.BIN");
    for (const char* gap : {"GAP1.BIN", "GAP2.BIN", "GAP3.BIN"}) del(fs, in + gap);
}

// An image of the format with ZQ.EXE (fragmented) and, unless null, ZQ.CFG in the place.
void make_disk(Disk& d, const Place& p, const std::string& exe, const std::optional<std::string>& cfg,
               bool gaps = true) {
    d.place = p;
    d.made = make_image(p.format, d.s.path(image_name(p.format)));
    d.volume = p.partition ? static_cast<size_t>(p.partition - 1) : 0;
    const Fs fs = d.made.fs(d.volume);
    d.boot = minfo(fs);
    if (!p.dir.empty()) mkdir(fs, "::" + p.dir);
    if (gaps) leave_gaps(fs, p.dir, d.boot.cluster_size());
    put(fs, exe, d.path("ZQ.EXE"), old_time);
    // mcopy sets the archive bit; DOS sets it again when a file is written.
    EXPECT_EQ(tool("mattrib", {"-i", fs.drive(), "-a", d.path("ZQ.EXE")}).status, 0);
    if (cfg) put(fs, *cfg, d.path("ZQ.CFG"), old_time);
    d.made.finish();
}

Result zqdisk(const Disk& d, std::vector<std::string> program, const std::string& input = "",
              std::vector<std::string> env = {"LC_ALL=C"}) {
    env.push_back(zone);
    return run({.program = bin("zqdisk"), .args = d.args(std::move(program)), .dir = d.s.dir(), .input = input,
                .env = env});
}

// The host program in a directory that holds copies of the files, made by mtools.
struct Copies {
    Scratch s;
    Result result;
};

void copy_out(const Disk& d, const Fs& fs, const std::string& host_dir, const std::vector<std::string>& names) {
    for (const std::string& n : names) {
        const Result r = tool("mcopy", {"-i", fs.drive(), d.path(n), host_dir + "/" + n});
        (void)r;  // a missing file is left missing
    }
}

Result on_copies(const Disk& d, const Fs& before, Copies& c, const std::vector<std::string>& program,
                 const std::string& input = "", std::vector<std::string> env = {"LC_ALL=C"},
                 const std::vector<std::string>& names = {"ZQ.EXE", "ZQ.CFG"}) {
    copy_out(d, before, c.s.dir(), names);
    env.push_back(zone);
    std::vector<std::string> args(program.begin() + 1, program.end());
    c.result = run({.program = bin(program[0]), .args = args, .dir = c.s.dir(), .input = input, .env = env});
    return c.result;
}

void expect_same_run(const Result& disk, const Result& host) {
    EXPECT_FALSE(disk.timed_out);
    EXPECT_EQ(disk.status, host.status);
    EXPECT_EQ(disk.out, host.out);
    EXPECT_EQ(disk.err, host.err);
}

std::string two_digits(int n) { return std::string(1, char('0' + n / 10)) + char('0' + n % 10); }

// "YYYY-MM-DD  HH:MM" (the hour padded with a space), as mdir shows a time, for a moment in
// the runs' zone.
std::string shown(time_t t) {
    t += zone_offset;
    tm u;
    gmtime_r(&t, &u);
    return std::to_string(u.tm_year + 1900) + "-" + two_digits(u.tm_mon + 1) + "-" + two_digits(u.tm_mday) + "  " +
           (u.tm_hour < 10 ? " " + std::to_string(u.tm_hour) : std::to_string(u.tm_hour)) + ":" + two_digits(u.tm_min);
}

// Where the 32 bytes of a file's directory entry stand in the file system: the directory's
// clusters from mshowfat, or the root directory after the FATs; mtools names the entry.
std::uint64_t entry_at(const Disk& d, const std::string& fs_bytes, const std::string& name11) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> regions;
    if (d.place.dir.empty()) {
        regions.push_back({d.boot.fat_at() + std::uint64_t(d.boot.fats) * d.boot.fat_sectors * d.boot.sector_size,
                           d.boot.root_entries * 32ull});
    } else {
        for (std::uint32_t c : clusters(d.now("dir.fs"), "::" + d.place.dir))
            regions.push_back({d.boot.data_at() + std::uint64_t(c - 2) * d.boot.cluster_size(), d.boot.cluster_size()});
    }
    for (const auto& [at, size] : regions)
        for (std::uint64_t e = at; e < at + size; e += 32)
            if (fs_bytes.compare(e, 11, name11) == 0) return e;
    ADD_FAILURE() << "no entry " << name11;
    return 0;
}

// Every byte of the image that differs lies in one of the two block ranges of ZQ.EXE or in
// its directory entry's attribute, time or date; the entry's time did change.
using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // at, size

void expect_only_blocks_and_entry(const Disk& d, const std::string& before, const std::string& after,
                                  const std::vector<std::uint32_t>& chain, const Ranges& ranges, std::uint64_t entry) {
    ASSERT_EQ(after.size(), before.size()) << "the image's size changed";
    const Layout& l = d.made.volumes[d.volume].layout;
    std::set<std::uint64_t> allowed;
    for (const auto& [at, size] : ranges)
        for (std::uint64_t p : file_positions(l, d.boot, chain, at, size)) allowed.insert(p);
    for (std::uint64_t k : {11, 22, 23, 24, 25}) allowed.insert(l.file_pos(entry + k));
    std::vector<std::uint64_t> outside;
    for (std::uint64_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i] && !allowed.count(i)) outside.push_back(i);
    EXPECT_TRUE(outside.empty()) << outside.size() << " bytes changed outside the blocks and the entry, the first at "
                                 << (outside.empty() ? 0 : outside[0]);
    EXPECT_NE(before.substr(l.file_pos(entry + 22), 4), after.substr(l.file_pos(entry + 22), 4)) << "no new time";
}

// The whole check of a run of ZQSET that wrote: as on the host copies, and the image after.
void expect_patched(const Disk& d, const std::string& before_image, const Result& r, const Copies& host,
                    const Ranges& ranges, time_t t0, time_t t1) {
    expect_same_run(r, host.result);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Fs fs = d.now();
    EXPECT_TRUE(get(fs, d.path("ZQ.EXE")) == host.s.read("ZQ.EXE")) << "ZQ.EXE differs from the host run's";
    const Result check = fsck(read_file(fs.file));
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    const std::string listing = mdir(fs, "::" + d.place.dir);
    const size_t line = listing.find("ZQ       EXE");
    ASSERT_NE(line, std::string::npos) << listing;
    const std::string entry_line = listing.substr(line, listing.find('\n', line) - line);
    EXPECT_TRUE(entry_line.find(shown(t0)) != std::string::npos || entry_line.find(shown(t1)) != std::string::npos)
        << entry_line << " is not " << shown(t0);
    // The time to the second: local time, in FAT's steps of two seconds.
    const std::string fs_now = read_file(fs.file);
    const std::uint64_t e = entry_at(d, fs_now, "ZQ      EXE");
    const auto word = [&](std::uint64_t at) { return std::uint8_t(fs_now[at]) | std::uint8_t(fs_now[at + 1]) << 8; };
    const unsigned time_word = word(e + 22), date_word = word(e + 24);
    tm local{};
    local.tm_year = (date_word >> 9) + 80, local.tm_mon = (date_word >> 5 & 15) - 1, local.tm_mday = date_word & 31;
    local.tm_hour = time_word >> 11, local.tm_min = time_word >> 5 & 63, local.tm_sec = (time_word & 31) * 2;
    const time_t stamped = timegm(&local) - zone_offset;
    EXPECT_GE(stamped, t0 - 1);
    EXPECT_LE(stamped, t1);
    EXPECT_TRUE(fs_now[e + 11] & 0x20) << "the archive bit";
    expect_only_blocks_and_entry(d, before_image, read_file(d.image()), clusters(d.now("chain.fs"), d.path("ZQ.EXE")),
                                 ranges, e);
}

const std::string sample_cfg = "SA 14\r\nKX 0x1b\r\nXS lha x $F\r\nUP\r\nedit $F\r\n";

// The formats, each with ZQ in a directory of its own or in the root, and a partition
// chosen with -p where the disk has several.
const std::vector<Place> places = {
    {Format::hdm, 0, "/ZQ"},  {Format::hdm, 0, ""},    {Format::img, 0, "/ZQ"},  {Format::fdi, 0, "/ZQ"},
    {Format::d88, 0, "/ZQ"},  {Format::d88, 0, ""},    {Format::d88_2dd, 0, "/ZQ"},
    {Format::hdi, 0, "/ZQ"},  {Format::hdi, 2, ""},
    {Format::nhd, 0, "/ZQ"},  {Format::pc98, 0, "/ZQ"}, {Format::pc98, 2, "/ZQ"}, {Format::mbr, 0, "/ZQ"},
    {Format::mbr, 3, ""},     {Format::fat16, 0, "/ZQ"},
};

class Patch : public WithDiskTools<Place> {};

TEST_P(Patch, AsOnCopiesAndOnlyTheBlocksAndTheEntryChange) {
    Disk d;
    const std::uint32_t attr = 1500, user = 7000;
    make_disk(d, GetParam(), make_exe(12000, {{Marker::attr, attr}, {Marker::user, user}}), sample_cfg);
    const std::string before = read_file(d.image());
    Copies host;
    on_copies(d, d.now("before.fs"), host, {"zqset"}, "y");
    const time_t t0 = time(nullptr);
    const Result r = zqdisk(d, {"zqset"}, "y");
    const time_t t1 = time(nullptr);
    expect_patched(d, before, r, host, {{attr, 518}, {user, 1260}}, t0, t1);
}

INSTANTIATE_TEST_SUITE_P(Formats, Patch, testing::ValuesIn(places), [](const auto& info) { return info.param.name(); });

// A fragmented ZQ.EXE of twelve clusters, patched with a block across each cluster boundary
// in turn (the attribute block across boundary k, the user program block across another),
// on a 2HD disk (1 KiB clusters), in D88 images whose sectors are stored out of order (of
// 1 KiB, one a cluster, and of 512 bytes, two a cluster), and in a FAT16 partition of 2 KiB
// clusters of 512-byte sectors.
struct Boundary {
    Format format;
    std::uint32_t k;  // the boundary after cluster k
};

void PrintTo(const Boundary& b, std::ostream* os) { *os << format_name(b.format) << b.k; }

class EveryBoundary : public WithDiskTools<Boundary> {};

TEST_P(EveryBoundary, BlocksWrittenThroughTheChain) {
    const Boundary& b = GetParam();
    const std::uint32_t cluster = b.format == Format::hdi ? 2048 : 1024;
    const std::uint32_t j = (b.k + 5) % 11 + 1;  // the user program block's boundary, away from k
    const std::uint32_t attr = b.k * cluster - 200, user = j * cluster - 600;
    Disk d;
    make_disk(d, {b.format, 0, "/ZQ"}, make_exe(12 * cluster - 10, {{Marker::attr, attr}, {Marker::user, user}}, b.k),
              sample_cfg);
    // The chain has gaps, and both blocks cross a boundary where it jumps or runs on.
    const std::vector<std::uint32_t> chain = clusters(d.now("chain.fs"), d.path("ZQ.EXE"));
    ASSERT_EQ(chain.size(), 12u);
    int jumps = 0;
    for (size_t i = 1; i < chain.size(); ++i) jumps += chain[i] != chain[i - 1] + 1;
    EXPECT_GE(jumps, 3);
    const std::string before = read_file(d.image());
    Copies host;
    on_copies(d, d.now("before.fs"), host, {"zqset"}, "y");
    const time_t t0 = time(nullptr);
    const Result r = zqdisk(d, {"zqset"}, "y");
    const time_t t1 = time(nullptr);
    expect_patched(d, before, r, host, {{attr, 518}, {user, 1260}}, t0, t1);
}

std::vector<Boundary> boundaries() {
    std::vector<Boundary> all;
    for (Format f : {Format::hdm, Format::d88, Format::d88_2dd, Format::hdi})
        for (std::uint32_t k = 1; k <= 11; ++k) all.push_back({f, k});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Fragmented, EveryBoundary, testing::ValuesIn(boundaries()),
                         [](const auto& info) {
                             return format_name(info.param.format) + "_" + std::to_string(info.param.k);
                         });

// Runs that write nothing, and the other programs: the same as on copies, the image as it was.
struct Same {
    const char* name;
    std::vector<std::string> program;  // with its arguments
    std::string input;
    std::optional<std::string> cfg = sample_cfg;
    std::string exe = make_exe(9000, {{Marker::attr, 1000}, {Marker::user, 4000}});
    std::vector<std::string> env = {"LC_ALL=C"};
    // Done to the image and to the copies before the runs.
    std::string image_attrib = "";  // mattrib flags for ZQ.EXE
    bool read_only_copy = false;
};

void PrintTo(const Same& s, std::ostream* os) { *os << s.name; }

const std::string unmarked = make_exe(9000, {});

std::vector<Same> same_cases() {
    return {
        {"zqset_declined", {"zqset"}, "n"},
        {"zqset_escape_after_other_keys", {"zqset"}, "xq\x1b"},
        {"zqset_end_of_input", {"zqset"}, ""},
        {"zqset_without_zq_cfg", {"zqset"}, "y", std::nullopt},
        {"zqset_no_markers", {"zqset"}, "y", sample_cfg, unmarked},
        {"zqset_read_only_attribute", {"zqset"}, "y", sample_cfg,
         make_exe(9000, {{Marker::attr, 10}, {Marker::user, 900}}), {"LC_ALL=C"}, "+r", true},
        {"zqcheck", {"zqcheck"}, ""},
        {"zqcheck_japanese", {"zqcheck"}, "", "SA 2\r\nsa 14\r\nKX 12345\r\n",
         make_exe(9000, {{Marker::attr, 100}, {Marker::user, 3000}}), {"LANG=ja_JP.UTF-8"}},
        {"zqcheck_named_files", {"zqcheck", "ZQ.CFG", "ZQ.EXE"}, ""},
        {"zqcheck_missing_file", {"zqcheck", "NONE.CFG"}, ""},
        {"zqcheck_a_directory", {"zqcheck", "ZQ.CFG", "SUB"}, ""},
        {"zqcheck_without_zq_exe", {"zqcheck"}, "", sample_cfg, ""},
        {"zqcheck_too_many_arguments", {"zqcheck", "A", "B", "C"}, ""},
        {"zqdump", {"zqdump"}, ""},
        {"zqdump_named", {"zqdump", "ZQ.EXE"}, ""},
        {"zqdump_no_markers", {"zqdump"}, "", sample_cfg, unmarked},
        {"zqdump_missing", {"zqdump", "NONE.EXE"}, ""},
        // The programs' own options, as they answer them on a host.
        {"zqset_help", {"zqset", "--help"}, ""},
        {"zqcheck_help_in_japanese", {"zqcheck", "--help"}, "", sample_cfg,
         make_exe(9000, {{Marker::attr, 1000}, {Marker::user, 4000}}), {"LANG=ja_JP.UTF-8"}},
        {"zqdump_version", {"zqdump", "--version"}, ""},
        {"zqset_help_beside_another_argument", {"zqset", "--help", "x"}, "n"},
    };
}

class SameAsOnCopies : public WithDiskTools<Same> {};

TEST_P(SameAsOnCopies, OutputStatusAndAnUnchangedImage) {
    const Same& c = GetParam();
    for (const Place& p : {Place{Format::hdm, 0, "/ZQ"}, Place{Format::hdi, 2, ""}}) {
        Disk d;
        make_disk(d, p, c.exe, c.cfg, false);
        Fs fs = d.made.fs(d.volume);
        mkdir(fs, d.path("SUB"));
        if (c.exe.empty()) del(fs, d.path("ZQ.EXE"));
        if (!c.image_attrib.empty()) {
            ASSERT_EQ(tool("mattrib", {"-i", fs.drive(), c.image_attrib, d.path("ZQ.EXE")}).status, 0);
        }
        d.made.finish();
        const std::string before = read_file(d.image());
        Copies host;
        ASSERT_EQ(::mkdir(host.s.path("SUB").c_str(), 0755), 0);
        std::vector<std::string> names = {"ZQ.CFG"};
        if (!c.exe.empty()) names.push_back("ZQ.EXE");
        copy_out(d, d.now("before.fs"), host.s.dir(), names);
        if (c.read_only_copy) chmod(host.s.path("ZQ.EXE").c_str(), 0444);
        on_copies(d, d.now("before.fs"), host, c.program, c.input, c.env, {});
        const Result r = zqdisk(d, c.program, c.input, c.env);
        expect_same_run(r, host.result);
        EXPECT_TRUE(read_file(d.image()) == before) << p.name() << ": the image changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SameAsOnCopies, testing::ValuesIn(same_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// An image that cannot be written is as a host ZQ.EXE without write permission: the load
// and the scan run, the store is "ZQ.EXE open error".
TEST(ZqdiskReadOnly, WriteProtectedD88AndAnImageWithoutWritePermission) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    for (Format f : {Format::d88, Format::hdi}) {
        Disk d;
        make_disk(d, {f, 0, "/ZQ"}, make_exe(9000, {{Marker::attr, 1000}, {Marker::user, 4000}}), sample_cfg);
        if (f == Format::d88) patch(d.image(), 0x1A, "\x10");
        else ASSERT_EQ(chmod(d.image().c_str(), 0444), 0);
        const std::string before = read_file(d.image());
        Copies host;
        copy_out(d, d.now("before.fs"), host.s.dir(), {"ZQ.EXE", "ZQ.CFG"});
        ASSERT_EQ(chmod(host.s.path("ZQ.EXE").c_str(), 0444), 0);
        on_copies(d, d.now("before.fs"), host, {"zqset"}, "y", {"LC_ALL=C"}, {});
        const Result r = zqdisk(d, {"zqset"}, "y");
        expect_same_run(r, host.result);
        EXPECT_EQ(r.status, 1) << format_name(f);
        EXPECT_TRUE(read_file(d.image()) == before) << format_name(f);
    }
}

// ZQDUMP's text of a ZQ.EXE that ZQSET patched inside the image makes the same bytes again
// on the host, and ZQCHECK and ZQDUMP read FAT32, where ZQSET is refused.
TEST(ZqdiskRoundTrip, DumpOfAPatchedFileAndFat32) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    const std::string exe = make_exe(20000, {{Marker::attr, 3000}, {Marker::user, 11000}});
    Disk d;
    make_disk(d, {Format::nhd, 0, "/ZQ"}, exe, read_file(ZQ_SOURCE_DIR "/samples/zq.cfg"));
    ASSERT_EQ(zqdisk(d, {"zqset"}, "y").status, 0);
    const std::string patched = get(d.now(), d.path("ZQ.EXE"));
    const Result dump = zqdisk(d, {"zqdump"});
    EXPECT_EQ(dump.status, 0) << dump.err;
    Scratch host;
    host.write("ZQ.EXE", exe);
    host.write("zq.cfg", dump.out);
    ASSERT_EQ(run({.program = bin("zqset"), .dir = host.dir(), .input = "y"}).status, 0);
    EXPECT_TRUE(host.read("ZQ.EXE") == patched);

    Disk f;
    make_disk(f, {Format::fat32, 0, "/ZQ"}, patched, dump.out);
    const std::string before = read_file(f.image());
    for (const std::vector<std::string>& program : {std::vector<std::string>{"zqcheck"}, {"zqdump"}}) {
        Copies c;
        on_copies(f, f.now("before.fs"), c, program);
        expect_same_run(zqdisk(f, program), c.result);
    }
    const Result set = zqdisk(f, {"zqset"});  // refused before the question: no keys
    EXPECT_EQ(set.status, 2);
    EXPECT_EQ(set.out, "");
    EXPECT_EQ(set.err, crlf("zqdisk: " + f.image() + ": FAT32 is only read here: zqset cannot write to it\n"));
    EXPECT_TRUE(read_file(f.image()) == before);
}

// At a terminal, ZQSET's question is answered by a key typed there.
TEST(ZqdiskTerminal, ZqsetAnsweredAtATerminal) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Disk d;
    make_disk(d, {Format::hdm, 0, "/ZQ"}, make_exe(9000, {{Marker::attr, 1000}, {Marker::user, 4000}}), sample_cfg);
    zqtest::Run r = at_terminal(bin("zqdisk"), d.s.dir(), {{"( Y / N )", "y"}});
    r.args = d.args({"zqset"});
    const Result res = run(r);
    EXPECT_TRUE(res.steps_done);
    EXPECT_EQ(res.status, 0);
    EXPECT_TRUE(res.terminal_restored);
    EXPECT_TRUE(get(d.now(), d.path("ZQ.EXE")) != make_exe(9000, {{Marker::attr, 1000}, {Marker::user, 4000}}));
}

}  // namespace
