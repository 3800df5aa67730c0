/*
 * Compares the codeset in a locale's name with utf8, ignoring hyphens and ASCII letter case.
 */
#include "platform/host/locale.hpp"

namespace plat::host {

bool names_utf8(const char* locale) {
    while (*locale && *locale != '.') ++locale;
    if (!*locale) return false;
    const char* want = "utf8";
    for (++locale; *locale && *locale != '@'; ++locale) {
        if (*locale == '-') continue;
        const char c = *locale >= 'A' && *locale <= 'Z' ? static_cast<char>(*locale + 32) : *locale;
        if (*want == 0 || c != *want) return false;
        ++want;
    }
    // A codeset that stops early, such as utf, leaves the 8 unmatched.
    return *want == 0;
}

}  // namespace plat::host
