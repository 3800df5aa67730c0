#include "platform/image.hpp"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/posix/host.hpp"

namespace plat {
namespace {

std::uint8_t* image = nullptr;

constexpr std::size_t chunk = 1u << 20;  // bounded calls; a failure part-way is told apart
constexpr std::size_t huge_page = 2u << 20;

// A run's first, middle and last eight bytes (fewer for a run of less than eight): for a run
// of up to 24 bytes, the three words compared hold all of it, without a call.
struct Words {
    std::uint64_t head, middle, tail, head_mask;
    std::size_t count;
};

std::uint64_t word_at(const std::uint8_t* p) {
    std::uint64_t w;
    memcpy(&w, p, sizeof w);
    return w;
}

Words words_of(const std::uint8_t* bytes, std::size_t count) {
    Words w{0, 0, 0, ~0ull, count};
    if (count < 8) {
        memcpy(&w.head, bytes, count);
        w.head_mask = (1ull << (8 * count)) - 1;
        return w;
    }
    w.head = word_at(bytes);
    w.tail = word_at(bytes + count - 8);
    if (count > 16) w.middle = word_at(bytes + 8);
    return w;
}

bool same_words(const std::uint8_t* p, const Words& w) {
    if (w.count < 8) {
        std::uint64_t have = 0;
        memcpy(&have, p, w.count);
        return ((have ^ w.head) & w.head_mask) == 0;
    }
    return word_at(p) == w.head && word_at(p + w.count - 8) == w.tail &&
           (w.count <= 16 || word_at(p + 8) == w.middle);
}

// One bit per position where both comparisons held (each lane 0xFF or 0).
template <typename Lanes>
std::uint32_t candidates(Lanes a, Lanes b) {
    const Lanes both = a & b;
#if defined(__SSE2__)
    __m128i v;
    memcpy(&v, &both, sizeof v);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(v));
#else
    std::uint32_t bits = 0;
    for (int i = 0; i < 16; ++i) bits |= static_cast<std::uint32_t>(both[i] & 1) << i;
    return bits;
#endif
}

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

// 32 positions a round, sixteen to a vector: those that hold the first and the last of the
// bytes are candidates, compared as up to three words. A search for the first byte alone
// stops at every byte of data made of first bytes, and memmem's skips run at a fraction of
// this speed on data made of marker prefixes. Where candidates come more often than once in
// 24 bytes, memmem goes on; it also takes the last positions.
std::uint32_t image_find(std::uint32_t from, std::uint32_t end, const std::uint8_t* bytes, std::size_t count) {
    if (end < from || end - from < count) return end;
    using Lanes = std::uint8_t __attribute__((vector_size(16)));
    const auto lanes_at = [](const std::uint8_t* p) {
        Lanes v;
        memcpy(&v, p, sizeof v);
        return v;
    };
    const Lanes first = bytes[0] - Lanes{}, last = bytes[count - 1] - Lanes{};
    const Words words = words_of(bytes, count);
    const std::uint32_t stop = end - static_cast<std::uint32_t>(count) + 1;  // the positions' end
    std::uint32_t p = from;
    for (std::uint32_t misses = 0; stop - p >= 32 && misses <= 64 + (p - from) / 24; p += 32) {
        const std::uint8_t* s = image + p;
        std::uint32_t hits = candidates(lanes_at(s) == first, lanes_at(s + count - 1) == last) |
                             candidates(lanes_at(s + 16) == first, lanes_at(s + 15 + count) == last) << 16;
        for (; hits != 0; hits &= hits - 1, ++misses) {
            const std::uint32_t q = p + static_cast<std::uint32_t>(__builtin_ctz(hits));
            if (same_words(image + q, words) && (count <= 24 || memcmp(image + q, bytes, count) == 0)) return q;
        }
    }
    const void* hit = memmem(image + p, end - p, bytes, count);
    return hit ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - image) : end;
}

}  // namespace plat
