#pragma once
// The executable image: one memory block per run, addressed by 32-bit positions so that
// files of 64 KiB and more are handled whole. Callers keep every run within the block.
#include <cstddef>
#include <cstdint>

#include "platform/handle.hpp"

namespace plat {

[[nodiscard]] bool image_alloc(std::uint32_t size);
void image_release();

// Reads from the file's start into the image until size bytes or the end of the file.
[[nodiscard]] int image_read(File file, std::uint32_t size, std::uint32_t* got);
// Writes the image bytes [pos, pos + count) over the same bytes of the file, all or an
// error; count is never 0.
[[nodiscard]] int image_store(File file, std::uint32_t pos, std::uint32_t count);

std::uint8_t image_byte(std::uint32_t pos);
bool image_equal(std::uint32_t pos, const std::uint8_t* bytes, std::size_t count);
void image_copy_in(std::uint32_t pos, const std::uint8_t* bytes, std::size_t count);
void image_copy_out(std::uint32_t pos, std::uint8_t* bytes, std::size_t count);
// First position p in [from, end - 1) where the bytes at p and p + 1 are a[0] a[1] or
// b[0] b[1], or end when there is none. One pass yields the candidates of both markers.
std::uint32_t image_find_pair(std::uint32_t from, std::uint32_t end, const std::uint8_t* a,
                              const std::uint8_t* b);

}  // namespace plat
