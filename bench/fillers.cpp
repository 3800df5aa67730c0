/*
 * Builds the images that the marker searches are timed on, and turns filler names into values and
 * back. make_image takes the test generator's image with both markers placed, then overwrites what
 * lies before the first marker with the chosen pattern. The generator state starts from a
 * constant, so the same size and filler give the same pattern on each run.
 */
#include "bench/fillers.hpp"

#include <cstring>

#include "tests/support/fixture.hpp"

namespace zqbench {

const char* filler_name(Filler f) {
    switch (f) {
        case Filler::random: return "random";
        case Filler::firstbytes: return "firstbytes";
        case Filler::prefixes: return "prefixes";
        case Filler::nearmiss: return "nearmiss";
        case Filler::firstlast: return "firstlast";
    }
    return "?";
}

bool parse_filler(const char* s, Filler* f) {
    for (Filler c : all_fillers) {
        if (strcmp(s, filler_name(c)) == 0) {
            *f = c;
            return true;
        }
    }
    // No name matched: *f keeps its old value, so callers must check the result first.
    return false;
}

// size must be at least 8192, or the unsigned subtraction wraps. For 65536 the markers go to 57344
// and 61440.
std::size_t attr_pos(std::size_t size) { return size - 8192; }
std::size_t user_pos(std::size_t size) { return size - 4096; }

std::string make_image(std::size_t size, Filler f) {
    const std::vector<zqtest::Placement> places = {{zqtest::Marker::attr, attr_pos(size)},
                                                   {zqtest::Marker::user, user_pos(size)}};
    std::string exe = zqtest::make_exe(size, places);
    if (f == Filler::random) return exe;
    std::string fill(size, '\0');
    const std::string a = zqtest::marker_bytes(zqtest::Marker::attr);
    const std::string u = zqtest::marker_bytes(zqtest::Marker::user);
    unsigned long long x = 12345;
    const auto next = [&x] { return x = x * 6364136223846793005ull + 1442695040888963407ull; };
    if (f == Filler::firstbytes) {
        for (std::size_t i = 0; i < size; ++i) fill[i] = next() >> 63 ? a[0] : u[0];
    } else if (f == Filler::firstlast) {
        const char bytes[4] = {a[0], a.back(), u[0], u.back()};
        // The top two bits give an index from 0 to 3; the low bits of such a generator repeat
        // after short periods.
        for (std::size_t i = 0; i < size; ++i) fill[i] = bytes[next() >> 62];
    } else {
        std::string unit = a.substr(0, a.size() - 1) + u.substr(0, u.size() - 1);
        if (f == Filler::nearmiss) {
            std::string a1 = a, u1 = u;
            a1[3] ^= 1;
            u1[11] ^= 1;
            unit = a1 + u1;
        }
        for (std::size_t i = 0; i < size; ++i) fill[i] = unit[i % unit.size()];
    }
    // Keep the placed markers and the room behind them; filler everywhere else.
    const std::size_t keep = attr_pos(size);
    for (std::size_t i = 0; i < keep; ++i) exe[i] = fill[i];
    return exe;
}

}  // namespace zqbench
