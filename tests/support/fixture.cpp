/*
 * Builds the bytes of a test program file: filler over the full size first, then the markers
 * written over it.
 */
#include "tests/support/fixture.hpp"

#include "tests/cases/texts.hpp"

namespace zqtest {

std::string marker_bytes(Marker m) {
    if (m == Marker::attr) return texts::sjis("各種属性");
    // The explicit length keeps the NUL after the 23 characters.
    return std::string("ZQ USER PROGURAM BUFFER\0", 24);
}

std::string make_exe(size_t size, const std::vector<Placement>& placements, unsigned seed,
                     bool zero_fill) {
    std::string exe(size, '\0');
    if (!zero_fill) {
        unsigned long long x = seed * 0x9E3779B97F4A7C15ull + 1;
        for (size_t i = 0; i < size; ++i) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            // The top byte is taken because the low bits of such a generator repeat after short
            // periods. The same seed gives the same filler.
            exe[i] = static_cast<char>(x >> 56);
        }
    }
    for (const Placement& p : placements) {
        const std::string m = marker_bytes(p.marker);
        for (size_t i = 0; i < m.size() && p.at + i < size; ++i) exe[p.at + i] = m[i];
    }
    return exe;
}

}  // namespace zqtest
