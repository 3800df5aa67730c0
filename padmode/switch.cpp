/*
 * Reads ON or OFF from the first argument and sends each entry of settings its matching key data,
 * giving exit status 0, 1 or 255.
 */
#include "padmode/switch.hpp"

#include "platform/console.hpp"

namespace padmode {
namespace {

constexpr int usage_status = 255;

bool same_text(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

}  // namespace

Mode parse_mode(const char* word) {
    if (same_text(word, "ON") || same_text(word, "on")) return Mode::on;
    if (same_text(word, "OFF") || same_text(word, "off")) return Mode::off;
    return Mode::unknown;
}

int run(int argc, char** argv) {
    if (argc < 2) {
        plat::err("usage : PADMODE [ON|OFF]\n");
        return usage_status;
    }
    const Mode mode = parse_mode(argv[1]);
    if (mode == Mode::unknown) {
        plat::err("PADMODE [ON|OFF]\n");
        return usage_status;
    }
    int failure = 0;
    for (const KeySetting& s : settings) {
        const int r = plat::key_assign(s.key, mode == Mode::on ? s.on : s.off);
        // The first nonzero result is kept while the remaining keys are still sent, so results 0,
        // 5, 7 report 5 and exit with 1.
        if (failure == 0) failure = r;
    }
    if (failure == 0) return 0;
    plat::key_assign_report(failure);
    return 1;
}

}  // namespace padmode
