/*
 * Finds files, directories and byte positions in a FAT12, FAT16 or FAT32 volume through the
 * caller's read function. mount must come first: it checks the boot sector and fills the Volume
 * whose positions and limits the other functions work from. FAT entries are read through one page
 * cache shared by all volumes, and next turns them into checked steps of a chain, on which
 * check_chain, locate and each_entry are built. find and label pass visitors to each_entry, and
 * open_dir calls find for the parts of a path.
 */
#include "platform/disk/fat.hpp"

namespace plat::fat {
namespace {

std::uint32_t word(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t dword(const std::uint8_t* p) { return word(p) | word(p + 2) << 16; }
bool power_of_two(std::uint32_t n) { return n != 0 && (n & (n - 1)) == 0; }

Problem fault(Fault f, std::uint32_t cluster = 0, std::uint64_t a = 0, std::uint64_t b = 0) {
    return Problem{f, 0, cluster, a, b};
}
Problem read_fault(int error) { return Problem{Fault::read_failed, error, 0, 0, 0}; }

// FAT pages, direct-mapped: a chain walk reads each entry of every copy, and most chains run
// through neighbouring entries.
constexpr std::size_t page_size = 4096, pages = 16;
// A slot is matched by page number and reader context, so pages 3 and 19, which share slot 3,
// replace each other. A reader whose data changes under the same context needs forget_cached
// first; mount calls it.
struct Page {
    const void* context;
    std::uint64_t number;  // + 1; 0: empty
    std::uint8_t bytes[page_size];
};
Page cache[pages];

// A request may cross pages, so it is copied in pieces: two bytes at position 4095 come one from
// page 0 and one from page 1. An error can leave the first piece already copied.
int read_cached(const Volume& v, std::uint64_t pos, std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const std::uint64_t number = pos / page_size;
        Page& page = cache[number % pages];
        if (page.number != number + 1 || page.context != v.reader.context) {
            // A FAT ends on a sector, not on a page: the page is cut at the end of the FATs.
            const std::uint64_t fats_end = v.fat_at + (v.first_fat + v.fats) * v.fat_bytes;
            const std::uint64_t start = number * page_size;
            const std::uint64_t room = fats_end > start ? fats_end - start : 0;
            const std::size_t want = room < page_size ? static_cast<std::size_t>(room) : page_size;
            // The slot is marked empty before its bytes are overwritten, so a read that fails
            // halfway cannot leave them passing for the old page.
            page.number = 0;
            if (want == 0) return v.reader.read(v.reader.context, pos, bytes, count);  // not a FAT
            const int error = v.reader.read(v.reader.context, start, page.bytes, want);
            if (error != 0) return error;
            page.number = number + 1;
            page.context = v.reader.context;
        }
        const std::size_t at = static_cast<std::size_t>(pos % page_size);
        const std::size_t n = page_size - at < count ? page_size - at : count;
        for (std::size_t i = 0; i < n; ++i) bytes[i] = page.bytes[at + i];
        pos += n;
        bytes += n;
        count -= n;
    }
    return 0;
}

int entry_value(const Volume& v, std::uint32_t copy, std::uint32_t cluster, std::uint32_t* value) {
    const std::uint64_t base = v.fat_at + copy * v.fat_bytes;
    std::uint8_t b[4] = {};
    int error = 0;
    if (v.type == 12) {
        // Two FAT12 entries share three bytes. Cluster 4 starts at byte 6 and takes the low 12
        // bits of the word there; cluster 5 starts at byte 7 and takes the high 12.
        error = read_cached(v, base + cluster + cluster / 2, b, 2);
        *value = cluster & 1 ? word(b) >> 4 : word(b) & 0xFFF;
    } else if (v.type == 16) {
        error = read_cached(v, base + 2ull * cluster, b, 2);
        *value = word(b);
    } else {
        error = read_cached(v, base + 4ull * cluster, b, 4);
        *value = dword(b) & 0x0FFFFFFF;
    }
    return error;
}

// The lowest value that ends a chain. The value just below it marks a bad cluster, so for FAT12
// 0xFF8 to 0xFFF end and 0xFF7 is bad.
std::uint32_t end_mark(const Volume& v) { return v.type == 12 ? 0xFF8 : v.type == 16 ? 0xFFF8 : 0x0FFFFFF8; }

// The successor of a cluster, the same in every copy; *next is 0 at the end of the chain.
Problem next(const Volume& v, std::uint32_t cluster, std::uint32_t* next) {
    std::uint32_t value = 0;
    for (std::uint32_t copy = v.first_fat; copy < v.first_fat + v.fats; ++copy) {
        std::uint32_t here = 0;
        if (const int error = entry_value(v, copy, cluster, &here)) return read_fault(error);
        if (copy != v.first_fat && here != value) return fault(Fault::fats_differ, cluster, value, here);
        value = here;
    }
    const std::uint32_t end = end_mark(v);
    *next = 0;
    if (value >= end) return {};
    if (value == 0) return fault(Fault::chain_free, cluster);
    // Tested before the range check, because the bad mark also lies above the highest cluster
    // number and would otherwise be reported as chain_leaves.
    if (value == end - 1) return fault(Fault::chain_bad, cluster);
    if (value < 2 || value > v.clusters + 1) return fault(Fault::chain_leaves, cluster, value);
    *next = value;
    return {};
}

bool in_range(const Volume& v, std::uint32_t cluster) { return cluster >= 2 && cluster <= v.clusters + 1; }

std::uint64_t cluster_at(const Volume& v, std::uint32_t cluster) {
    return v.data_at + static_cast<std::uint64_t>(cluster - 2) * v.cluster_size;
}

bool is_lead(std::uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
std::uint8_t upper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c; }

// Bytes that no 8.3 name holds.
bool forbidden(std::uint8_t c) {
    if (c <= 0x20 || c == 0x7F) return true;
    for (const char* p = "\"*+,./:;<=>?[\\]|"; *p; ++p)
        if (c == static_cast<std::uint8_t>(*p)) return true;
    return false;
}

// One part of a name (the base, 8 bytes, or the extension, 3) into out; false when it
// does not fit. Stops at stop or the end.
bool name_part(const std::uint8_t*& p, char stop, std::uint8_t* out, std::size_t room, std::size_t* used) {
    std::size_t n = 0;
    while (*p && *p != static_cast<std::uint8_t>(stop)) {
        if (is_lead(*p)) {
            // The trail byte must fit in the same part as its lead. A name ending after the lead
            // fails here too, as its closing 0 is below 0x40, so p never steps past the end.
            if (n + 2 > room || p[1] < 0x40 || p[1] == 0x7F || p[1] > 0xFC) return false;
            out[n++] = p[0];
            out[n++] = p[1];
            p += 2;
            continue;
        }
        if (n == room || forbidden(*p)) return false;
        out[n++] = upper(*p++);
    }
    *used = n;
    return true;
}

// An entry's name against one made by fat_name: letter case aside, as DOS compares them.
bool same_name(const std::uint8_t* entry, const std::uint8_t* wanted) {
    for (std::size_t i = 0; i < 11; ++i) {
        // A trail byte can have the value of a small letter, so pairs are compared exactly.
        // Positions 7 and 10 end the base and the extension, where no pair can begin.
        const bool pair = is_lead(entry[i]) && i != 7 && i != 10;
        if (pair) {
            if (entry[i] != wanted[i] || entry[i + 1] != wanted[i + 1]) return false;
            ++i;
        } else if (upper(entry[i]) != wanted[i]) {
            return false;
        }
    }
    return true;
}

struct Search {
    const std::uint8_t* name;
    Entry* entry;
    bool found;
};

bool match(void* context, const Entry& e) {
    Search& s = *static_cast<Search*>(context);
    if ((e.attr & attr::volume) && !(e.attr & attr::directory)) return true;
    if (!same_name(e.name, s.name)) return true;
    *s.entry = e;
    s.found = true;
    return false;
}

// The entries of bytes [pos, pos + count) of a directory; false once visit stopped or the
// end mark came.
bool visit_region(const Volume& v, std::uint64_t pos, std::uint64_t count, bool (*visit)(void*, const Entry&),
                  void* context, Problem* p) {
    std::uint8_t chunk[512];
    while (count > 0) {
        const std::size_t n = count < sizeof chunk ? static_cast<std::size_t>(count) : sizeof chunk;
        if (const int error = v.reader.read(v.reader.context, pos, chunk, n)) {
            *p = read_fault(error);
            return false;
        }
        for (std::size_t at = 0; at + 32 <= n; at += 32) {
            const std::uint8_t* d = chunk + at;
            // A first byte of 0 marks the end of the directory: what follows is unused, so
            // each_entry must not go on to the next cluster.
            if (d[0] == 0) return false;
            if (d[0] == 0xE5 || d[11] == attr::long_name) continue;
            Entry e;
            for (int i = 0; i < 11; ++i) e.name[i] = d[i];
            e.attr = d[11];
            e.first = word(d + 26) | (v.type == 32 ? word(d + 20) << 16 : 0);
            e.size = dword(d + 28);
            e.time = static_cast<std::uint16_t>(word(d + 22));
            e.date = static_cast<std::uint16_t>(word(d + 24));
            e.at = pos + at;
            if (!visit(context, e)) return false;
        }
        pos += n;
        count -= n;
    }
    return true;
}

}  // namespace

// Checks the fields without computing the layout, which mount does afterwards. A 16-bit FAT size
// of 0 selects the FAT32 form, which needs the 32-bit size and no fixed root entries; otherwise
// root entries are required.
bool looks_like_boot_sector(const std::uint8_t* s) {
    const std::uint32_t sector = word(s + 11), fat16 = word(s + 22);
    if (s[0] != 0xEB && s[0] != 0xE9) return false;
    if (!power_of_two(sector) || sector < 128 || sector > 4096) return false;
    if (!power_of_two(s[13]) || word(s + 14) == 0 || s[16] == 0 || s[16] > 4) return false;
    if (s[21] != 0xF0 && s[21] < 0xF8) return false;
    if (word(s + 19) == 0 && dword(s + 32) == 0) return false;
    if (fat16 == 0) return dword(s + 36) != 0 && word(s + 17) == 0;
    return word(s + 17) != 0;
}

void forget_cached() {
    for (Page& page : cache) page.number = 0;
}

// Fills *v as it goes, so after a fault the volume may be partly set and must not be used. The
// first 512 bytes hold every field needed, whatever the sector size.
Problem mount(Reader reader, std::uint64_t room, Volume* v) {
    std::uint8_t s[512];
    if (room < sizeof s) return fault(Fault::no_boot_sector);
    if (const int error = reader.read(reader.context, 0, s, sizeof s)) return read_fault(error);
    if (!looks_like_boot_sector(s)) return fault(Fault::no_boot_sector);
    forget_cached();
    *v = Volume{};
    v->reader = reader;
    v->sector_size = word(s + 11);
    v->cluster_size = v->sector_size * s[13];
    const std::uint32_t reserved = word(s + 14), copies = s[16];
    const std::uint64_t total = word(s + 19) ? word(s + 19) : dword(s + 32);
    const std::uint64_t fat_sectors = word(s + 22) ? word(s + 22) : dword(s + 36);
    v->root_entries = word(s + 17);
    const std::uint64_t root_sectors = (v->root_entries * 32ull + v->sector_size - 1) / v->sector_size;
    const std::uint64_t meta = reserved + copies * fat_sectors + root_sectors;
    if (meta >= total) return fault(Fault::bad_boot_sector);
    // With 2880 sectors of 512 bytes, 1 reserved, two FATs of 9, 224 root entries (14 sectors) and
    // one sector per cluster, meta is 33 and 2847 clusters remain, which makes FAT12.
    const std::uint64_t clusters = (total - meta) / s[13];
    if (clusters == 0 || clusters > 0x0FFFFFF5) return fault(Fault::bad_boot_sector);
    v->clusters = static_cast<std::uint32_t>(clusters);
    if (word(s + 22) == 0) v->type = 32;
    else if (clusters < 4085) v->type = 12;
    else if (clusters < 65525) v->type = 16;
    else return fault(Fault::bad_boot_sector);
    // Entries 0 and 1 have no cluster, hence the + 2. FAT12 uses one and a half bytes per entry,
    // rounded up: 2847 clusters need 4274 bytes, and nine sectors of 512 hold 4608. This keeps the
    // reads of next inside a FAT copy.
    const std::uint64_t needed = v->type == 12 ? ((clusters + 2) * 3 + 1) / 2 : (clusters + 2) * (v->type / 8);
    v->fat_bytes = fat_sectors * v->sector_size;
    if (v->fat_bytes < needed) return fault(Fault::bad_boot_sector);
    v->fats = static_cast<std::uint8_t>(copies);
    if (v->type == 32) {
        const std::uint32_t flags = word(s + 40);
        // Without mirroring only the named copy is in use, and the others may differ.
        if (flags & 0x80) {
            if ((flags & 0x0F) >= copies) return fault(Fault::bad_boot_sector);
            v->first_fat = static_cast<std::uint8_t>(flags & 0x0F);
            v->fats = 1;
        }
        v->root_cluster = dword(s + 44);
        if (!in_range(*v, v->root_cluster)) return fault(Fault::bad_boot_sector);
    }
    v->size = total * v->sector_size;
    if (v->size > room) return fault(Fault::too_big, 0, v->size, room);
    v->fat_at = static_cast<std::uint64_t>(reserved) * v->sector_size;
    // Counts all copies on the disk, not v->fats, which is 1 when FAT32 mirroring is off.
    v->root_at = v->fat_at + copies * v->fat_bytes;
    v->data_at = v->root_at + root_sectors * v->sector_size;
    return {};
}

Problem check_chain(const Volume& v, std::uint32_t first, std::uint64_t bytes) {
    if (first == 0) return bytes == 0 ? Problem{} : fault(Fault::chain_short, 0, 0, bytes);
    if (!in_range(v, first)) return fault(Fault::chain_leaves, 0, first);
    std::uint64_t count = 0;
    for (std::uint32_t c = first; c != 0;) {
        // A chain holds each cluster once: a longer one has come round again.
        if (++count > v.clusters) return fault(Fault::chain_loops, first);
        const Problem p = next(v, c, &c);
        if (p.fault != Fault::none) return p;
    }
    const std::uint64_t held = count * v.cluster_size;
    if (held < bytes) return fault(Fault::chain_short, first, held, bytes);
    return {};
}

Cursor cursor(std::uint32_t first) { return Cursor{first, 0, first}; }

// Walks on from the cursor, so reading forward does not restart the chain; a position in an
// earlier cluster goes back to the first. With 2048-byte clusters, pos 5000 is index 2, offset
// 904, with run 1144.
Problem locate(const Volume& v, Cursor* at, std::uint32_t pos, std::uint64_t* volume_pos, std::uint32_t* run) {
    const std::uint32_t index = pos / v.cluster_size;
    if (at->first == 0) return fault(Fault::chain_short, 0, 0, pos + 1ull);
    if (index < at->index) *at = cursor(at->first);
    while (at->index < index) {
        std::uint32_t following = 0;
        const Problem p = next(v, at->cluster, &following);
        if (p.fault != Fault::none) return p;
        if (following == 0)
            return fault(Fault::chain_short, at->first, (at->index + 1ull) * v.cluster_size, pos + 1ull);
        at->cluster = following;
        ++at->index;
    }
    const std::uint32_t in = pos % v.cluster_size;
    *volume_pos = cluster_at(v, at->cluster) + in;
    *run = v.cluster_size - in;
    return {};
}

Problem each_entry(const Volume& v, std::uint32_t dir, bool (*visit)(void*, const Entry&), void* context) {
    Problem p;
    if (dir == root && v.type != 32) {
        visit_region(v, v.root_at, v.root_entries * 32ull, visit, context, &p);
        return p;
    }
    const std::uint32_t first = dir == root ? v.root_cluster : dir;
    // Proves that the chain ends before any visit, since the loop below has no count of its own to
    // stop a chain that runs in a circle.
    p = check_chain(v, first, 0);
    if (p.fault != Fault::none) return p;
    for (std::uint32_t c = first; c != 0;) {
        // False has three causes, and p tells them apart: a read error sets its fault, while a
        // visitor's stop or the end mark leaves it none.
        if (!visit_region(v, cluster_at(v, c), v.cluster_size, visit, context, &p)) return p;
        p = next(v, c, &c);
        if (p.fault != Fault::none) return p;
    }
    return p;
}

// When nothing matches, *found is false, *entry keeps its old value and the fault is still none,
// so callers check both.
Problem find(const Volume& v, std::uint32_t dir, const std::uint8_t name[11], Entry* entry, bool* found) {
    Search s{name, entry, false};
    const Problem p = each_entry(v, dir, match, &s);
    *found = s.found;
    return p;
}

Problem open_dir(const Volume& v, const char* path, std::uint32_t* dir) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(path);
    std::uint32_t here = root;
    for (;;) {
        while (*p == '/' || *p == '\\') ++p;
        if (*p == 0) break;
        char part[16];
        std::size_t n = 0;
        while (*p && *p != '/' && *p != '\\') {
            if (n + 1 >= sizeof part) return fault(Fault::no_directory);
            part[n++] = static_cast<char>(*p++);
        }
        part[n] = 0;
        if (n == 1 && part[0] == '.') continue;
        std::uint8_t name[11];
        const bool up = n == 2 && part[0] == '.' && part[1] == '.';
        if (up) {
            if (here == root) return fault(Fault::no_directory);
            // fat_name refuses names that begin with a dot, so the entry name of .. is built by
            // hand: two dots and nine spaces.
            for (int i = 0; i < 11; ++i) name[i] = i < 2 ? '.' : ' ';
        } else if (!fat_name(part, name)) {
            return fault(Fault::no_directory);
        }
        Entry e;
        bool found = false;
        const Problem problem = find(v, here, name, &e, &found);
        if (problem.fault != Fault::none) return problem;
        if (!found) return fault(Fault::no_directory);
        if (!(e.attr & attr::directory)) return fault(Fault::not_directory);
        // ".." of a directory in the root names cluster 0.
        if (e.first == 0 && !up) return fault(Fault::no_directory);
        // On FAT32 the root also has a cluster number of its own; turning it into root keeps the
        // test for .. above the root working.
        here = e.first == v.root_cluster && v.type == 32 ? root : e.first;
    }
    *dir = here;
    return {};
}

namespace {
struct Label {
    char* text;
    std::size_t cap;
};
bool take_label(void* context, const Entry& e) {
    if (!(e.attr & attr::volume) || (e.attr & attr::directory)) return true;
    Label& l = *static_cast<Label*>(context);
    std::size_t n = 11;
    while (n > 0 && e.name[n - 1] == ' ') --n;
    if (n >= l.cap) n = l.cap - 1;
    for (std::size_t i = 0; i < n; ++i) l.text[i] = static_cast<char>(e.name[i]);
    l.text[n] = 0;
    return false;
}
}  // namespace

Problem label(const Volume& v, char* text, std::size_t cap) {
    if (cap == 0) return {};
    text[0] = 0;
    Label l{text, cap};
    return each_entry(v, root, take_label, &l);
}

// zq.exe becomes ZQ, six spaces and EXE. A second dot, an empty base or a part that is too long
// gives false, and out may then be partly filled.
bool fat_name(const char* name, std::uint8_t out[11]) {
    for (int i = 0; i < 11; ++i) out[i] = ' ';
    const auto* p = reinterpret_cast<const std::uint8_t*>(name);
    std::size_t base = 0, ext = 0;
    if (!name_part(p, '.', out, 8, &base) || base == 0) return false;
    if (*p == '.') {
        ++p;
        if (!name_part(p, '.', out + 8, 3, &ext) || *p != 0) return false;
    }
    if (out[0] == 0xE5) out[0] = 0x05;  // a deleted entry's mark stands for E5 as 05
    return true;
}

// Each part ends at its first space, so ZQ, six spaces and EXE gives ZQ.EXE, and an empty
// extension leaves out the dot. The longest result is 12 characters and the closing 0.
void shown_name(const std::uint8_t name[11], char out[13]) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < 8 && name[i] != ' '; ++i) out[n++] = static_cast<char>(name[i]);
    if (n > 0 && name[0] == 0x05) out[0] = static_cast<char>(0xE5);
    if (name[8] != ' ') {
        out[n++] = '.';
        for (std::size_t i = 8; i < 11 && name[i] != ' '; ++i) out[n++] = static_cast<char>(name[i]);
    }
    out[n] = 0;
}

// Seconds are halved to fit five bits, so odd ones lose one. 4 March 1995, 12:34:56 gives time
// 0x645C and date 0x1E64. Fields other than the year must already be in range, or they spill into
// their neighbours.
Stamp stamp(int year, int month, int day, int hour, int minute, int second) {
    if (year < 1980) return Stamp{0, (1 << 5) | 1};
    if (year > 2107) year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 59;
    return Stamp{static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2),
                 static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day)};
}

}  // namespace plat::fat
