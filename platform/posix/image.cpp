#include "platform/image.hpp"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/posix/host.hpp"

namespace plat {
namespace {

std::uint8_t* image = nullptr;

constexpr std::size_t chunk = 1u << 20;  // bounded calls; a failure part-way is told apart
constexpr std::size_t huge_page = 2u << 20;

}  // namespace

// A large image goes on large pages where the system has them: it then costs a few page
// faults while it is read in, where small pages cost one per 4 KiB.
bool image_alloc(std::uint32_t size) {
    void* block = nullptr;
    if (size < huge_page) block = malloc(size ? size : 1);
    else if (posix_memalign(&block, huge_page, size) != 0) block = nullptr;
#ifdef MADV_HUGEPAGE
    else madvise(block, size, MADV_HUGEPAGE);
#endif
    image = static_cast<std::uint8_t*>(block);
    return image != nullptr;
}

void image_release() {
    free(image);
    image = nullptr;
}

int image_read(File file, std::uint32_t size, std::uint32_t* got) {
    if (host::other_files && host::other_files->owns(file)) {
        std::size_t n = 0;
        const int error = host::other_files->read(file, image, size, &n);
        *got = static_cast<std::uint32_t>(n);
        return error;
    }
    std::uint32_t done = 0;
    while (done < size) {
        const std::size_t want = size - done < chunk ? size - done : chunk;
        const ssize_t r = read(file, image + done, want);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        if (r == 0) break;
        done += static_cast<std::uint32_t>(r);
    }
    *got = done;
    return 0;
}

int image_store(File file, std::uint32_t pos, std::uint32_t count) {
    if (host::other_files && host::other_files->owns(file)) return host::other_files->write_at(file, pos, image + pos, count);
    const std::uint32_t end = pos + count;
    while (pos < end) {
        const std::size_t want = end - pos < chunk ? end - pos : chunk;
        const ssize_t w = pwrite(file, image + pos, want, pos);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return errno;
        if (w == 0) return ENOSPC;  // no progress: the disk took nothing more
        pos += static_cast<std::uint32_t>(w);
    }
    return 0;
}

void image_copy_in(std::uint32_t pos, const std::uint8_t* bytes, std::size_t count) {
    memcpy(image + pos, bytes, count);
}

void image_copy_out(std::uint32_t pos, std::uint8_t* bytes, std::size_t count) {
    memcpy(bytes, image + pos, count);
}

// 64 positions a round, sixteen to a vector: those that hold the first and the last of the
// bytes are compared whole. A search for the first byte alone stops at every byte of data
// made of first bytes, and memmem's skips run at a fraction of this speed on data made of
// marker prefixes. Where the first and last bytes stand together more often than once a KiB,
// memmem goes on; it also takes the last positions.
std::uint32_t image_find(std::uint32_t from, std::uint32_t end, const std::uint8_t* bytes, std::size_t count) {
    if (end < from || end - from < count) return end;
    using Lanes = std::uint8_t __attribute__((vector_size(16)));
    using Words = std::uint64_t __attribute__((vector_size(16)));
    const auto lanes_at = [](const std::uint8_t* p) {
        Lanes v;
        memcpy(&v, p, sizeof v);
        return v;
    };
    const Lanes first = bytes[0] - Lanes{}, last = bytes[count - 1] - Lanes{};
    const auto pairs_at = [&](const std::uint8_t* q) {  // 0xFF where both bytes stand
        return reinterpret_cast<Words>((lanes_at(q) == first) & (lanes_at(q + count - 1) == last));
    };
    const std::uint32_t stop = end - static_cast<std::uint32_t>(count) + 1;  // the positions' end
    std::uint32_t p = from;
    for (std::uint32_t misses = 0; stop - p >= 64 && misses <= 64 + (p - from) / 1024; p += 64) {
        const std::uint8_t* s = image + p;
        const Words any = pairs_at(s) | pairs_at(s + 16) | pairs_at(s + 32) | pairs_at(s + 48);
        if ((any[0] | any[1]) == 0) continue;
        for (std::uint32_t at = 0; at < 64; at += 16) {
            const Words hits = pairs_at(s + at);
            for (std::uint32_t half = 0; half < 2; ++half) {
                for (std::uint64_t h = hits[half] & 0x0101010101010101u; h; h &= h - 1, ++misses) {
                    const std::uint32_t q = p + at + 8 * half + static_cast<std::uint32_t>(__builtin_ctzll(h) / 8);
                    if (memcmp(image + q, bytes, count) == 0) return q;
                }
            }
        }
    }
    const void* hit = memmem(image + p, end - p, bytes, count);
    return hit ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - image) : end;
}

}  // namespace plat
