#pragma once
// Finding the next place where either of two byte pairs starts, in memory: the candidates of
// the locate scan. Each kernel returns the first p in [from, last) where s[p] s[p + 1] is
// a[0] a[1] or b[0] b[1], else last; s[last] must be readable.
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#define ZQ_VECTOR_KERNELS 1
#else
#define ZQ_VECTOR_KERNELS 0
#endif

namespace plat::host {

enum class Kernel { best, plain, avx2, avx512 };

std::uint32_t find_pair_plain(const std::uint8_t* s, std::uint32_t from, std::uint32_t last,
                              const std::uint8_t* a, const std::uint8_t* b);
#if ZQ_VECTOR_KERNELS
// Each ends with the next smaller kernel for the bytes that do not fill its stride.
std::uint32_t find_pair_avx2(const std::uint8_t* s, std::uint32_t from, std::uint32_t last,
                             const std::uint8_t* a, const std::uint8_t* b);
std::uint32_t find_pair_avx512(const std::uint8_t* s, std::uint32_t from, std::uint32_t last,
                               const std::uint8_t* a, const std::uint8_t* b);
#endif

bool kernel_supported(Kernel k);

// The kernel that find_pair uses from now on; the best the CPU has unless a test chooses.
// False, changing nothing, when the CPU lacks it.
bool use_kernel(Kernel k);

std::uint32_t find_pair(const std::uint8_t* s, std::uint32_t from, std::uint32_t last,
                        const std::uint8_t* a, const std::uint8_t* b);

}  // namespace plat::host
