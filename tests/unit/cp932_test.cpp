// The host's CP932 tables and their lookups agree with the system's iconv, for every byte,
// every lead and trail pair and every code point of the Basic Multilingual Plane.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>

#include "platform/host/cp932.hpp"

namespace {

using namespace plat::host;

// iconv over one input; false when it does not convert the whole input.
bool convert(const char* to, const char* from, const char* in, size_t n, char* out, size_t* out_n) {
    iconv_t cd = iconv_open(to, from);
    char* ip = const_cast<char*>(in);
    char* op = out;
    // On entry out_n gives the room in out, on return the bytes written.
    size_t ileft = n, oleft = *out_n;
    const bool ok = iconv(cd, &ip, &ileft, &op, &oleft) != static_cast<size_t>(-1) && ileft == 0;
    iconv_close(cd);
    *out_n -= oleft;
    return ok;
}

// Gives 0 when the bytes do not convert or make more than one code point; the second element
// leaves room for that case, where got is 8. The cast needs a little-endian host, as UTF-32LE
// fixes the byte order.
std::uint32_t to_unicode(const char* bytes, size_t n) {
    std::uint32_t u[2] = {0, 0};
    size_t got = sizeof u;
    return convert("UTF-32LE", "CP932", bytes, n, reinterpret_cast<char*>(u), &got) && got == 4 ? u[0] : 0;
}

TEST(Cp932, BytesAndPairsAsIconvReadsThem) {
    int leads = 0;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const std::uint16_t single = cp932_single[b];
        if (single == cp932_lead) {
            ++leads;
            for (int t = 0; t < 256; ++t) {
                const char pair[2] = {c, static_cast<char>(t)};
                EXPECT_EQ(cp932_pair(static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(t)), to_unicode(pair, 2))
                    << std::hex << b << " " << t;
            }
        } else {
            // The table's mark for an unassigned byte is turned into 0, which is what to_unicode
            // gives for a failure.
            EXPECT_EQ(single == cp932_none ? 0u : single, to_unicode(&c, 1)) << std::hex << b;
        }
    }
    // 0x81 to 0x9F are 31 bytes and 0xE0 to 0xFC are 29.
    EXPECT_EQ(leads, 60);
}

TEST(Cp932, CodePointsAsIconvWritesThem) {
    for (std::uint32_t u = 0x80; u <= 0xFFFF; ++u) {
        // Surrogates are no characters by themselves, so there is nothing to convert.
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        unsigned char out[4];
        size_t n = sizeof out;
        const bool ok = convert("CP932", "UTF-32LE", reinterpret_cast<const char*>(&u), 4, reinterpret_cast<char*>(out), &n);
        // Two bytes are packed with the lead byte high: U+3042 becomes 82 A0, so 0x82A0.
        const unsigned expected = !ok ? 0 : n == 1 ? out[0] : out[0] * 256u + out[1];
        // ASSERT ends the loop at the first mismatch, where EXPECT could print thousands.
        ASSERT_EQ(cp932_encode(u), expected) << std::hex << u;
    }
}

TEST(Cp932, Utf8AsIconvWritesIt) {
    // The values include both sides of the steps from one to two bytes (0x7F, 0x80) and from two
    // to three (0x7FF, 0x800).
    for (std::uint32_t u : {0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0x3042u, 0xFF5Eu, 0xFFFDu}) {
        char mine[4], theirs[8];
        size_t n = sizeof theirs;
        ASSERT_TRUE(convert("UTF-8", "UTF-32LE", reinterpret_cast<const char*>(&u), 4, theirs, &n));
        EXPECT_EQ(std::string(mine, put_utf8(u, mine)), std::string(theirs, n)) << std::hex << u;
    }
}

}  // namespace
