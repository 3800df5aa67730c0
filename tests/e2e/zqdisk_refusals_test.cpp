// What ZQDISK refuses, and the host store's rules inside an image: damaged and odd images
// get one line naming the image and the fault, status 2, and the image stays as it was
// byte for byte (fsck.fat agrees that the file system is damaged); usage errors give the
// usage and 255; the listing of each format; the image's lock, the unchanged check between
// ZQSET's load and store, and a failed write put back, as on a host file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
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

const std::string exe = make_exe(12000, {{Marker::attr, 1500}, {Marker::user, 7000}});
const std::string cfg = "SA 14\r\n";

// An image with /ZQ/ZQ.EXE and /ZQ/ZQ.CFG in its first FAT volume, ZQ.EXE after a gap.
struct Disk {
    Scratch s;
    Made made;
    Boot boot{};
    std::vector<std::uint32_t> chain;  // ZQ.EXE's clusters
    Layout layout() const { return made.volumes[0].layout; }
};

void make(Disk& d, Format f, const std::string& name = "disk") {
    d.made = make_image(f, d.s.path(name));
    const Fs fs = d.made.fs();
    d.boot = minfo(fs);
    mkdir(fs, "::/ZQ");
    put(fs, std::string(2 * d.boot.cluster_size(), 'g'), "::/ZQ/GAP.BIN");
    put(fs, std::string(d.boot.cluster_size(), 'k'), "::/ZQ/KEEP.BIN");
    del(fs, "::/ZQ/GAP.BIN");
    put(fs, exe, "::/ZQ/ZQ.EXE");
    put(fs, cfg, "::/ZQ/ZQ.CFG");
    d.chain = clusters(fs, "::/ZQ/ZQ.EXE");
    d.made.finish();
}

Result zqdisk(const std::string& dir, const std::vector<std::string>& args, const std::string& input = "",
              const std::string& program = bin("zqdisk"), std::vector<std::string> env = {"LC_ALL=C"}) {
    return run({.program = program, .args = args, .dir = dir, .input = input, .env = std::move(env)});
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

int fat_type(const Disk& d) { return d.made.volumes[0].type; }

struct Refused {
    const char* name;
    Format format;
    // Damages the disk; returns the arguments of the run and the line expected after
    // "zqdisk: IMAGE: ".
    std::function<std::vector<std::string>(Disk&, std::string* line)> damage;
    bool fsck_finds_it;
};

void PrintTo(const Refused& r, std::ostream* os) { *os << r.name; }

// ZQ.EXE's successors in both FAT copies.
void set_both(Disk& d, std::uint32_t cluster, std::uint32_t value) {
    for (int copy = 0; copy < 2; ++copy)
        set_fat_entry(d.made.image, d.layout(), d.boot, fat_type(d), copy, cluster, value);
}

// A container cut by some bytes at its end, below the size its header gives.
std::vector<std::string> cut_short(Disk& d, std::uint64_t bytes, std::string* line) {
    const std::uint64_t size = read_file(d.made.image).size();
    EXPECT_EQ(truncate(d.made.image.c_str(), static_cast<off_t>(size - bytes)), 0);
    *line = "cut short: its header gives " + std::to_string(size) + " bytes, the file holds " +
            std::to_string(size - bytes);
    return {d.made.image + "::/ZQ", "zqset"};
}

std::vector<Refused> refusals() {
    return {
        {"chain_that_loops", Format::hdm,
         [](Disk& d, std::string* line) {
             set_both(d, d.chain.back(), d.chain.front());
             *line = "ZQ.EXE: its cluster chain loops";
             return std::vector<std::string>{d.made.image + "::/ZQ", "zqset"};
         }, true},
        {"fat_copies_that_differ", Format::hdi,
         [](Disk& d, std::string* line) {
             set_fat_entry(d.made.image, d.layout(), d.boot, 16, 1, d.chain[2], d.chain[4]);
             *line = "ZQ.EXE: the FAT copies differ at cluster " + std::to_string(d.chain[2]);
             return std::vector<std::string>{d.made.image + "::/ZQ", "zqset"};
         }, true},
        {"chain_that_leaves_the_partition", Format::d88,
         [](Disk& d, std::string* line) {
             set_both(d, d.chain[1], 0xFF0);
             *line = "ZQ.EXE: its cluster chain leaves the partition after cluster " + std::to_string(d.chain[1]);
             return std::vector<std::string>{d.made.image + "::/ZQ", "zqcheck"};
         }, true},
        {"chain_shorter_than_the_file", Format::nhd,
         [](Disk& d, std::string* line) {
             set_both(d, d.chain[3], 0xFFFF);
             *line = "ZQ.EXE: its clusters hold " + std::to_string(4 * d.boot.cluster_size()) +
                     " bytes, less than its size of 12000";
             return std::vector<std::string>{d.made.image + "::/ZQ", "zqdump"};
         }, true},
        {"another_file_of_the_directory", Format::hdm,
         [](Disk& d, std::string* line) {
             const std::vector<std::uint32_t> keep = clusters(d.made.extract(d.s.path("x.fs")), "::/ZQ/KEEP.BIN");
             set_both(d, keep[0], 0);
             *line = "KEEP.BIN: cluster " + std::to_string(keep[0]) + " of its chain is marked free";
             return std::vector<std::string>{d.made.image + "::/ZQ", "zqset"};
         }, true},
        {"directory_chain_that_loops", Format::fdi,
         [](Disk& d, std::string* line) {
             const std::vector<std::uint32_t> dir = clusters(d.made.extract(d.s.path("x.fs")), "::/ZQ");
             set_both(d, dir[0], dir[0]);
             *line = "/ZQ: its cluster chain loops";
             return std::vector<std::string>{d.made.image + "::/ZQ", "zqset"};
         }, true},
        {"floppy_image_cut", Format::hdm,
         [](Disk& d, std::string* line) {
             EXPECT_EQ(truncate(d.made.image.c_str(), 1261568 - 1024), 0);
             *line = "the boot sector gives the file system 1261568 bytes, the image holds 1260544 for it";
             return std::vector<std::string>{d.made.image + "::/ZQ", "zqset"};
         }, false},
        {"hdi_cut", Format::hdi, [](Disk& d, std::string* line) { return cut_short(d, 512, line); }, false},
        {"d88_cut", Format::d88, [](Disk& d, std::string* line) { return cut_short(d, 100, line); }, false},
        {"boot_sector_larger_than_its_partition", Format::pc98,
         [](Disk& d, std::string* line) {
             // The first partition's boot sector gives it one cylinder more than the table.
             patch(d.made.image, d.layout().offset + 19, le16(0));
             patch(d.made.image, d.layout().offset + 32, le32(150 * 136));
             *line = "the boot sector gives the file system " + std::to_string(150 * 69632) +
                     " bytes, the image holds " + std::to_string(149 * 69632) + " for it";
             return std::vector<std::string>{d.made.image + "::/ZQ", "zqset"};
         }, false},
        {"unknown_format", Format::hdm,
         [](Disk& d, std::string* line) {
             std::string noise(65536, '\0');
             for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 2654435761u >> 13);
             write_file(d.made.image, noise);
             *line = "not a disk image known here (raw FAT, D88, FDI, HDI, NHD, PC-98 or PC/AT partition table)";
             return std::vector<std::string>{d.made.image, "zqset"};
         }, false},
        {"no_such_partition", Format::hdi,
         [](Disk& d, std::string* line) {
             *line = "no FAT partition 3";
             return std::vector<std::string>{"-p", "3", d.made.image + "::/ZQ", "zqset"};
         }, false},
        {"floppy_has_one_partition", Format::hdm,
         [](Disk& d, std::string* line) {
             *line = "no FAT partition 2";
             return std::vector<std::string>{"-p2", d.made.image, "zqcheck"};
         }, false},
        {"no_such_directory", Format::mbr,
         [](Disk& d, std::string* line) {
             *line = "/ZQ/NOPE: no such directory";
             return std::vector<std::string>{d.made.image + "::/ZQ/NOPE", "zqset"};
         }, false},
        {"directory_that_is_a_file", Format::img,
         [](Disk& d, std::string* line) {
             *line = "\\zq\\zq.exe: not a directory";
             return std::vector<std::string>{d.made.image + "::\\zq\\zq.exe", "zqset"};
         }, false},
        {"no_such_image", Format::hdm,
         [](Disk& d, std::string* line) {
             d.made.image = d.s.path("none.hdi");
             *line = "No such file or directory";
             return std::vector<std::string>{d.made.image, "zqset"};
         }, false},
    };
}

class Refusals : public WithDiskTools<Refused> {};

TEST_P(Refusals, OneLineStatus2AndTheImageAsItWas) {
    const Refused& c = GetParam();
    Disk d;
    make(d, c.format);
    std::string line;
    const std::vector<std::string> args = c.damage(d, &line);
    const std::string before = exists(d.made.image) ? read_file(d.made.image) : "";
    if (c.fsck_finds_it) {
        EXPECT_NE(fsck(fs_bytes(d.made.image, d.layout(), d.made.volumes[0].size)).status, 0) << "no damage";
    }
    // No keys: the program is never started.
    const Result r = zqdisk(d.s.dir(), args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, crlf("zqdisk: " + d.made.image + ": " + line + "\n"));
    EXPECT_TRUE((exists(d.made.image) ? read_file(d.made.image) : "") == before) << "the image changed";
}

INSTANTIATE_TEST_SUITE_P(Images, Refusals, testing::ValuesIn(refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

const std::string usage = crlf(
    "usage: zqdisk [-p N] IMAGE[::DIR] zqset|zqcheck|zqdump [ARGS...]\n"
    "       zqdisk [-p N] IMAGE\n");

TEST(ZqdiskCommandLine, UsageErrorsHelpAndVersion) {
    Scratch s;
    s.write("disk.hdm", "not read");
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"-p"}, {"-p", "0", "disk.hdm"}, {"-p", "x", "disk.hdm"}, {"-px", "disk.hdm"}, {"-q", "disk.hdm"},
             {"disk.hdm", "zqcode"}, {"disk.hdm::/ZQ"}, {"--help", "disk.hdm"}, {"disk.hdm", "--help"},
             {"--version", "x"}, {"--"}, {"-p", "1", "--"}}) {
        const Result r = zqdisk(s.dir(), args);
        EXPECT_EQ(r.status, 255) << testing::PrintToString(args);
        EXPECT_EQ(r.out, "") << testing::PrintToString(args);
        EXPECT_EQ(r.err, usage) << testing::PrintToString(args);
    }
    const Result help = zqdisk(s.dir(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.find("Usage: zqdisk [-p N] IMAGE[::DIR] zqset|zqcheck|zqdump [ARGS...]\r\n"), 0u) << help.out;
    EXPECT_NE(help.out.find("  --version"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const Result version = zqdisk(s.dir(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zqdisk (zqtools) " ZQ_VERSION "\r\n");
    EXPECT_EQ(version.err, "");
    EXPECT_EQ(s.read("disk.hdm"), "not read");
    // In Japanese when the user's is.
    const Result ja = zqdisk(s.dir(), {}, "", bin("zqdisk"), {"LANG=ja_JP.UTF-8"});
    EXPECT_EQ(ja.status, 255);
    EXPECT_EQ(ja.err.substr(0, 6), "\x8e\x67\x82\xa2\x95\xfb");  // 使い方
}

// The listing: every partition, the FAT ones numbered as -p counts them, where mtools'
// IMAGE@@OFFSET finds them, and their names.
TEST(ZqdiskListing, EachFormat) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Scratch s;
    const std::string head = "  #  kind          offset          size  name\n";
    struct Case {
        Format format;
        std::string listing;  // after "NAME: "
    };
    const std::string floppy = ", 1024-byte sectors, 8 sectors a track, 2 heads, 77 cylinders, one file system\n";
    const std::string hd = ", 512-byte sectors, 17 sectors a track, 8 heads, 300 cylinders, PC-98 partition table\n";
    for (const Case& c : std::vector<Case>{
             {Format::hdm, "raw image, one file system\n" + head + "  1  FAT12              0       1261568  DISK1\n"},
             {Format::fdi, "FDI image" + floppy + head + "  1  FAT12           4096       1261568  DISK1\n"},
             {Format::d88, "D88 image" + floppy + head + "  1  FAT12              -       1261568  DISK1\n"},
             {Format::hdi, "HDI image" + hd + head + "  1  FAT16          73728      10375168  MS-DOS 6.20\n" +
                               "  2  FAT12       10448896       3481600  DATA\n" +
                               "  -  0x14        13930496       6963200  OTHER\n"},
             {Format::nhd, "NHD image" + hd + head + "  1  FAT16          70144      10375168  MS-DOS 6.20\n" +
                               "  2  FAT12       10445312       3481600  DATA\n" +
                               "  -  0x14        13926912       6963200  OTHER\n"},
             {Format::pc98, "raw image" + hd + head + "  1  FAT16          69632      10375168  MS-DOS 6.20\n" +
                                "  2  FAT12       10444800       3481600  DATA\n" +
                                "  -  0x14        13926400       6963200  OTHER\n"},
             {Format::mbr, "raw image, PC/AT partition table (MBR)\n" + head +
                               "  1  FAT16          32256      20480000  DISK1\n" +
                               "  2  FAT12       20544512       4096000\n" +
                               "  3  FAT16       25664512       4608000\n"},
             {Format::fat32,
              "raw image, one file system\n" + head + "  1  FAT32              0      41943040  DISK1\n"},
         }) {
        Made m = make_image(c.format, s.path(format_name(c.format)));
        label(m.fs(), "DISK1");
        m.finish();
        const Result r = zqdisk(s.dir(), {m.image});
        EXPECT_EQ(r.status, 0) << format_name(c.format) << r.err;
        EXPECT_EQ(r.out, crlf(m.image + ": " + c.listing));
        EXPECT_EQ(r.err, "");
        // The offsets are where mtools finds the file systems.
        if (c.format == Format::hdi) {
            EXPECT_EQ(tool("minfo", {"-i", m.image + "@@10448896", "::"}).status, 0);
            const Result one = zqdisk(s.dir(), {"-p", "2", m.image});
            EXPECT_EQ(one.out, crlf(m.image + ": " + c.listing.substr(0, c.listing.find('\n') + 1) + head +
                                    "  2  FAT12       10448896       3481600  DATA\n"));
        }
    }
}

// Another program that holds the image's lock makes ZQSET wait a bounded time, then give up
// as it does on a host file.
TEST(ZqdiskLock, HeldByAnotherProgram) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Disk d;
    make(d, Format::hdm);
    const std::string before = read_file(d.made.image);
    Scratch host;
    host.write("ZQ.EXE", exe);
    host.write("zq.cfg", cfg);
    auto hold = [](const std::string& file, const std::string& flag) {
        const pid_t pid = fork();
        if (pid == 0) {
            setpgid(0, 0);
            execlp("flock", "flock", "-x", file.c_str(), "-c", ("touch " + flag + "; sleep 30").c_str(), nullptr);
            _exit(127);
        }
        for (int i = 0; i < 500 && access(flag.c_str(), F_OK) != 0; ++i) usleep(10000);
        return pid;
    };
    const auto release = [](pid_t pid) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    };
    pid_t holder = hold(d.made.image, d.s.path("locked"));
    const Result r = zqdisk(d.s.dir(), {d.made.image + "::/ZQ", "zqset"}, "y");
    release(holder);
    holder = hold(host.path("ZQ.EXE"), host.path("locked"));
    const Result h = run({.program = bin("zqset"), .dir = host.dir(), .input = "y"});
    release(holder);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.status, h.status);
    EXPECT_EQ(r.out, h.out);
    EXPECT_EQ(r.err, h.err);
    EXPECT_NE(r.err, "");
    EXPECT_TRUE(read_file(d.made.image) == before);
}

// Between ZQSET's load and its store another program changes the image, or puts another
// file in its place: nothing is written, as for a host file.
struct Change {
    const char* name;
    const char* command;  // run in the scratch directory at the store's open
    bool moved;           // the image's name now names another file
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class ChangedMeanwhile : public testing::TestWithParam<Change> {};

TEST_P(ChangedMeanwhile, NothingWritten) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Disk d;
    make(d, Format::hdi, "disk.hdi");
    d.s.write("other.hdi", read_file(d.made.image));
    const Result r = zqdisk(d.s.dir(), {"disk.hdi::/ZQ", "zqset"}, "y", preloadable("zqdisk"),
                            {"LC_ALL=C", "LD_PRELOAD=" + lib("zq_hook.so"), "ZQHOOK_AT=stat",
                             std::string("ZQHOOK_RUN=") + GetParam().command});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, crlf(texts::zqset_banner + texts::updating + texts::open_error));
    // ZQ.EXE holds what it held before, in whichever file now has the name.
    EXPECT_TRUE(get(d.made.extract(d.s.path("now.fs")), "::/ZQ/ZQ.EXE") == exe);
    if (GetParam().moved) {
        EXPECT_FALSE(d.s.exists("other.hdi"));
    }
}

INSTANTIATE_TEST_SUITE_P(Store, ChangedMeanwhile,
                         testing::Values(Change{"a_byte_written_elsewhere",
                                                "printf x | dd of=disk.hdi bs=1 seek=600 conv=notrunc status=none",
                                                false},
                                         Change{"times_only", "touch disk.hdi", false},
                                         Change{"another_file_renamed_over_it", "mv other.hdi disk.hdi", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal that comes after the first write waits until both blocks, the entry and the flush
// are done, as for a host file.
TEST(ZqdiskStore, ASignalWaitsUntilTheImageIsWhole) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    Disk d;
    make(d, Format::hdi, "disk.hdi");
    Scratch host;
    host.write("ZQ.EXE", exe);
    host.write("zq.cfg", cfg);
    ASSERT_EQ(run({.program = bin("zqset"), .dir = host.dir(), .input = "y"}).status, 0);
    const Result r = zqdisk(d.s.dir(), {"disk.hdi::/ZQ", "zqset"}, "y", preloadable("zqdisk"),
                            {"LC_ALL=C", "LD_PRELOAD=" + lib("zq_hook.so"), "ZQHOOK_AT=pwrite",
                             "ZQHOOK_RUN=kill -TERM $PPID"});
    EXPECT_EQ(r.signal, SIGTERM);
    const Fs now = d.made.extract(d.s.path("now.fs"));
    EXPECT_TRUE(get(now, "::/ZQ/ZQ.EXE") == host.read("ZQ.EXE"));
    EXPECT_EQ(fsck(read_file(now.file)).status, 0);
}

// A write that fails after the first block went in: the first block's old bytes are put
// back through the chain and the run ends as ZQSET's on a host file does; the data and the
// entry are flushed before the end.
TEST(ZqdiskStore, AFailedWritePutBackAndFlushes) {
    if (const std::string why = tools_missing(); !why.empty()) GTEST_SKIP() << why;
    if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
    Disk d;
    make(d, Format::hdm);
    const std::string before = read_file(d.made.image);
    Scratch host;
    host.write("ZQ.EXE", exe);
    host.write("zq.cfg", cfg);
    // The attribute block lies in one cluster: the second write is the user program block's.
    const std::vector<std::string> inject = {"-f", "-o", "/dev/null", "-e", "trace=pwrite64",
                                             "-e", "inject=pwrite64:error=EIO:when=2"};
    std::vector<std::string> args = inject;
    args.insert(args.end(), {bin("zqdisk"), d.made.image + "::/ZQ", "zqset"});
    const Result r = run({.program = "/usr/bin/strace", .args = args, .dir = d.s.dir(), .input = "y"});
    args = inject;
    args.push_back(bin("zqset"));
    const Result h = run({.program = "/usr/bin/strace", .args = args, .dir = host.dir(), .input = "y"});
    EXPECT_EQ(r.status, 5);
    EXPECT_EQ(r.status, h.status);
    EXPECT_EQ(r.out, h.out);
    EXPECT_EQ(r.out, crlf(texts::zqset_banner + texts::updating + texts::write_error));
    EXPECT_TRUE(get(d.made.extract(d.s.path("now.fs")), "::/ZQ/ZQ.EXE") == exe) << "not put back";
    EXPECT_TRUE(host.read("ZQ.EXE") == exe);

    // A good run: every write, the directory entry's last, before one flush at the end.
    write_file(d.made.image, before);
    const std::string log = d.s.path("trace");
    const Result ok = run({.program = "/usr/bin/strace",
                           .args = {"-f", "-o", log, "-e", "trace=pwrite64,fdatasync", bin("zqdisk"),
                                    d.made.image + "::/ZQ", "zqset"},
                           .dir = d.s.dir(),
                           .input = "y"});
    EXPECT_EQ(ok.status, 0);
    const std::string t = read_file(log);
    const size_t flush = t.find("fdatasync(");
    ASSERT_NE(flush, std::string::npos) << t;
    EXPECT_EQ(t.find("pwrite64(", flush), std::string::npos) << "a write after the flush:\n" << t;
    EXPECT_EQ(t.find("fdatasync(", flush + 1), std::string::npos) << t;
    size_t writes = 0;
    for (size_t at = t.find("pwrite64("); at != std::string::npos; at = t.find("pwrite64(", at + 1)) ++writes;
    // The attribute block, the user program block in three runs (one a cluster), the entry.
    EXPECT_EQ(writes, 5u) << t;
}

}  // namespace
