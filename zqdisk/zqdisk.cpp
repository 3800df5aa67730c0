// ZQDISK's stages: read the command line; open the image and tell its format; list its
// partitions, or mount the directory, check the chain of every file in it, and run the
// program there. Any fault of the image is refused before the program starts.
#include "zqdisk/zqdisk.hpp"

#include <cstdint>

#include "platform/console.hpp"
#include "platform/disk/mount.hpp"
#include "platform/file.hpp"
#include "platform/status.hpp"
#include "zqcheck/zqcheck.hpp"
#include "zqdump/zqdump.hpp"
#include "zqset/zqset.hpp"

namespace zqdisk {
namespace {

using plat::disk::Container;
using plat::disk::Table;
namespace fat = plat::fat;
namespace disk = plat::disk;

constexpr int refused = status::unreadable;  // the image, the partition or the directory
constexpr int usage_error = status::fatal;

// Texts, English; the Japanese of each stands beside it for the catalogs. %1 and %2 are
// filled in.
namespace text {
constexpr const char* usage =
    "usage: zqdisk [-p N] IMAGE[::DIR] zqset|zqcheck|zqdump [ARGS...]\n"
    "       zqdisk [-p N] IMAGE\n";
// 使い方: (the same two lines)
constexpr const char* help =
    "Runs zqset, zqcheck or zqdump on the files of directory DIR (default: the root) of a\n"
    "FAT file system inside a disk image, as they run in a directory that holds those files.\n"
    "zqset writes only the two settings blocks of ZQ.EXE and the time of its directory entry.\n"
    "Without a program, lists the image's partitions.\n"
    "  -p N       the Nth FAT partition of a hard-disk image (default: the first)\n"
    "  --help     this text\n"
    "  --version  the version\n"
    "Images: raw floppy and FAT images (.hdm, .xdf, .dup, .img), D88 (.d88, .d98, .88d),\n"
    "FDI, Anex86 HDI, T98-Next NHD, raw PC-98 hard disks, PC/AT disks with an MBR.\n";
// DIR（既定はルート）にあるファイルに対して、ディスクイメージ内の FAT ファイルシステム上で
// zqset、zqcheck、zqdump を実行します。...
constexpr const char* version = "zqdisk (zqtools) " ZQ_VERSION "\n";

constexpr const char* no_partition = "no FAT partition %1";           // FAT パーティション %1 がありません
constexpr const char* no_fat = "no FAT file system";                  // FAT ファイルシステムがありません
constexpr const char* fat32_read_only = "FAT32 is only read here: zqset cannot write to it";
// FAT32 は読み込みのみです: zqset は書き込めません
constexpr const char* unknown =
    "not a disk image known here (raw FAT, D88, FDI, HDI, NHD, PC-98 or PC/AT partition table)";
// 対応していないディスクイメージです (...)
constexpr const char* cut = "cut short: its header gives %1 bytes, the file holds %2";
// 途中で切れています: ヘッダでは %1 バイト、ファイルは %2 バイトです
constexpr const char* d88_gap = "D88: track %1 is missing between others";  // D88: トラック %1 が欠けています
constexpr const char* d88_outside = "D88: a sector runs past the disk's size of %2 bytes";
// D88: セクタがディスクサイズ %2 バイトを超えています
constexpr const char* d88_sizes = "D88: sectors of %1 and of %2 bytes";  // D88: %1 バイトと %2 バイトのセクタがあります
constexpr const char* d88_tracks = "D88: tracks of %1 and of %2 sectors";  // D88: %1 セクタと %2 セクタのトラックがあります
constexpr const char* d88_order = "D88: two sectors numbered %1 in one track";  // D88: 同じトラックにセクタ番号 %1 が二つあります
constexpr const char* d88_too_many = "D88: more sectors than a floppy disk has (%1)";
// D88: セクタ数 %1 がフロッピーディスクより多すぎます
constexpr const char* no_file_system = "the disk holds no FAT file system and no partition table";
// ディスクに FAT ファイルシステムもパーティションテーブルもありません
constexpr const char* cannot_read = "cannot be read: %1";  // 読み込めません: %1
constexpr const char* no_boot_sector = "no FAT boot sector at the start of the file system";
// ファイルシステムの先頭に FAT ブートセクタがありません
constexpr const char* bad_boot_sector = "the fields of the FAT boot sector do not agree with each other";
// FAT ブートセクタの値が互いに合いません
constexpr const char* too_big = "the boot sector gives the file system %1 bytes, the image holds %2 for it";
// ブートセクタではファイルシステムが %1 バイトですが、イメージには %2 バイトしかありません
constexpr const char* chain_loops = "its cluster chain loops";  // クラスタチェーンがループしています
constexpr const char* chain_leaves = "its cluster chain leaves the partition after cluster %1";
// クラスタチェーンがクラスタ %1 の次でパーティションの外に出ています
constexpr const char* chain_free = "cluster %1 of its chain is marked free";  // チェーン中のクラスタ %1 が空きになっています
constexpr const char* chain_bad = "cluster %1 of its chain is marked bad";    // チェーン中のクラスタ %1 が不良になっています
constexpr const char* chain_short = "its clusters hold %1 bytes, less than its size of %2";
// クラスタが %1 バイトしかなく、サイズ %2 バイトに足りません
constexpr const char* fats_differ = "the FAT copies differ at cluster %1";  // FAT の複製がクラスタ %1 で食い違っています
constexpr const char* no_directory = "no such directory";                 // ディレクトリがありません
constexpr const char* not_directory = "not a directory";                  // ディレクトリではありません

constexpr const char* raw = "raw image";        // ベタイメージ
constexpr const char* d88 = "D88 image";
constexpr const char* fdi = "FDI image";
constexpr const char* hdi = "HDI image";
constexpr const char* nhd = "NHD image";
constexpr const char* write_protected = ", write-protected";  // 、書き込み禁止
constexpr const char* geometry = ", %1-byte sectors, %2 sectors a track";  // 、%1 バイトセクタ、トラックあたり %2 セクタ
constexpr const char* heads = ", %1 heads, %2 cylinders";  // 、%1 ヘッド、%2 シリンダ
constexpr const char* whole = ", one file system";          // 、ファイルシステム一つ
constexpr const char* pc98 = ", PC-98 partition table";     // 、PC-98 パーティションテーブル
constexpr const char* mbr = ", PC/AT partition table (MBR)";  // 、PC/AT パーティションテーブル (MBR)
constexpr const char* columns = "  #  kind          offset          size  name\n";
}  // namespace text

// One line of text, with %1 and %2 filled in.
struct Line {
    char bytes[1024];
    std::size_t size = 0;
};

void add(Line& l, const char* s) {
    while (*s && l.size + 1 < sizeof l.bytes) l.bytes[l.size++] = *s++;
    l.bytes[l.size] = 0;
}

const char* decimal(std::uint64_t n, char* room /* 21 */) {
    char* p = room + 20;
    *p = 0;
    do *--p = static_cast<char>('0' + n % 10);
    while ((n /= 10) != 0);
    return p;
}

void add_filled(Line& l, const char* s, const char* one, const char* two = "") {
    for (; *s; ++s) {
        if (s[0] == '%' && (s[1] == '1' || s[1] == '2')) {
            add(l, *++s == '1' ? one : two);
            continue;
        }
        const char c[2] = {*s, 0};
        add(l, c);
    }
}

void add_numbers(Line& l, const char* s, std::uint64_t a, std::uint64_t b = 0) {
    char one[21], two[21];
    add_filled(l, s, decimal(a, one), decimal(b, two));
}

void add_padded(Line& l, const char* s, std::size_t width, bool right) {
    std::size_t n = plat::text_length(s);
    if (right)
        for (; n < width; ++n) add(l, " ");
    add(l, s);
    if (!right)
        for (; n < width; ++n) add(l, " ");
}

void err_host(const char* text) { plat::err_host_bytes(text, plat::text_length(text)); }

// One line on standard error: zqdisk: IMAGE: [SUBJECT: ]REASON. The image's name and a
// directory are the host's bytes, as typed; a file's name is the image's (Shift-JIS).
struct Refusal {
    explicit Refusal(const char* image) : image(image) {}
    const char* image;
    const char* dir = nullptr;   // the subject: a directory
    const char* file = nullptr;  // or a file of the directory
    Line line;                   // the reason
};

int say(const Refusal& r) {
    plat::err("zqdisk: ");
    err_host(r.image);
    plat::err(": ");
    if (r.dir) err_host(r.dir), plat::err(": ");
    if (r.file) plat::err(r.file), plat::err(": ");
    plat::err(r.line.bytes);
    plat::err("\n");
    return refused;
}

void add_error(Line& l, int error) {
    char reason[128];
    plat::error_text(error, reason, sizeof reason);
    add_filled(l, text::cannot_read, reason);
}

void add_layout_fault(Line& l, const disk::Problem& p) {
    using F = disk::Fault;
    switch (p.fault) {
    case F::read_failed: add_error(l, p.error); break;
    case F::unknown: add(l, text::unknown); break;
    case F::cut: add_numbers(l, text::cut, p.a, p.b); break;
    case F::d88_gap: add_numbers(l, text::d88_gap, p.a); break;
    case F::d88_outside: add_numbers(l, text::d88_outside, p.a, p.b); break;
    case F::d88_sizes: add_numbers(l, text::d88_sizes, p.a, p.b); break;
    case F::d88_tracks: add_numbers(l, text::d88_tracks, p.a, p.b); break;
    case F::d88_order: add_numbers(l, text::d88_order, p.a); break;
    case F::d88_too_many: add_numbers(l, text::d88_too_many, p.a); break;
    case F::no_file_system: add(l, text::no_file_system); break;
    case F::none: break;
    }
}

void add_fat_fault(Line& l, const fat::Problem& p) {
    using F = fat::Fault;
    switch (p.fault) {
    case F::read_failed: add_error(l, p.error); break;
    case F::no_boot_sector: add(l, text::no_boot_sector); break;
    case F::bad_boot_sector: add(l, text::bad_boot_sector); break;
    case F::too_big: add_numbers(l, text::too_big, p.a, p.b); break;
    case F::chain_loops: add(l, text::chain_loops); break;
    case F::chain_leaves: add_numbers(l, text::chain_leaves, p.cluster); break;
    case F::chain_free: add_numbers(l, text::chain_free, p.cluster); break;
    case F::chain_bad: add_numbers(l, text::chain_bad, p.cluster); break;
    case F::chain_short: add_numbers(l, text::chain_short, p.a, p.b); break;
    case F::fats_differ: add_numbers(l, text::fats_differ, p.cluster); break;
    case F::no_directory: add(l, text::no_directory); break;
    case F::not_directory: add(l, text::not_directory); break;
    case F::none: break;
    }
}

// The command line.
struct Program {
    const char* name;
    plat::Keys keys;
    plat::ProgramMain run;
    bool writes;
};
constexpr Program programs[] = {
    {"zqset", plat::Keys::raw, zqset::run, true},
    {"zqcheck", plat::Keys::none, zqcheck::run, false},
    {"zqdump", plat::Keys::none, zqdump::run, false},
};

struct Args {
    bool help = false, version = false, bad = false;
    int partition = 0;  // the Nth FAT partition; 0: the first
    const char* image = nullptr;
    const char* dir = "";
    bool dir_given = false;
    const Program* program = nullptr;
    int first = 0;  // argv index of the program's name
};

bool same(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (*a != *b) return false;
    return *a == *b;
}

// Letter case aside: ZQSET as DOS users type it.
bool same_program(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if ((*a >= 'A' && *a <= 'Z' ? *a + 32 : *a) != *b) return false;
    return *a == *b;
}

int partition_number(const char* s) {
    int n = 0;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9' || n > 99) return 0;
        n = n * 10 + (*s - '0');
    }
    return n;
}

char image_path[4096];

Args parse(int argc, char** argv) {
    Args a;
    if (argc == 2 && same(argv[1], "--help")) a.help = true;
    if (argc == 2 && same(argv[1], "--version")) a.version = true;
    if (a.help || a.version) return a;
    int i = 1;
    while (i < argc && argv[i][0] == '-' && argv[i][1] != 0) {
        const char* o = argv[i++];
        if (same(o, "--")) break;
        if (o[1] != 'p') return a.bad = true, a;
        a.partition = partition_number(o[2] ? o + 2 : i < argc ? argv[i++] : "");
        if (a.partition == 0) return a.bad = true, a;
    }
    if (i >= argc) return a.bad = true, a;
    // IMAGE::DIR, split at the last "::" (a FAT name holds no colon).
    const char* spec = argv[i++];
    std::size_t n = plat::text_length(spec), cut = n;
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (spec[k] == ':' && spec[k + 1] == ':') cut = k;
    if (n >= sizeof image_path) return a.bad = true, a;
    for (std::size_t k = 0; k < n; ++k) image_path[k] = spec[k];
    image_path[cut] = 0;
    a.image = image_path;
    if (cut < n) a.dir = image_path + cut + 2, a.dir_given = true;
    if (i < argc) {
        for (const Program& p : programs)
            if (same_program(argv[i], p.name)) a.program = &p;
        if (!a.program) return a.bad = true, a;
        a.first = i;
    } else if (a.dir_given) {
        a.bad = true;  // a directory is for a program to run in
    }
    return a;
}

// The listing.
void describe_disk(Line& l, const disk::Disk& d) {
    const char* names[] = {text::raw, text::d88, text::fdi, text::hdi, text::nhd};
    add(l, names[static_cast<int>(d.container)]);
    if (d.write_protected) add(l, text::write_protected);
    if (d.sector_size != 0) {
        add_numbers(l, text::geometry, d.sector_size, d.sectors);
        add_numbers(l, text::heads, d.heads, d.cylinders);
    }
    add(l, d.table == Table::pc98 ? text::pc98 : d.table == Table::mbr ? text::mbr : text::whole);
    add(l, "\n");
}

void list_partition(const disk::Disk& d, std::size_t i, int number) {
    const disk::Partition& p = d.partitions[i];
    Line l;
    char n[21];
    add(l, " ");
    add_padded(l, number ? decimal(static_cast<std::uint64_t>(number), n) : "-", 2, true);
    add(l, "  ");
    char kind[8] = "FAT12";
    if (p.fat) {
        kind[3] = static_cast<char>('0' + p.fat / 10), kind[4] = static_cast<char>('0' + p.fat % 10);
    } else {
        constexpr char hex[] = "0123456789abcdef";
        const char code[] = {'0', 'x', hex[p.system >> 4], hex[p.system & 15], 0};
        for (int k = 0; k < 5; ++k) kind[k] = code[k];
    }
    add_padded(l, kind, 6, false);
    // Where mtools' IMAGE@@OFFSET finds it; a D88's sectors lie apart.
    add_padded(l, d.container == Container::d88 ? "-" : decimal(d.data_at + p.at, n), 14, true);
    add_padded(l, decimal(p.size, n), 14, true);
    add(l, "  ");
    char label[17] = {};
    if (p.name[0]) add(l, p.name);
    else if (p.fat) disk::partition_label(i, label, sizeof label), add(l, label);
    add(l, "\n");
    plat::out(l.bytes);
}

int list(const Args& a) {
    const disk::Disk& d = disk::disk();
    Line head;
    add(head, ": ");
    describe_disk(head, d);
    plat::out_host_bytes(a.image, plat::text_length(a.image));
    plat::out(head.bytes);
    plat::out(text::columns);
    int number = 0;
    bool listed = false;
    for (std::size_t i = 0; i < d.count; ++i) {
        const bool is_fat = d.partitions[i].fat != 0;
        number += is_fat;
        if (a.partition && (!is_fat || number != a.partition)) continue;
        list_partition(d, i, is_fat ? number : 0);
        listed = true;
    }
    if (a.partition && !listed) {
        Refusal r(a.image);
        add_numbers(r.line, text::no_partition, static_cast<std::uint64_t>(a.partition));
        return say(r);
    }
    return status::success;
}

// The partition that -p names: the Nth with a FAT boot sector.
bool pick(const Args& a, std::size_t* index) {
    const disk::Disk& d = disk::disk();
    int number = 0;
    for (std::size_t i = 0; i < d.count; ++i) {
        if (d.partitions[i].fat == 0) continue;
        if (++number == (a.partition ? a.partition : 1)) return *index = i, true;
    }
    return false;
}

int mount(const Args& a) {
    Refusal r(a.image);
    std::size_t index = 0;
    if (!pick(a, &index)) {
        if (a.partition) add_numbers(r.line, text::no_partition, static_cast<std::uint64_t>(a.partition));
        else add(r.line, text::no_fat);
        return say(r);
    }
    const fat::Problem p = disk::mount(index, a.dir);
    if (p.fault != fat::Fault::none) {
        // A directory's fault names the directory; the file system's none.
        if (a.dir_given && p.fault != fat::Fault::no_boot_sector && p.fault != fat::Fault::bad_boot_sector &&
            p.fault != fat::Fault::too_big)
            r.dir = a.dir;
        add_fat_fault(r.line, p);
        return say(r);
    }
    char name[13] = {};
    const fat::Problem files = disk::check_files(name);
    if (files.fault != fat::Fault::none) {
        if (name[0]) r.file = name;
        add_fat_fault(r.line, files);
        return say(r);
    }
    if (a.program->writes && disk::volume().type == 32) {
        add(r.line, text::fat32_read_only);
        return say(r);
    }
    return status::success;
}

}  // namespace

plat::Keys keys(int argc, char** argv) {
    const Args a = parse(argc, argv);
    return a.program && !a.bad ? a.program->keys : plat::Keys::none;
}

int run(int argc, char** argv) {
    const Args a = parse(argc, argv);
    if (a.help) plat::out(text::usage), plat::out(text::help);
    if (a.version) plat::out(text::version);
    if (a.help || a.version) return status::success;
    if (a.bad) {
        plat::err(text::usage);
        return usage_error;
    }
    Refusal r(a.image);
    if (const int error = disk::open_image(a.image, a.program && a.program->writes)) {
        char reason[128];
        plat::error_text(error, reason, sizeof reason);
        add(r.line, reason);
        return say(r);
    }
    int result = status::success;
    const disk::Problem p = disk::identify_image();
    if (p.fault != disk::Fault::none) {
        add_layout_fault(r.line, p);
        result = say(r);
    } else if (!a.program) {
        result = list(a);
    } else if ((result = mount(a)) == status::success) {
        disk::serve_files();
        result = a.program->run(argc - a.first, argv + a.first);
    }
    disk::close_image();
    return result;
}

}  // namespace zqdisk
