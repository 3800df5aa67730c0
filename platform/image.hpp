#pragma once
// The executable image: one memory block per run, addressed by 32-bit positions so that
// files of 64 KiB and more are handled whole. Callers keep every run within the block.
// C names: the DOS layer writes these in assembly (platform/dos/image.S).
#include <cstddef>
#include <cstdint>

#include "platform/handle.hpp"

namespace plat {

extern "C" {

[[nodiscard]] bool image_alloc(std::uint32_t size);
void image_release();

// Reads from the file's start into the image until size bytes or the end of the file.
[[nodiscard]] int image_read(File file, std::uint32_t size, std::uint32_t* got);
// Writes the image bytes [pos, pos + count) over the same bytes of the file, all or an
// error; count is never 0.
[[nodiscard]] int image_store(File file, std::uint32_t pos, std::uint32_t count);

void image_copy_in(std::uint32_t pos, const std::uint8_t* bytes, std::size_t count);
void image_copy_out(std::uint32_t pos, std::uint8_t* bytes, std::size_t count);
// The first position p in [from, end - count] where the image holds the count bytes (1 to
// 256), or end when there is none.
std::uint32_t image_find(std::uint32_t from, std::uint32_t end, const std::uint8_t* bytes, std::size_t count);

}  // extern "C"

}  // namespace plat
