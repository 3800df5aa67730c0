#include "platform/image.hpp"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace plat {
namespace {

std::uint8_t* image = nullptr;
std::uint32_t image_size = 0;

constexpr std::size_t chunk = 1u << 20;  // bounded calls; a failure part-way is told apart

}  // namespace

bool image_alloc(std::uint32_t size) {
    image = static_cast<std::uint8_t*>(malloc(size ? size : 1));
    image_size = image ? size : 0;
    return image != nullptr;
}

void image_release() {
    free(image);
    image = nullptr;
    image_size = 0;
}

int image_read(File file, std::uint32_t size, std::uint32_t* got) {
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

int image_write(File file, std::uint32_t length) {
    std::uint32_t done = 0;
    while (done < length) {
        const std::size_t want = length - done < chunk ? length - done : chunk;
        const ssize_t w = pwrite(file, image + done, want, done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) return errno;
        if (w == 0) return ENOSPC;  // no progress: the disk took nothing more
        done += static_cast<std::uint32_t>(w);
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

std::uint32_t image_find(std::uint32_t from, std::uint32_t end, std::uint8_t byte) {
    if (from >= end) return end;
    const void* hit = memchr(image + from, byte, end - from);
    return hit ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - image) : end;
}

}  // namespace plat
