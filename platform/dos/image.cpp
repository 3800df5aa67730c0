// The executable image in one DOS memory block outside the program's segment. Byte pos of
// the block is at segment base + pos / 16, offset pos % 16, so a window of up to 32 KiB
// from any position stays inside one segment. Far accesses go through FS or, for the
// string instructions, through ES saved and restored within the same statement.
#include "platform/image.hpp"

#include "platform/dos/dos.hpp"

namespace plat {
namespace {

constexpr std::uint32_t window = 0x8000;

std::uint16_t base = 0;  // 0: no block

struct Far {
    std::uint16_t seg;
    std::uint32_t off;
};

Far far_at(std::uint32_t pos) {
    return Far{static_cast<std::uint16_t>(base + (pos >> 4)), pos & 15};
}

std::uint32_t window_at(std::uint32_t from, std::uint32_t end) {
    return end - from < window ? end - from : window;
}

// fn 3Fh (read) or 40h (write) of count bytes at the far address; DS is switched for the
// call only. Returns the carry; *moved is the count or the error number.
bool far_transfer(std::uint8_t fn, File file, Far at, std::uint16_t count, std::uint16_t* moved) {
    std::uint16_t ax = static_cast<std::uint16_t>(fn << 8);
    bool carry;
    asm volatile("pushw %%ds\n\tmovw %w[seg], %%ds\n\tcalll dos_int21\n\tpopw %%ds"
                 : "+a"(ax), "=@ccc"(carry)
                 : "b"(static_cast<std::uint16_t>(file)), "c"(count),
                   "d"(static_cast<std::uint16_t>(at.off)), [seg] "r"(at.seg)
                 : "memory");
    *moved = ax;
    return carry;
}

void free_block() {
    asm volatile("pushw %%es\n\tmovw %w[seg], %%es\n\tint $0x21\n\tpopw %%es"
                 :
                 : "a"(0x4900), [seg] "r"(base)
                 : "memory", "cc");
    base = 0;
}

}  // namespace

bool image_alloc(std::uint32_t size) {
    if (base != 0) free_block();
    std::uint32_t paragraphs = (size >> 4) + ((size & 15) != 0);
    if (paragraphs == 0) paragraphs = 1;
    if (paragraphs > 0xFFFF) return false;
    dos::Regs r{0x4800, static_cast<std::uint16_t>(paragraphs), 0, 0};
    if (dos::call(r)) return false;
    base = r.ax;
    return true;
}

void image_release() {
    if (base != 0) free_block();
}

int image_read(File file, std::uint32_t size, std::uint32_t* got) {
    std::uint32_t done = 0;
    while (done < size) {
        std::uint16_t moved;
        const auto want = static_cast<std::uint16_t>(window_at(done, size));
        if (far_transfer(0x3F, file, far_at(done), want, &moved)) return moved;
        if (moved == 0) break;
        done += moved;
    }
    *got = done;
    return 0;
}

// A write that moves fewer bytes than asked is DOS's way of saying that the disk is full.
// A count of 0 is never passed: DOS would truncate the file there.
int image_store(File file, std::uint32_t pos, std::uint32_t count) {
    const int error = dos::seek(file, pos);
    if (error != 0) return error;
    const std::uint32_t end = pos + count;
    while (pos < end) {
        std::uint16_t moved;
        const auto want = static_cast<std::uint16_t>(window_at(pos, end));
        if (far_transfer(0x40, file, far_at(pos), want, &moved)) return moved;
        if (moved < want) return dos::disk_full;
        pos += moved;
    }
    return 0;
}

std::uint8_t image_byte(std::uint32_t pos) {
    const Far at = far_at(pos);
    std::uint8_t v;
    asm volatile("movw %w[seg], %%fs\n\tmovb %%fs:(%[off]), %[v]"
                 : [v] "=q"(v)
                 : [seg] "r"(at.seg), [off] "r"(at.off)
                 : "memory");
    return v;
}

bool image_equal(std::uint32_t pos, const std::uint8_t* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (image_byte(pos + i) != bytes[i]) return false;
    return true;
}

void image_copy_in(std::uint32_t pos, const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const Far at = far_at(pos);
        std::uint32_t n = count < window ? count : window;
        pos += n;
        count -= n;
        std::uint32_t di = at.off;
        asm volatile("pushw %%es\n\tmovw %w[seg], %%es\n\trep movsb\n\tpopw %%es"
                     : "+D"(di), "+S"(bytes), "+c"(n)
                     : [seg] "r"(at.seg)
                     : "memory");
    }
}

void image_copy_out(std::uint32_t pos, std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const Far at = far_at(pos);
        std::uint32_t n = count < window ? count : window;
        pos += n;
        count -= n;
        std::uint32_t si = at.off;
        asm volatile("pushw %%ds\n\tmovw %w[seg], %%ds\n\trep movsb\n\tpopw %%ds"
                     : "+D"(bytes), "+S"(si), "+c"(n)
                     : [seg] "r"(at.seg)
                     : "memory");
    }
}

namespace {

// The first offset p in [from, to) of the segment where the bytes at p and p + 1 are pair[0]
// and pair[1], or to. REPNE SCASB finds each next pair[0]; only there is the byte behind it
// looked at. The byte behind to - 1 is read too: the caller keeps it inside the segment.
std::uint16_t find_in_window(std::uint16_t seg, std::uint16_t from, std::uint16_t to,
                             const std::uint8_t* pair) {
    std::uint16_t di = from, cx = static_cast<std::uint16_t>(to - from);
    asm volatile("pushw %%es\n\tmovw %w[seg], %%es\n"
                 "1:\tjcxz 2f\n\trepne scasb\n\tjne 2f\n\t"
                 "cmpb %%ah, %%es:(%%di)\n\tjne 1b\n\tdecw %%di\n"
                 "2:\tpopw %%es"
                 : "+D"(di), "+c"(cx)
                 : "a"(static_cast<std::uint16_t>(pair[0] | pair[1] << 8)), [seg] "r"(seg)
                 : "memory", "cc");
    return di;
}

}  // namespace

// Per window (at most 32 KiB, so that the byte behind its last position is still in the
// segment), the first pair a, then the first pair b before it.
std::uint32_t image_find_pair(std::uint32_t from, std::uint32_t end, const std::uint8_t* a,
                              const std::uint8_t* b) {
    if (end < 2) return end;
    const std::uint32_t last = end - 1;  // p + 1 < end
    while (from < last) {
        const Far at = far_at(from);
        const auto off = static_cast<std::uint16_t>(at.off);
        const auto stop = static_cast<std::uint16_t>(off + window_at(from, last));
        const std::uint16_t pa = find_in_window(at.seg, off, stop, a);
        const std::uint16_t p = b == a ? pa : find_in_window(at.seg, off, pa, b);
        if (p != stop) return from + (p - off);
        from += stop - off;
    }
    return end;
}

}  // namespace plat
