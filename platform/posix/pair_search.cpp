// The pair search over the image's bytes: a plain loop, and vector kernels for the CPUs
// that have them. All give the same answers; the tests run every kernel the CPU supports.
#include "platform/posix/pair_search.hpp"

#if ZQ_VECTOR_KERNELS
#include <immintrin.h>
#endif

namespace plat::host {
namespace {

bool is_pair(const std::uint8_t* s, std::uint32_t p, const std::uint8_t* a, const std::uint8_t* b) {
    return (s[p] == a[0] && s[p + 1] == a[1]) || (s[p] == b[0] && s[p + 1] == b[1]);
}

Kernel chosen = Kernel::best;  // resolved at the first search; no guarded static

}  // namespace

std::uint32_t find_pair_plain(const std::uint8_t* s, std::uint32_t from, std::uint32_t last,
                              const std::uint8_t* a, const std::uint8_t* b) {
    for (std::uint32_t p = from; p < last; ++p)
        if (is_pair(s, p, a, b)) return p;
    return last;
}

#if ZQ_VECTOR_KERNELS
namespace {

// The vector scans compare 16-bit words with the bits in which the two pairs differ masked
// off: one compare serves both pairs, and the rare word that matches only under the mask is
// sorted out by is_pair. Words loaded at p cover the even offsets, those at p + 1 the odd.
struct WordFilter {
    std::uint16_t mask, value;
};

WordFilter word_filter(const std::uint8_t* a, const std::uint8_t* b) {
    const unsigned wa = a[0] | a[1] << 8, wb = b[0] | b[1] << 8;
    const auto mask = static_cast<std::uint16_t>(~(wa ^ wb));
    return {mask, static_cast<std::uint16_t>(wa & mask)};
}

// Bit i of hits stands for position p + i; the first one that is a real pair, else none.
bool first_real(const std::uint8_t* s, std::uint32_t p, std::uint64_t hits, const std::uint8_t* a,
                const std::uint8_t* b, std::uint32_t* at) {
    for (; hits; hits &= hits - 1) {
        const std::uint32_t q = p + static_cast<std::uint32_t>(__builtin_ctzll(hits));
        if (is_pair(s, q, a, b)) {
            *at = q;
            return true;
        }
    }
    return false;
}

__attribute__((target("avx2"))) inline std::uint32_t word_hits_avx2(const std::uint8_t* q,
                                                                    __m256i mask, __m256i value) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
    const auto even = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(x, mask), value)));
    const auto odd = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi16(_mm256_and_si256(y, mask), value)));
    // A matching word sets both of its bits; its low bit is its position.
    return (even & 0x55555555u) | (odd & 0x55555555u) << 1;
}

// Positions p + 2k and p + 1 + 2k of the exact pairs among 64, as one bit each.
__attribute__((target("avx512bw,bmi2"))) inline std::uint64_t exact_hits_avx512(
    __m512i x, __m512i y, __m512i wa, __m512i wb) {
    const __mmask32 even = _mm512_cmpeq_epi16_mask(x, wa) | _mm512_cmpeq_epi16_mask(x, wb);
    const __mmask32 odd = _mm512_cmpeq_epi16_mask(y, wa) | _mm512_cmpeq_epi16_mask(y, wb);
    return _pdep_u64(even, 0x5555555555555555ull) | _pdep_u64(odd, 0xAAAAAAAAAAAAAAAAull);
}

}  // namespace

// 64 positions a round: a marker's first byte alone would stop a memchr scan every 128
// bytes of ordinary data, and on every byte of data made of first bytes.
__attribute__((target("avx2"))) std::uint32_t find_pair_avx2(const std::uint8_t* s,
                                                             std::uint32_t from,
                                                             std::uint32_t last,
                                                             const std::uint8_t* a,
                                                             const std::uint8_t* b) {
    const WordFilter f = word_filter(a, b);
    const __m256i mask = _mm256_set1_epi16(static_cast<short>(f.mask));
    const __m256i value = _mm256_set1_epi16(static_cast<short>(f.value));
    std::uint32_t p = from;
    // Loads reach s[p + 64], which is at most s[last].
    for (; last - p >= 64; p += 64) {
        const std::uint64_t hits = word_hits_avx2(s + p, mask, value) |
                                   static_cast<std::uint64_t>(word_hits_avx2(s + p + 32, mask, value)) << 32;
        std::uint32_t at;
        if (hits && first_real(s, p, hits, a, b, &at)) return at;
    }
    return find_pair_plain(s, p, last, a, b);
}

// The same, 128 positions a round; a round that passes the filter is checked exactly while
// its bytes are still at hand.
__attribute__((target("avx512bw,bmi2"))) std::uint32_t find_pair_avx512(const std::uint8_t* s,
                                                                        std::uint32_t from,
                                                                        std::uint32_t last,
                                                                        const std::uint8_t* a,
                                                                        const std::uint8_t* b) {
    const WordFilter f = word_filter(a, b);
    const __m512i mask = _mm512_set1_epi16(static_cast<short>(f.mask));
    const __m512i value = _mm512_set1_epi16(static_cast<short>(f.value));
    const __m512i wa = _mm512_set1_epi16(static_cast<short>(a[0] | a[1] << 8));
    const __m512i wb = _mm512_set1_epi16(static_cast<short>(b[0] | b[1] << 8));
    std::uint32_t p = from;
    // Loads reach s[p + 128], which is at most s[last].
    for (; last - p >= 128; p += 128) {
        const __m512i x0 = _mm512_loadu_si512(s + p);
        const __m512i y0 = _mm512_loadu_si512(s + p + 1);
        const __m512i x1 = _mm512_loadu_si512(s + p + 64);
        const __m512i y1 = _mm512_loadu_si512(s + p + 65);
        // (w & mask) ^ value is zero where a word passes; the least of them tells for all.
        const __m512i least =
            _mm512_min_epu16(_mm512_min_epu16(_mm512_ternarylogic_epi32(x0, mask, value, 0x6A),
                                              _mm512_ternarylogic_epi32(y0, mask, value, 0x6A)),
                             _mm512_min_epu16(_mm512_ternarylogic_epi32(x1, mask, value, 0x6A),
                                              _mm512_ternarylogic_epi32(y1, mask, value, 0x6A)));
        if (_mm512_testn_epi16_mask(least, least) == 0) continue;
        const std::uint64_t lo = exact_hits_avx512(x0, y0, wa, wb);
        if (lo) return p + static_cast<std::uint32_t>(__builtin_ctzll(lo));
        const std::uint64_t hi = exact_hits_avx512(x1, y1, wa, wb);
        if (hi) return p + 64 + static_cast<std::uint32_t>(__builtin_ctzll(hi));
    }
    return find_pair_avx2(s, p, last, a, b);
}

#endif

bool kernel_supported(Kernel k) {
    switch (k) {
#if ZQ_VECTOR_KERNELS
        case Kernel::avx512: return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2");
        case Kernel::avx2: return __builtin_cpu_supports("avx2");
#else
        case Kernel::avx512:
        case Kernel::avx2: return false;
#endif
        case Kernel::plain:
        case Kernel::best: return true;
    }
    return false;
}

bool use_kernel(Kernel k) {
    if (!kernel_supported(k)) return false;
    chosen = k;
    return true;
}

std::uint32_t find_pair(const std::uint8_t* s, std::uint32_t from, std::uint32_t last,
                        const std::uint8_t* a, const std::uint8_t* b) {
    if (chosen == Kernel::best)
        chosen = kernel_supported(Kernel::avx512) ? Kernel::avx512
                 : kernel_supported(Kernel::avx2) ? Kernel::avx2
                                                  : Kernel::plain;
    switch (chosen) {
#if ZQ_VECTOR_KERNELS
        case Kernel::avx512: return find_pair_avx512(s, from, last, a, b);
        case Kernel::avx2: return find_pair_avx2(s, from, last, a, b);
#endif
        default: return find_pair_plain(s, from, last, a, b);
    }
}

}  // namespace plat::host
