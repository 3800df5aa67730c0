/*
 * Works out how an image file stores a disk and where the disk's partitions lie, and turns disk
 * positions into file positions for later reads. identify resets the Disk, lets the header
 * recognisers fill in its container, size and geometry, and then looks for a FAT volume over the
 * whole disk or a partition table. The partition search reads through read_disk and file_pos,
 * which take container, data_at, size and the D88 sector table from the same Disk, so those fields
 * must be set before the first disk read. FAT probes come back to read_disk through a Place.
 */
#include "platform/disk/layout.hpp"

#include <cerrno>

namespace plat::disk {
namespace {

std::uint32_t word(const std::uint8_t* p) { return p[0] | p[1] << 8; }
std::uint32_t dword(const std::uint8_t* p) { return word(p) | word(p + 2) << 16; }
bool sector_size_ok(std::uint32_t n) { return n >= 128 && n <= 4096 && (n & (n - 1)) == 0; }

Problem fault(Fault f, std::uint64_t a = 0, std::uint64_t b = 0) { return Problem{f, 0, a, b}; }

// Exactly count bytes of the file; a short read is EIO.
int read_exact(const Source& s, std::uint64_t pos, std::uint8_t* bytes, std::size_t count) {
    std::size_t got = 0;
    if (const int error = s.read(s.context, pos, bytes, count, &got)) return error;
    return got == count ? 0 : EIO;
}

int read_place(void* context, std::uint64_t pos, std::uint8_t* bytes, std::size_t count) {
    const Place& p = *static_cast<const Place*>(context);
    // The subtraction comes after the test of pos, so it cannot wrap, and no sum of pos and count
    // is formed that could overflow.
    if (pos > p.size || count > p.size - pos) return EIO;
    return read_disk(*p.source, *p.disk, p.at + pos, bytes, count);
}

// The FAT type of a boot sector at a place of the disk, 0 when there is none.
std::uint8_t fat_at(const Source& s, const Disk& d, std::uint64_t at, std::uint64_t size) {
    // The volume reads through this local Place, so neither may outlive the call. A mount that
    // fails, be it from a read error, counts as no FAT.
    const Place place{&s, &d, at, size};
    fat::Volume v;
    const fat::Problem p = fat::mount(reader(&place), ~0ull, &v);
    return p.fault == fat::Fault::none ? v.type : 0;
}

void whole_disk(Disk* d, std::uint8_t type) {
    d->table = Table::none;
    d->count = 1;
    d->partitions[0] = Partition{0, d->size, d->size, 0, type, false, false, {}};
}

// The eight words of an FDI or HDI header: reserved, type, header size, data size, sector
// size, sectors, heads, cylinders.
bool eight_words(const Source& s, const std::uint8_t* h, Disk* d, Problem* p) {
    const std::uint32_t header = dword(h + 8), data = dword(h + 12), sector = dword(h + 16);
    const std::uint32_t sectors = dword(h + 20), heads = dword(h + 24), cylinders = dword(h + 28);
    if (dword(h) != 0 || header < 32 || header > s.size || !sector_size_ok(sector)) return false;
    if (sectors == 0 || sectors > 255 || heads == 0 || heads > 255 || cylinders == 0 || cylinders > 65535)
        return false;
    // No signature is tested, so the words must agree with each other. The product is widened to
    // 64 bits, so a wrapped one cannot match: 1024 * 8 * 2 * 77 gives 1261568, which must stand in
    // the data size word.
    if (static_cast<std::uint64_t>(sector) * sectors * heads * cylinders != data) return false;
    d->container = heads <= 2 && cylinders <= 86 ? Container::fdi : Container::hdi;
    d->data_at = header;
    d->size = data;
    d->sector_size = sector, d->sectors = sectors, d->heads = heads, d->cylinders = cylinders;
    const std::uint64_t end = header + static_cast<std::uint64_t>(data);
    // A file that is too short is still recognised: the result stays true, and the problem tells
    // identify to stop instead of trying other formats.
    if (end > s.size) *p = fault(Fault::cut, end, s.size);
    return true;
}

// The NHD header: signature, comment, header size, cylinders, heads, sectors, sector size.
bool nhd(const Source& s, const std::uint8_t* h, Disk* d, Problem* p) {
    static const char signature[] = "T98HDDIMAGE.R0";
    for (std::size_t i = 0; i < sizeof signature; ++i)
        if (h[i] != static_cast<std::uint8_t>(signature[i])) return false;
    const std::uint32_t header = dword(h + 0x110), cylinders = dword(h + 0x114);
    const std::uint32_t heads = word(h + 0x118), sectors = word(h + 0x11A), sector = word(h + 0x11C);
    if (header < 0x11E || header > s.size || !sector_size_ok(sector) || cylinders == 0 || cylinders > 65535 ||
        heads == 0 || heads > 255 || sectors == 0 || sectors > 255)
        return false;
    d->container = Container::nhd;
    d->data_at = header;
    d->size = static_cast<std::uint64_t>(cylinders) * heads * sectors * sector;
    d->sector_size = sector, d->sectors = sectors, d->heads = heads, d->cylinders = cylinders;
    if (header + d->size > s.size) *p = fault(Fault::cut, header + d->size, s.size);
    return true;
}

// A D88 header: a name, the write-protect and media bytes, the disk's size and the table
// of track offsets, each track's sectors with a header of 16 bytes in front of their data.
constexpr std::uint32_t d88_header = 0x2B0, d88_tracks = 164;

bool looks_like_d88(const Source& s, const std::uint8_t* h) {
    const std::uint8_t media = h[0x1B];  // 2D, 2DD, 2HD, 1D, 1DD
    if ((h[0x1A] != 0 && h[0x1A] != 0x10) || (media & 0x0F) != 0 || media > 0x40) return false;
    const std::uint32_t size = dword(h + 0x1C);
    std::uint32_t first = 0;
    for (std::uint32_t t = 0; t < d88_tracks; ++t) {
        const std::uint32_t at = dword(h + 0x20 + 4 * t);
        if (at != 0 && (first == 0 || at < first)) first = at;
    }
    // The table ends where the first track begins: 160 or 164 offsets.
    return first >= 0x20 + 160 * 4 && first <= d88_header && size >= first && s.size >= first;
}

// Walks the sectors of one track from its offset in the file, sorting them by number as they come,
// and puts their data positions into sector_at. The first sector of the disk sets sector_size and
// the first track sets sectors; everything after must agree, since file_pos finds a sector by
// plain division.
Problem d88_track(const Source& s, Disk* d, std::uint32_t disk_size, std::uint32_t at, std::uint32_t track) {
    std::uint8_t number[64];
    std::uint32_t data[64];
    std::uint32_t count = 0;
    for (std::uint32_t k = 0;; ++k) {
        std::uint8_t h[16];
        if (at + 16ull > disk_size) return fault(Fault::d88_outside, at + 16ull, disk_size);
        if (const int error = read_exact(s, at, h, sizeof h)) return Problem{Fault::read_failed, error, 0, 0};
        if (k == 0) count = word(h + 4);
        // Tested before number and data are filled, so k stays below their 64 places. A count of 0
        // would not meet the end test at the bottom of the loop.
        if (count == 0 || count > 64) return fault(Fault::d88_too_many, count);
        const std::uint32_t size = word(h + 14);
        if (d->sector_size == 0) d->sector_size = size;
        if (size != d->sector_size || !sector_size_ok(size)) return fault(Fault::d88_sizes, d->sector_size, size);
        if (at + 16ull + size > disk_size) return fault(Fault::d88_outside, at + 16ull + size, disk_size);
        // In number order: the disk's order within a track.
        std::uint32_t i = k;
        // Insertion sort: after numbers 1 and 5, a sector 2 moves the 5 up one place and lands
        // between them. Equal numbers stop the shift, so a duplicate stands right below i.
        for (; i > 0 && number[i - 1] > h[2]; --i) number[i] = number[i - 1], data[i] = data[i - 1];
        if (i > 0 && number[i - 1] == h[2]) return fault(Fault::d88_order, h[2]);
        number[i] = h[2];
        data[i] = at + 16;
        at += 16 + size;
        if (k + 1 == count) break;
    }
    if (d->sectors == 0) d->sectors = count;
    if (count != d->sectors) return fault(Fault::d88_tracks, d->sectors, count);
    if ((track + 1ull) * count > max_sectors) return fault(Fault::d88_too_many, (track + 1ull) * count);
    // Tracks come without gaps and with equal counts, so the table stays dense: with 8 sectors a
    // track, index 3 of track 2 goes to place 2 * 8 + 3 = 19.
    for (std::uint32_t i = 0; i < count; ++i) d->sector_at[track * count + i] = data[i];
    return {};
}

Problem d88(const Source& s, const std::uint8_t* h, Disk* d) {
    d->container = Container::d88;
    d->write_protected = h[0x1A] == 0x10;
    const std::uint32_t disk_size = dword(h + 0x1C);
    if (disk_size > s.size) return fault(Fault::cut, disk_size, s.size);
    // A table of 160 offsets ends where the first track begins.
    std::uint32_t first = d88_header;
    for (std::uint32_t t = 0; t < d88_tracks; ++t) {
        const std::uint32_t at = dword(h + 0x20 + 4 * t);
        if (at != 0 && at < first) first = at;
    }
    // The subtraction relies on looks_like_d88, which has refused a first offset below 0x2A0. With
    // first at 0x2B0 this is (688 - 32) / 4 = 164.
    const std::uint32_t entries = (first - 0x20) / 4 < d88_tracks ? (first - 0x20) / 4 : d88_tracks;
    std::uint32_t tracks = 0;
    for (std::uint32_t t = 0; t < entries; ++t) {
        const std::uint32_t at = dword(h + 0x20 + 4 * t);
        if (at == 0) continue;
        // Empty entries at the end are accepted, but one in the middle would shift the later
        // tracks: with tracks 0 and 1 read and 2 empty, track 3 finds tracks at 2 and is refused.
        if (t != tracks) return fault(Fault::d88_gap, tracks);
        const Problem p = d88_track(s, d, disk_size, at, t);
        if (p.fault != Fault::none) return p;
        tracks = t + 1;
    }
    if (tracks == 0) return fault(Fault::no_file_system);
    d->heads = 2;
    // Rounded up for an odd number: 159 tracks make 80 cylinders. The size below counts the tracks
    // themselves, so positions stay within the filled part of sector_at.
    d->cylinders = (tracks + 1) / 2;
    d->size = static_cast<std::uint64_t>(tracks) * d->sectors * d->sector_size;
    return {};
}

// PC-98 partition table: 16 entries of 32 bytes at byte 512 of the disk.
struct Pc98Entry {
    std::uint8_t boot, system;
    std::uint32_t sector, head, cylinder;         // start
    std::uint32_t end_sector, end_head, end_cylinder;
    const std::uint8_t* name;
};

Pc98Entry pc98_entry(const std::uint8_t* e) {
    return Pc98Entry{e[0], e[1], e[8], e[9], word(e + 10), e[12], e[13], word(e + 14), e + 16};
}

bool used(const Pc98Entry& e) { return e.boot != 0 || e.system != 0; }

struct Geometry {
    std::uint32_t sector_size, sectors, heads;
};

std::uint64_t start_of(const Pc98Entry& e, const Geometry& g) {
    // Cylinder 1, head 0, sector 0 under 8 heads of 17 sectors of 512 bytes gives 8 * 17 * 512 =
    // 69632. Widening the cylinder first keeps the whole product in 64 bits.
    return ((static_cast<std::uint64_t>(e.cylinder) * g.heads + e.head) * g.sectors + e.sector) * g.sector_size;
}
// Partitions take whole cylinders: the end is the end of the end cylinder.
std::uint64_t end_of(const Pc98Entry& e, const Geometry& g) {
    return (e.end_cylinder + 1ull) * g.heads * g.sectors * g.sector_size;
}

bool fits(const Pc98Entry& e, const Geometry& g, std::uint64_t disk_size) {
    return e.sector < g.sectors && e.head < g.heads && e.end_sector < g.sectors && e.end_head < g.heads &&
           start_of(e, g) < disk_size && end_of(e, g) > start_of(e, g);
}

bool boot_sector_at(const Source& s, const Disk& d, std::uint64_t at) {
    std::uint8_t b[512];
    if (at + sizeof b > d.size || read_disk(s, d, at, b, sizeof b) != 0) return false;
    return fat::looks_like_boot_sector(b);
}

// How many used entries lead to a boot sector under a geometry; -1 when one does not fit it.
int score(const Source& s, const Disk& d, const Pc98Entry* entries, const Geometry& g) {
    int n = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        if (!used(entries[i])) continue;
        // One entry outside the geometry rules it out, whatever the others scored; 0 means that
        // the used entries fit but none leads to a boot sector.
        if (!fits(entries[i], g, d.size)) return -1;
        n += boot_sector_at(s, d, start_of(entries[i], g));
    }
    return n;
}

// A raw disk says nothing of its geometry: the first boot sector after the table, where the
// first partition starts, tells which geometries are possible, and the one under which the
// most entries lead to boot sectors is taken.
bool find_geometry(const Source& s, const Disk& d, const Pc98Entry* entries, Geometry* best) {
    const Pc98Entry* first = nullptr;
    for (std::size_t i = 0; i < 16; ++i) {
        const Pc98Entry& e = entries[i];
        if (!used(e)) continue;
        const auto place = [](const Pc98Entry& x) {
            return (std::uint64_t(x.cylinder) << 16) | x.head << 8 | x.sector;
        };
        if (!first || place(e) < place(*first)) first = &e;
    }
    if (!first) return false;
    constexpr std::uint64_t scan_end = 256ull << 20;
    constexpr std::uint32_t sizes[] = {512, 256, 1024, 2048};
    int best_score = 0, tries = 0;
    // The 512 bytes beyond 64 KB overlap the next chunk, so a boot sector that starts near the end
    // of one is still whole. Static storage means that two calls must not run at once.
    static std::uint8_t chunk[(64 << 10) + 512];
    for (std::uint64_t base = 1024; base < d.size && base < scan_end && tries < 64; base += 64 << 10) {
        const std::uint64_t left = d.size - base;
        const std::size_t n = left < sizeof chunk ? static_cast<std::size_t>(left) : sizeof chunk;
        if (read_disk(s, d, base, chunk, n) != 0) return false;
        // Steps of 256 bytes, the smallest sector size tried. Starts from 64 KB on are left to the
        // next chunk.
        for (std::size_t at = 0; at + 512 <= n && at < (64u << 10); at += 256) {
            if (!fat::looks_like_boot_sector(chunk + at)) continue;
            ++tries;
            const std::uint64_t x = base + at;
            for (std::uint32_t size : sizes) {
                if (x % size) continue;
                const std::uint64_t lba = x / size;
                for (std::uint32_t sectors = 1; sectors <= 255; ++sectors) {
                    // Solves lba = (cylinder * heads + head) * sectors + sector for heads, one
                    // trial sector count at a time. The tests also keep the differences below from
                    // going negative.
                    if (first->sector >= sectors || lba < first->sector || (lba - first->sector) % sectors) continue;
                    const std::uint64_t track = (lba - first->sector) / sectors;  // cylinder * heads + head
                    // A first partition in cylinder 0 says nothing of the number of heads and
                    // would make the divisor zero.
                    if (track < first->head || first->cylinder == 0) continue;
                    if ((track - first->head) % first->cylinder) continue;
                    // With a boot sector at 69632 and an entry at cylinder 1, head 0, sector 0,
                    // lba is 136 for 512-byte sectors: 17 sectors give track 8 and so 8 heads.
                    const std::uint64_t heads = (track - first->head) / first->cylinder;
                    if (heads == 0 || heads > 255) continue;
                    const Geometry g{size, sectors, static_cast<std::uint32_t>(heads)};
                    const int sc = score(s, d, entries, g);
                    // Ties keep the first geometry tried. For a first entry at head 0 and sector 0
                    // the cylinder's size is the same either way: 1 sector by 136 heads or 17 by
                    // 8.
                    if (sc > best_score) best_score = sc, *best = g;
                }
            }
            if (best_score > 0) return true;
        }
    }
    return false;
}

bool pc98_table(const Source& s, Disk* d) {
    std::uint8_t table[512];
    if (d->size < 1024 || read_disk(s, *d, 512, table, sizeof table) != 0) return false;
    Pc98Entry entries[16];
    bool any = false;
    for (std::size_t i = 0; i < 16; ++i) {
        entries[i] = pc98_entry(table + 32 * i);
        any = any || used(entries[i]);
    }
    if (!any) return false;
    Geometry g{d->sector_size, d->sectors, d->heads};
    if (d->container == Container::raw) {
        if (!find_geometry(s, *d, entries, &g)) return false;
    } else if (score(s, *d, entries, g) < 0) {
        return false;
    }
    // Nothing in the Disk is changed before this point, so after a false result mbr_table starts
    // from the same state.
    d->sector_size = g.sector_size, d->sectors = g.sectors, d->heads = g.heads;
    const std::uint64_t cylinder = static_cast<std::uint64_t>(g.sector_size) * g.sectors * g.heads;
    d->cylinders = static_cast<std::uint32_t>(d->size / cylinder);
    d->table = Table::pc98;
    d->count = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        const Pc98Entry& e = entries[i];
        if (!used(e)) continue;
        Partition& p = d->partitions[d->count++];
        p = Partition{};
        p.at = start_of(e, g);
        p.table_size = end_of(e, g) - p.at;
        // fits has made sure that p.at lies inside the disk, so the subtraction cannot wrap.
        p.size = p.at + p.table_size > d->size ? d->size - p.at : p.table_size;
        p.system = e.system;
        p.active = (e.system & 0x80) != 0;
        std::size_t n = 16;
        while (n > 0 && (e.name[n - 1] == ' ' || e.name[n - 1] == 0)) --n;
        // Zeros inside the name become blanks, so the text does not end early; Partition{} has
        // cleared the byte after the last.
        for (std::size_t k = 0; k < n; ++k) p.name[k] = static_cast<char>(e.name[k] ? e.name[k] : ' ');
        p.fat = fat_at(s, *d, p.at, p.size);
    }
    return true;
}

// PC/AT: four entries at byte 446 of the first sector, logical drives in a chain of
// extended boot records.
bool extended(std::uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

void add_mbr(const Source& s, Disk* d, const std::uint8_t* e, std::uint64_t base, bool logical) {
    if (d->count == max_partitions) return;
    // base is 0 for the four main entries and the record's own sector for a logical drive. The
    // unit is 512 bytes, whatever sector_size says.
    const std::uint64_t at = (base + dword(e + 8)) * 512, size = dword(e + 12) * 512ull;
    Partition& p = d->partitions[d->count++];
    p = Partition{};
    p.at = at;
    p.table_size = size;
    p.size = at >= d->size ? 0 : at + size > d->size ? d->size - at : size;
    p.system = e[4];
    p.active = e[0] == 0x80;
    p.logical = logical;
    p.fat = fat_at(s, *d, p.at, p.size);
}

bool mbr_table(const Source& s, Disk* d) {
    std::uint8_t b[512];
    if (d->size < 1024 || read_disk(s, *d, 0, b, sizeof b) != 0 || b[510] != 0x55 || b[511] != 0xAA) return false;
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* e = b + 446 + 16 * i;
        if (e[0] != 0 && e[0] != 0x80) return false;
        if (e[4] != 0 && (dword(e + 8) == 0 || dword(e + 12) == 0)) return false;
        any = any || e[4] != 0;
    }
    if (!any) return false;
    d->table = Table::mbr;
    d->count = 0;
    std::uint8_t entries[64];
    for (int i = 0; i < 64; ++i) entries[i] = b[446 + i];
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t* e = entries + 16 * i;
        if (e[4] == 0) continue;
        if (!extended(e[4])) {
            add_mbr(s, d, e, 0, false);
            continue;
        }
        // Each record names a logical drive and the next record, further on in the extended
        // partition; a record that points back ends the chain.
        const std::uint64_t first = dword(e + 8), end = first + dword(e + 12);
        for (std::uint64_t record = first; record < end && d->count < max_partitions;) {
            std::uint8_t r[512];
            if (record * 512 + 512 > d->size || read_disk(s, *d, record * 512, r, 512) != 0) break;
            if (r[510] != 0x55 || r[511] != 0xAA) break;
            if (r[446 + 4] != 0) add_mbr(s, d, r + 446, record, true);
            const std::uint8_t* link = r + 446 + 16;
            const std::uint64_t following = first + dword(link + 8);
            if (!extended(link[4]) || following <= record) break;
            record = following;
        }
    }
    return true;
}

}  // namespace

// pos must be below the disk's size, as nothing is checked here: in a D88 a larger one would index
// sector_at past its filled part.
std::uint64_t file_pos(const Disk& d, std::uint64_t pos, std::uint64_t* run) {
    if (d.container != Container::d88) {
        *run = d.size - pos;
        return d.data_at + pos;
    }
    // With sectors of 1024 bytes, position 2500 is byte 452 of sector 2, and the run is the 572
    // bytes left in it.
    const std::uint64_t in = pos % d.sector_size;
    *run = d.sector_size - in;
    return d.sector_at[pos / d.sector_size] + in;
}

int read_disk(const Source& s, const Disk& d, std::uint64_t pos, std::uint8_t* bytes, std::size_t count) {
    if (pos > d.size || count > d.size - pos) return EIO;
    while (count > 0) {
        std::uint64_t run = 0;
        const std::uint64_t at = file_pos(d, pos, &run);
        const std::size_t n = run < count ? static_cast<std::size_t>(run) : count;
        if (const int error = read_exact(s, at, bytes, n)) return error;
        pos += n;
        bytes += n;
        count -= n;
    }
    return 0;
}

// The reader holds a pointer, so the Place must live as long as whatever reads through it. The
// cast fits the Reader's void pointer; read_place takes it back as const.
fat::Reader reader(const Place* place) { return fat::Reader{read_place, const_cast<Place*>(place)}; }

Problem identify(const Source& s, Disk* d) {
    d->container = Container::raw;
    d->table = Table::none;
    d->data_at = 0;
    d->size = s.size;
    // d88_track takes zero in sector_size and sectors as not yet known, so they have to be cleared
    // when a Disk is used again.
    d->sector_size = d->sectors = d->heads = d->cylinders = 0;
    d->write_protected = false;
    d->count = 0;
    std::uint8_t h[d88_header];
    if (s.size < 512) return fault(Fault::unknown);
    const std::size_t head = s.size < sizeof h ? static_cast<std::size_t>(s.size) : sizeof h;
    if (const int error = read_exact(s, 0, h, head)) return Problem{Fault::read_failed, error, 0, 0};
    // The recognisers read fixed offsets up to 0x2B0, so a short file is filled up with zeros
    // rather than leaving them undefined.
    for (std::size_t i = head; i < sizeof h; ++i) h[i] = 0;

    Problem p;
    // The recognisers write to d only once their tests have passed, so a refusal leaves the raw
    // settings in force for the next one.
    if (nhd(s, h, d, &p) || eight_words(s, h, d, &p)) {
        if (p.fault != Fault::none) return p;
    } else if (looks_like_d88(s, h)) {
        p = d88(s, h, d);
        if (p.fault != Fault::none) return p;
        const std::uint8_t type = fat_at(s, *d, 0, d->size);
        if (type == 0) return fault(Fault::no_file_system);
        whole_disk(d, type);
        return {};
    }
    if (const std::uint8_t type = boot_sector_at(s, *d, 0) ? fat_at(s, *d, 0, d->size) : 0) {
        whole_disk(d, type);
        return {};
    }
    if (pc98_table(s, d) || mbr_table(s, d)) return {};
    return fault(d->container == Container::raw ? Fault::unknown : Fault::no_file_system);
}

}  // namespace plat::disk
