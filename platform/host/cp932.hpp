#pragma once
// CP932, the Shift-JIS of the programs' texts, and Unicode, for a UTF-8 terminal. The tables
// are made at build time from the build system's iconv (make_cp932), so that the programs
// need no conversion module at run time.
#include <cstddef>
#include <cstdint>

namespace plat::host {

struct Cp932Pair {
    std::uint16_t unicode, code;
};

constexpr std::uint16_t cp932_lead = 0xFFFE, cp932_none = 0xFFFF;

extern const std::uint16_t cp932_single[256];      // a byte's code point, cp932_lead or cp932_none
extern const std::uint16_t cp932_double[60 * 189];  // by lead byte and trail 0x40..0xFC; 0: none
extern const Cp932Pair cp932_from_unicode[];        // by ascending code point
extern const std::size_t cp932_from_unicode_count;

// The code point of a lead byte and the byte after it; 0 when the pair has none.
std::uint16_t cp932_pair(std::uint8_t lead, std::uint8_t trail);

// The CP932 bytes of a code point, lead * 256 + trail or a single byte; 0 when it has none.
std::uint16_t cp932_encode(std::uint32_t code_point);

// Writes the UTF-8 form of a code point below 0x10000; returns its length.
std::size_t put_utf8(std::uint32_t code_point, char* out);

}  // namespace plat::host
