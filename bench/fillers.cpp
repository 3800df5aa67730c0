#include "bench/fillers.hpp"

#include <cstring>

#include "tests/support/fixture.hpp"

namespace zqbench {

const char* filler_name(Filler f) {
    switch (f) {
        case Filler::random: return "random";
        case Filler::firstbytes: return "firstbytes";
        case Filler::prefixes: return "prefixes";
    }
    return "?";
}

bool parse_filler(const char* s, Filler* f) {
    for (Filler c : {Filler::random, Filler::firstbytes, Filler::prefixes}) {
        if (strcmp(s, filler_name(c)) == 0) {
            *f = c;
            return true;
        }
    }
    return false;
}

std::size_t attr_pos(std::size_t size) { return size - 8192; }
std::size_t user_pos(std::size_t size) { return size - 4096; }

std::string make_image(std::size_t size, Filler f) {
    const std::vector<zqtest::Placement> places = {{zqtest::Marker::attr, attr_pos(size)},
                                                   {zqtest::Marker::user, user_pos(size)}};
    std::string exe = zqtest::make_exe(size, places);
    if (f == Filler::random) return exe;
    std::string fill(size, '\0');
    if (f == Filler::firstbytes) {
        unsigned long long x = 12345;
        for (std::size_t i = 0; i < size; ++i) {
            x = x * 6364136223846793005ull + 1442695040888963407ull;
            fill[i] = (x >> 63) ? '\x8a' : 'Z';
        }
    } else {
        const std::string a = zqtest::marker_bytes(zqtest::Marker::attr);
        const std::string u = zqtest::marker_bytes(zqtest::Marker::user);
        const std::string unit = a.substr(0, a.size() - 1) + u.substr(0, u.size() - 1);
        for (std::size_t i = 0; i < size; ++i) fill[i] = unit[i % unit.size()];
    }
    // Keep the placed markers and the room behind them; filler everywhere else.
    const std::size_t keep = attr_pos(size);
    for (std::size_t i = 0; i < keep; ++i) exe[i] = fill[i];
    return exe;
}

}  // namespace zqbench
