// ZQDISK's stages: read the command line; open the image and tell its format; list its
// partitions, or mount the directory, check the chain of every file in it, and run the
// program there. Any fault of the image is refused before the program starts.
#include "zqdisk/zqdisk.hpp"

#include <cstdint>

#include "cli/cli.hpp"
#include "platform/console.hpp"
#include "platform/disk/mount.hpp"
#include "platform/file.hpp"
#include "po/texts.hpp"
#include "zqcheck/program.hpp"
#include "zqdump/program.hpp"
#include "zqset/program.hpp"

namespace zqdisk {
namespace {

using plat::disk::Container;
using plat::disk::Table;
namespace fat = plat::fat;
namespace disk = plat::disk;


using texts::zqdisk::Msg;

// In the user's language, as ZQCHECK's and ZQDUMP's messages; %1 and %2 are filled in.
const char* text(Msg m) {
    const texts::Message& t = texts::zqdisk::message(m);
    return plat::user_is_japanese() ? t.ja : t.en;
}

// One line of text, with %1 and %2 filled in.
struct Line {
    // Holds no text until the first add(), which also writes the NUL, so a Line needs one add()
    // before it is read.
    char bytes[1024];
    std::size_t size = 0;
};

// Appends what fits and drops the rest. One byte stays free for the NUL, so a line holds at most
// 1023 bytes of text.
void add(Line& l, const char* s) {
    while (*s && l.size + 1 < sizeof l.bytes) l.bytes[l.size++] = *s++;
    l.bytes[l.size] = 0;
}

// Fills room from its end backwards and returns a pointer into it, so the result lasts only as
// long as room keeps its contents. The 21 bytes take the 20 digits of the largest 64-bit value and
// the NUL; 123 starts at room + 17.
const char* decimal(std::uint64_t n, char* room /* 21 */) {
    char* p = room + 20;
    *p = 0;
    // The test follows the first digit, so 0 gives "0" and not an empty text.
    do *--p = static_cast<char>('0' + n % 10);
    while ((n /= 10) != 0);
    return p;
}

// Puts one in place of %1 and two in place of %2, as often as they occur; another '%' is copied as
// it stands. The inserted texts are not searched for marks again.
void add_filled(Line& l, const char* s, const char* one, const char* two = "") {
    for (; *s; ++s) {
        if (s[0] == '%' && (s[1] == '1' || s[1] == '2')) {
            // The ++ steps onto the digit, and the loop's own ++ then passes it.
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

// The width counts bytes and is a minimum: a longer text is added whole. With right set, the
// spaces go in front.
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

// Prints the refusal and returns its exit status in one step. r.line must have been filled by
// then.
int say(const Refusal& r) {
    plat::for_people(plat::Output::err);
    plat::err("zqdisk: ");
    err_host(r.image);
    plat::err(": ");
    if (r.dir) err_host(r.dir), plat::err(": ");
    if (r.file) plat::err(r.file), plat::err(": ");
    plat::err(r.line.bytes);
    plat::err("\n");
    return status::refused;
}

void add_error(Line& l, int error) {
    char reason[128];
    plat::error_text(error, reason, sizeof reason);
    add_filled(l, text(Msg::cannot_read), reason);
}

// Each case picks a text and the numbers it takes from p. F::none adds nothing, so callers test
// for it before they print the line.
void add_layout_fault(Line& l, const disk::Problem& p) {
    using F = disk::Fault;
    switch (p.fault) {
    case F::read_failed: add_error(l, p.error); break;
    case F::unknown: add(l, text(Msg::unknown)); break;
    case F::cut: add_numbers(l, text(Msg::cut), p.a, p.b); break;
    case F::d88_gap: add_numbers(l, text(Msg::d88_gap), p.a); break;
    case F::d88_outside: add_numbers(l, text(Msg::d88_outside), p.b); break;
    case F::d88_sizes: add_numbers(l, text(Msg::d88_sizes), p.a, p.b); break;
    case F::d88_tracks: add_numbers(l, text(Msg::d88_tracks), p.a, p.b); break;
    case F::d88_order: add_numbers(l, text(Msg::d88_order), p.a); break;
    case F::d88_too_many: add_numbers(l, text(Msg::d88_too_many), p.a); break;
    case F::no_file_system: add(l, text(Msg::no_file_system)); break;
    case F::none: break;
    }
}

// The cases with one number take p.cluster, those with two take p.a and p.b.
void add_fat_fault(Line& l, const fat::Problem& p) {
    using F = fat::Fault;
    switch (p.fault) {
    case F::read_failed: add_error(l, p.error); break;
    case F::no_boot_sector: add(l, text(Msg::no_boot_sector)); break;
    case F::bad_boot_sector: add(l, text(Msg::bad_boot_sector)); break;
    case F::too_big: add_numbers(l, text(Msg::too_big), p.a, p.b); break;
    case F::chain_loops: add(l, text(Msg::chain_loops)); break;
    case F::chain_leaves: add_numbers(l, text(Msg::chain_leaves), p.cluster); break;
    case F::chain_free: add_numbers(l, text(Msg::chain_free), p.cluster); break;
    case F::chain_bad: add_numbers(l, text(Msg::chain_bad), p.cluster); break;
    case F::chain_short: add_numbers(l, text(Msg::chain_short), p.a, p.b); break;
    case F::fats_differ: add_numbers(l, text(Msg::fats_differ), p.cluster); break;
    case F::no_directory: add(l, text(Msg::no_directory)); break;
    case F::not_directory: add(l, text(Msg::not_directory)); break;
    case F::none: break;
    }
}

// The three programs, started as their own main routines start them (the same help and
// version, keys and streams).
struct Program {
    const cli::Program& cli;
    plat::ProgramMain routine;
    // Has the image opened for writing, and makes mount() refuse a FAT32 volume.
    bool writes;
};
constexpr Program programs[] = {
    {zqset::program, cli::routine<zqset::program, zqset::run>, true},
    {zqcheck::program, cli::routine<zqcheck::program, zqcheck::run>, false},
    {zqdump::program, cli::routine<zqdump::program, zqdump::run>, false},
};

// The command line.
struct Args {
    bool bad = false;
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
    // Only a is folded, so b must already be lower case: "ZqSet" matches "zqset".
    for (; *a && *b; ++a, ++b)
        if ((*a >= 'A' && *a <= 'Z' ? *a + 32 : *a) != *b) return false;
    return *a == *b;
}

// Returns 0 for an empty text, a byte that is no digit or a number above 999, and parse() takes 0
// as a usage error. Testing n before each further digit keeps it from overflowing: "1000" reaches
// n = 100 and is refused at its fourth digit.
int partition_number(const char* s) {
    int n = 0;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9' || n > 99) return 0;
        n = n * 10 + (*s - '0');
    }
    return n;
}

// Args points into this buffer after parse() has returned, so it cannot be a local array. Being
// static it starts as zeros, which gives the directory its NUL, as parse() writes one only at the
// cut.
char image_path[4096];

// Reports nothing itself. When bad is set the other fields may be half filled, so callers test it
// first.
Args parse(int argc, char** argv) {
    Args a;
    int i = 1;
    // A lone "-" is no option and is taken as the image's name.
    while (i < argc && argv[i][0] == '-' && argv[i][1] != 0) {
        const char* o = argv[i++];
        if (same(o, "--")) break;
        if (o[1] != 'p') return a.bad = true, a;
        // Takes both "-p2" and "-p 2"; with nothing behind the -p, the empty text gives 0 and so a
        // usage error.
        a.partition = partition_number(o[2] ? o + 2 : i < argc ? argv[i++] : "");
        if (a.partition == 0) return a.bad = true, a;
    }
    if (i >= argc) return a.bad = true, a;
    // IMAGE::DIR, split at the last "::" (a FAT name holds no colon).
    const char* given = argv[i++];
    // cut stays at n when there is no "::". For "disk.hdi::GAME" n is 14 and cut is 8: the NUL
    // written at 8 ends the image's name, and the directory starts at 10.
    std::size_t n = plat::text_length(given), cut = n;
    for (std::size_t k = 0; k + 1 < n; ++k)
        if (given[k] == ':' && given[k + 1] == ':') cut = k;
    if (n >= sizeof image_path) return a.bad = true, a;
    for (std::size_t k = 0; k < n; ++k) image_path[k] = given[k];
    image_path[cut] = 0;
    a.image = image_path;
    if (cut < n) a.dir = image_path + cut + 2, a.dir_given = cut + 2 < n;  // IMAGE:: is the root
    if (i < argc) {
        for (const Program& p : programs)
            if (same_program(argv[i], p.cli.name)) a.program = &p;
        if (!a.program) return a.bad = true, a;
        // The arguments passed on start here, so the program finds its own name in argv[0].
        a.first = i;
    } else if (a.dir_given) {
        a.bad = true;  // a directory is for a program to run in
    }
    return a;
}

// The listing.
void describe_disk(Line& l, const disk::Disk& d) {
    // Indexed by the value of d.container, so the order must be that of Container's enumerators.
    const Msg names[] = {Msg::raw, Msg::d88, Msg::fdi, Msg::hdi, Msg::nhd};
    add(l, text(names[static_cast<int>(d.container)]));
    if (d.write_protected) add(l, text(Msg::write_protected));
    if (d.sector_size != 0) {
        add_numbers(l, text(Msg::geometry), d.sector_size, d.sectors);
        add_numbers(l, text(Msg::heads), d.heads, d.cylinders);
    }
    add(l, d.table == Table::pc98 ? text(Msg::pc98) : d.table == Table::mbr ? text(Msg::mbr) : text(Msg::whole));
    add(l, "\n");
}

void list_partition(const disk::Disk& d, std::size_t i, int number) {
    const disk::Partition& p = d.partitions[i];
    Line l;
    // Used for three numbers in turn: add_padded() copies the digits before the next decimal()
    // overwrites them.
    char n[21];
    add(l, " ");
    add_padded(l, number ? decimal(static_cast<std::uint64_t>(number), n) : "-", 2, true);
    add(l, "  ");
    // The two digits are overwritten to suit the type, 16 giving "FAT16". A partition without a
    // FAT gets its system number instead, in the form 0xa5.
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
    char label[17] = {};
    // A name in the partition table goes first; the label is looked up only for a FAT partition
    // without one.
    if (!p.name[0] && p.fat) disk::partition_label(i, label, sizeof label);
    if (p.name[0] || label[0]) add(l, "  "), add(l, p.name[0] ? p.name : label);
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
    plat::out(text(Msg::columns));
    int number = 0;
    bool listed = false;
    for (std::size_t i = 0; i < d.count; ++i) {
        const bool is_fat = d.partitions[i].fat != 0;
        // Only FAT partitions are counted, so the number shown is the one that -p takes. A FAT16
        // partition, one of another system and a FAT12 one are listed as 1, - and 2, and -p 2
        // shows just the last.
        number += is_fat;
        if (a.partition && (!is_fat || number != a.partition)) continue;
        list_partition(d, i, is_fat ? number : 0);
        listed = true;
    }
    if (a.partition && !listed) {
        Refusal r(a.image);
        add_numbers(r.line, text(Msg::no_partition), static_cast<std::uint64_t>(a.partition));
        return say(r);
    }
    return status::success;
}

// The partition that -p names: the Nth with a FAT boot sector.
bool pick(const Args& a, std::size_t* index) {
    // Must count as list() does, or -p would open another partition than the one listed under that
    // number. *index is set only on success.
    const disk::Disk& d = disk::disk();
    int number = 0;
    for (std::size_t i = 0; i < d.count; ++i) {
        if (d.partitions[i].fat == 0) continue;
        if (++number == (a.partition ? a.partition : 1)) return *index = i, true;
    }
    return false;
}

// Needs a.program to be set. Each refusal is printed here, so the caller only passes the status
// on.
int mount(const Args& a) {
    Refusal r(a.image);
    std::size_t index = 0;
    if (!pick(a, &index)) {
        if (a.partition) add_numbers(r.line, text(Msg::no_partition), static_cast<std::uint64_t>(a.partition));
        else add(r.line, text(Msg::no_fat));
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
    // Room for eight letters, a dot, three letters and the NUL.
    char name[13] = {};
    const fat::Problem files = disk::check_files(name);
    if (files.fault != fat::Fault::none) {
        if (name[0]) r.file = name;
        else if (a.dir_given) r.dir = a.dir;  // the directory's own chain
        add_fat_fault(r.line, files);
        return say(r);
    }
    // Asked only after the mount and the file checks, so a fault found there is reported first.
    // The programs that only read may go on with FAT32.
    if (a.program->writes && disk::volume().type == 32) {
        add(r.line, text(Msg::fat32_read_only));
        return say(r);
    }
    return status::success;
}

}  // namespace

// main() calls this before run() starts, so the command line is parsed twice. A bad one just gives
// Keys::none here, and run() prints the usage text.
plat::Keys keys(int argc, char** argv) {
    if (cli::option(argc, argv) != cli::Option::none) return plat::Keys::none;
    const Args a = parse(argc, argv);
    if (a.bad || !a.program) return plat::Keys::none;
    // Looks at the program's own arguments, from its name on: with an option such as --help among
    // them, its key mode is not needed.
    const bool asks = cli::option(argc - a.first, argv + a.first) != cli::Option::none;
    return asks ? plat::Keys::none : a.program->cli.keys;
}

// Once the image is open, the branches set result instead of returning, so that each of them
// reaches close_image().
int run(int argc, char** argv) {
    const Args a = parse(argc, argv);
    if (a.bad) {
        plat::err(text(Msg::usage));
        return status::usage;
    }
    Refusal r(a.image);
    // The image is opened for writing only when the program to be run writes, not for a listing.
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
        plat::for_people(plat::Output::out);
        result = list(a);
    } else if ((result = mount(a)) == status::success) {
        // Reached only when mount() has accepted the volume and its files. From here on the exit
        // status is the program's own.
        disk::serve_files();
        result = a.program->routine(argc - a.first, argv + a.first);
    }
    disk::close_image();
    return result;
}

}  // namespace zqdisk
