#pragma once
// Synthetic ZQ.EXE images for the benchmarks: both markers near the end, behind one of the
// fillers below. No filler can hold a marker, so the placed ones are the first occurrences.
#include <cstddef>
#include <string>

namespace zqbench {

enum class Filler {
    random,      // the test generator's pseudo-random bytes: a first byte every 128 on average
    firstbytes,  // only 0x8A and 'Z': every position starts like a marker
    prefixes,    // marker prefixes one byte short, back to back: every one compares far
    nearmiss,    // the markers with one byte inside changed, back to back: first and last
                 // bytes in place, every one compares far
    firstlast,   // only the markers' first and last bytes: they stand together everywhere
};

inline constexpr Filler all_fillers[] = {Filler::random, Filler::firstbytes, Filler::prefixes,
                                         Filler::nearmiss, Filler::firstlast};

const char* filler_name(Filler f);
bool parse_filler(const char* s, Filler* f);

// Attribute marker at size - 8 KiB, user program marker at size - 4 KiB.
std::string make_image(std::size_t size, Filler f);
std::size_t attr_pos(std::size_t size);
std::size_t user_pos(std::size_t size);

}  // namespace zqbench
