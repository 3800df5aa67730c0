// The executable image on Windows: one block of committed memory, read and written in calls
// of at most a mebibyte.
#include "platform/image.hpp"

#include <cstring>

#include "platform/win32/win.hpp"

namespace plat {
namespace {

std::uint8_t* image = nullptr;
constexpr DWORD chunk = 1u << 20;

}  // namespace

bool image_alloc(std::uint32_t size) {
    // One byte more, so that an empty file has a block too.
    image = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, std::size_t{size} + 1, MEM_RESERVE | MEM_COMMIT,
                                                    PAGE_READWRITE));
    return image != nullptr;
}

void image_release() {
    if (image) VirtualFree(image, 0, MEM_RELEASE);
    image = nullptr;
}

int image_read(File file, std::uint32_t size, std::uint32_t* got) {
    std::uint32_t done = 0;
    while (done < size) {
        const DWORD want = size - done < chunk ? size - done : chunk;
        DWORD n = 0;
        if (!ReadFile(win::handle_of(file), image + done, want, &n, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_HANDLE_EOF) break;
            return static_cast<int>(error);
        }
        if (n == 0) break;
        done += n;
    }
    *got = done;
    return 0;
}

// Each call names its position; a short write goes on from where it stopped.
int image_store(File file, std::uint32_t pos, std::uint32_t count) {
    const std::uint32_t end = pos + count;
    while (pos < end) {
        const DWORD want = end - pos < chunk ? end - pos : chunk;
        OVERLAPPED at{};
        at.Offset = pos;
        DWORD n = 0;
        if (!WriteFile(win::handle_of(file), image + pos, want, &n, &at)) {
            const DWORD error = GetLastError();
            return error != 0 ? static_cast<int>(error) : ERROR_WRITE_FAULT;
        }
        if (n == 0) return ERROR_DISK_FULL;  // no progress: the disk took nothing more
        pos += n;
    }
    return 0;
}

void image_copy_in(std::uint32_t pos, const std::uint8_t* bytes, std::size_t count) {
    std::memcpy(image + pos, bytes, count);
}

void image_copy_out(std::uint32_t pos, std::uint8_t* bytes, std::size_t count) {
    std::memcpy(bytes, image + pos, count);
}

// Each place that holds the first byte is compared whole: memchr finds them at the speed of
// memory, and a real ZQ.EXE holds few of them.
std::uint32_t image_find(std::uint32_t from, std::uint32_t end, const std::uint8_t* bytes, std::size_t count) {
    if (end < from || end - from < count) return end;
    const std::uint32_t stop = end - static_cast<std::uint32_t>(count) + 1;  // the positions' end
    for (std::uint32_t p = from; p < stop;) {
        const void* hit = std::memchr(image + p, bytes[0], stop - p);
        if (!hit) break;
        const auto q = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(hit) - image);
        if (std::memcmp(image + q, bytes, count) == 0) return q;
        p = q + 1;
    }
    return end;
}

}  // namespace plat
