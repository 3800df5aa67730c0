// The image layouts and the FAT module over arbitrary image files: whatever the bytes, every
// call ends with a fault or a result that lies inside the image, and reads stay inside it.
// The checks abort, which libFuzzer reports as a finding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/disk/fat.hpp"
#include "platform/disk/layout.hpp"

namespace {

using namespace plat;

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
};

int read_bytes(void* context, std::uint64_t pos, std::uint8_t* to, std::size_t count, std::size_t* got) {
    const Bytes& b = *static_cast<Bytes*>(context);
    const std::size_t n = pos >= b.size ? 0 : count < b.size - pos ? count : b.size - pos;
    if (n) std::memcpy(to, b.data + pos, n);
    *got = n;
    return 0;
}

void check(bool ok) {
    if (!ok) std::abort();
}

struct Walk {
    const fat::Volume* v;
    int entries;
};

// Each file's chain, and where its first and last bytes lie when the chain holds them.
bool visit(void* context, const fat::Entry& e) {
    Walk& w = *static_cast<Walk*>(context);
    const fat::Volume& v = *w.v;
    if (++w.entries > 64) return false;
    char shown[13];
    fat::shown_name(e.name, shown);
    std::uint8_t name[11];
    fat::fat_name(shown, name);
    if (e.attr & (fat::attr::directory | fat::attr::volume)) return true;
    if (fat::check_chain(v, e.first, e.size).fault != fat::Fault::none || e.size == 0) return true;
    fat::Cursor at = fat::cursor(e.first);
    for (std::uint32_t pos : {e.size - 1, 0u}) {
        std::uint64_t vp = 0;
        std::uint32_t run = 0;
        check(fat::locate(v, &at, pos, &vp, &run).fault == fat::Fault::none);
        check(vp >= v.data_at && vp + run <= v.data_at + std::uint64_t(v.clusters) * v.cluster_size);
        check(run >= 1 && run <= v.cluster_size);
    }
    return true;
}

disk::Disk d;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes{data, size};
    const disk::Source s{read_bytes, &bytes, size};
    if (disk::identify(s, &d).fault != disk::Fault::none) return 0;
    check(d.count <= disk::max_partitions);
    for (std::size_t i = 0; i < d.count; ++i) {
        const disk::Partition& p = d.partitions[i];
        if (p.fat == 0) continue;
        check(p.at + p.size <= d.size);
        const disk::Place place{&s, &d, p.at, p.size};
        fat::Volume v;
        if (fat::mount(disk::reader(&place), p.size, &v).fault != fat::Fault::none) continue;
        check(v.size <= p.size && v.data_at < v.size);
        Walk w{&v, 0};
        fat::each_entry(v, fat::root, visit, &w);
        std::uint32_t dir = 0;
        fat::open_dir(v, "/ZQ/./..", &dir);
        char label[12];
        fat::label(v, label, sizeof label);
    }
    return 0;
}
