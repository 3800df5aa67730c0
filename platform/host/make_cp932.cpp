// Build-time tool: writes the CP932 <-> Unicode tables of platform/host/cp932.hpp as C++,
// taken from the build system's iconv, so that the programs convert at a UTF-8 terminal
// without a conversion module at run time.
//   make_cp932 OUTPUT.cpp
#include <errno.h>
#include <iconv.h>
#include <stdio.h>

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t no_character = 0xFFFF, lead_byte = 0xFFFE;

// Converts bytes; the code point of a single UTF-32 character, or no_character. *incomplete
// tells a lead byte waiting for its trail.
std::uint32_t convert(iconv_t cd, const char* bytes, size_t n, bool* incomplete = nullptr) {
    char* in = const_cast<char*>(bytes);
    std::uint32_t out[2];
    char* op = reinterpret_cast<char*>(out);
    size_t ileft = n, oleft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd, &in, &ileft, &op, &oleft);
    if (incomplete) *incomplete = r == static_cast<size_t>(-1) && errno == EINVAL;
    return r == static_cast<size_t>(-1) || ileft != 0 || oleft != sizeof out - 4 ? no_character : out[0];
}

// The CP932 bytes of a code point as one number (lead * 256 + trail, or the byte), or 0.
unsigned encode(iconv_t cd, std::uint32_t u) {
    char* in = reinterpret_cast<char*>(&u);
    unsigned char out[4];
    char* op = reinterpret_cast<char*>(out);
    size_t ileft = 4, oleft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &ileft, &op, &oleft) == static_cast<size_t>(-1)) return 0;
    const size_t n = sizeof out - oleft;
    return n == 1 ? out[0] : n == 2 ? out[0] * 256u + out[1] : 0;
}

}  // namespace

int main(int argc, char** argv) {
    iconv_t to_unicode = iconv_open("UTF-32LE", "CP932");
    iconv_t from_unicode = iconv_open("CP932", "UTF-32LE");
    FILE* f = argc == 2 ? fopen(argv[1], "w") : nullptr;
    if (to_unicode == reinterpret_cast<iconv_t>(-1) || from_unicode == reinterpret_cast<iconv_t>(-1) || !f) {
        fprintf(stderr, "make_cp932: no CP932 conversion in this system's iconv, or no output\n");
        return 1;
    }
    fprintf(f, "// Made by make_cp932 from the build system's iconv.\n#include \"platform/host/cp932.hpp\"\n\n"
               "namespace plat::host {\n\nconst std::uint16_t cp932_single[256] = {");
    std::vector<int> leads;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        bool incomplete;
        std::uint32_t u = convert(to_unicode, &c, 1, &incomplete);
        if (incomplete) {
            u = lead_byte;
            leads.push_back(b);
        }
        fprintf(f, "%s0x%04x,", b % 8 ? " " : "\n    ", static_cast<unsigned>(u > 0xFFFF ? no_character : u));
    }
    if (leads.size() != 60 || leads.front() != 0x81 || leads.back() != 0xFC) {
        fprintf(stderr, "make_cp932: unexpected CP932 lead bytes\n");
        return 1;
    }
    fprintf(f, "\n};\n\nconst std::uint16_t cp932_double[60 * 189] = {");
    int n = 0;
    for (int lead : leads)
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const std::uint32_t u = convert(to_unicode, pair, 2);
            fprintf(f, "%s0x%04x,", n++ % 8 ? " " : "\n    ", static_cast<unsigned>(u > 0xFFFE ? 0 : u));
        }
    fprintf(f, "\n};\n\nconst Cp932Pair cp932_from_unicode[] = {");
    n = 0;
    for (std::uint32_t u = 0x80; u <= 0x10FFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const unsigned code = encode(from_unicode, u);
        if (code == 0) continue;
        if (u > 0xFFFF) {
            fprintf(stderr, "make_cp932: a mapping beyond the BMP\n");
            return 1;
        }
        fprintf(f, "%s{0x%04x, 0x%04x},", n++ % 4 ? " " : "\n    ", static_cast<unsigned>(u), code);
    }
    fprintf(f, "\n};\n\nconst std::size_t cp932_from_unicode_count = %d;\n\n}  // namespace plat::host\n", n);
    iconv_close(to_unicode);
    iconv_close(from_unicode);
    return fclose(f) == 0 ? 0 : 1;
}
