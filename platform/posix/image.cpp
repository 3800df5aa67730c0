#include "platform/image.hpp"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/posix/host.hpp"
#include "platform/posix/pair_search.hpp"

namespace plat {
namespace {

std::uint8_t* image = nullptr;
std::uint32_t image_size = 0;
bool image_mapped = false;  // by mmap, not by malloc

constexpr std::size_t chunk = 1u << 20;  // bounded calls; a failure part-way is told apart
constexpr std::size_t huge_page = 2u << 20;
constexpr std::size_t populate_from = 64u << 10;
#ifdef MAP_POPULATE
constexpr int populate = MAP_POPULATE;
#else
constexpr int populate = 0;
#endif

}  // namespace

bool image_alloc(std::uint32_t size) {
    void* block = nullptr;
    image_mapped = false;
    if (size >= huge_page) {
        // On large pages a big image costs a few page faults while it is read in and freed,
        // where small pages cost one per 4 KiB: most of the run's time beside the disk.
        if (posix_memalign(&block, huge_page, size) != 0) block = nullptr;
#ifdef MADV_HUGEPAGE
        if (block) madvise(block, size, MADV_HUGEPAGE);
#endif
    } else if (size >= populate_from) {
        // With its pages in place from the start: a file of ZQ.EXE's usual size is read in
        // without a page fault per 4 KiB, which is much of a short run's time.
        block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | populate, -1, 0);
        image_mapped = block != MAP_FAILED;
        if (!image_mapped) block = nullptr;
    } else {
        block = malloc(size ? size : 1);
    }
    image = static_cast<std::uint8_t*>(block);
    image_size = image ? size : 0;
    return image != nullptr;
}

void image_release() {
    if (image_mapped) munmap(image, image_size);
    else free(image);
    image = nullptr;
    image_size = 0;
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

std::uint8_t image_byte(std::uint32_t pos) { return image[pos]; }

bool image_equal(std::uint32_t pos, const std::uint8_t* bytes, std::size_t count) {
    return memcmp(image + pos, bytes, count) == 0;
}

void image_copy_in(std::uint32_t pos, const std::uint8_t* bytes, std::size_t count) {
    memcpy(image + pos, bytes, count);
}

void image_copy_out(std::uint32_t pos, std::uint8_t* bytes, std::size_t count) {
    memcpy(bytes, image + pos, count);
}

std::uint32_t image_find_pair(std::uint32_t from, std::uint32_t end, const std::uint8_t* a,
                              const std::uint8_t* b) {
    if (end < 2 || from >= end - 1) return end;
    const std::uint32_t p = host::find_pair(image, from, end - 1, a, b);
    return p < end - 1 ? p : end;
}

}  // namespace plat
