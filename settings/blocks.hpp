#pragma once
// The two settings blocks that ZQ.EXE carries and ZQSET rewrites. Their layout is a file
// format shared with ZQ.EXE: every offset and default here is part of it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace settings {

constexpr std::size_t attr_size = 518;
constexpr std::size_t slot_size = 60;
constexpr std::size_t slot_count = 21;  // slot 0 holds the marker, 1 to 20 the lines
constexpr std::size_t user_size = slot_size * slot_count;
constexpr std::size_t max_user_lines = slot_count - 1;

using AttrBlock = std::array<std::uint8_t, attr_size>;
using UserBlock = std::array<std::uint8_t, user_size>;

// Offsets of the attribute block's fields, named after the directive that sets them.
namespace at {
constexpr std::size_t xs = 128, xe = 168;  // 40-byte texts
constexpr std::size_t dh = 208;
constexpr std::size_t sa = 218, sh = 220, ha = 222, h_product = 224, fp = 226, df = 228;
constexpr std::size_t cr = 230, ch = 232, cs = 234, cd = 236, cn = 238, cg = 240, cw = 242;
constexpr std::size_t kx = 244, ke = 246, kd = 248, ks = 250, ko = 252, kg = 254, kc = 256;
constexpr std::size_t kr = 258, kh = 260;
constexpr std::size_t dc = 262, dp = 266, hb = 268, hl = 270, ts = 272, fe = 274;
constexpr std::size_t eh = 276, ed = 286;  // 10 bytes: ESC, 8 text bytes, NUL
constexpr std::size_t aa = 296, az = 316;  // 20-byte texts
constexpr std::size_t user_count = 336;
constexpr std::size_t escape_size = 10, command_size = 40, archiver_size = 20;
}  // namespace at

// A run of bytes: of a block, or of ZQ.EXE.
struct Range {
    std::uint32_t at, size;
};

// The attribute block's reserved ranges: zero, written by nothing but the copy of the block.
constexpr Range reserved[] = {{8, 120}, {210, 8}, {264, 2}, {338, 180}};

// 各種属性 in Shift-JIS.
inline constexpr std::array<std::uint8_t, 8> attr_marker{0x8A, 0x65, 0x8E, 0xED, 0x91, 0xAE, 0x90, 0xAB};

// "ZQ USER PROGURAM BUFFER" and its terminating zero.
inline constexpr std::array<std::uint8_t, 24> user_marker{'Z', 'Q', ' ', 'U', 'S', 'E', 'R', ' ',
                                                   'P', 'R', 'O', 'G', 'U', 'R', 'A', 'M',
                                                   ' ', 'B', 'U', 'F', 'F', 'E', 'R', 0};

constexpr std::uint16_t get_word(const std::uint8_t* b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
constexpr std::uint16_t get_word(const AttrBlock& b, std::size_t at) { return get_word(b.data(), at); }
constexpr void put_word(AttrBlock& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr AttrBlock make_default_attr() {
    AttrBlock b{};
    for (std::size_t i = 0; i < attr_marker.size(); ++i) b[i] = attr_marker[i];
    constexpr struct { std::size_t at; std::uint16_t value; } words[] = {
        {at::sa, 1},       {at::ha, 2},       {at::h_product, 40}, {at::cr, 32},
        {at::ch, 34},      {at::cs, 31},      {at::cd, 33},        {at::cn, 37},
        {at::cg, 36},      {at::cw, 36},      {at::kx, 0x000A},    {at::ke, 0x000B},
        {at::kd, 0x000C},  {at::ks, 0x0008},  {at::ko, 0xFF50},    {at::kg, 0xFF44},
        {at::kc, 0x006E},  {at::kr, 0x0062},  {at::kh, 0x001A},    {at::hl, 18},
    };
    for (const auto& w : words) put_word(b, w.at, w.value);
    constexpr struct { std::size_t at; const char* text; } texts[] = {
        {at::eh, "\x1b[>5h"}, {at::ed, "\x1b[>5l"}, {at::aa, "pkxarc"}, {at::az, "unzip"},
    };
    for (const auto& t : texts)
        for (std::size_t i = 0; t.text[i]; ++i) b[t.at + i] = static_cast<std::uint8_t>(t.text[i]);
    return b;
}

inline constexpr AttrBlock default_attr = make_default_attr();

// The defaults as runs of the bytes that are not zero: each run is the count of zero bytes
// before it (at most 255), its length (1 to 255) and its bytes; a length of 0 ends them. A
// run ends where two zero bytes follow. The DOS programs lay the block down from these far
// more cheaply than from a store per byte or a copy of all 518 bytes. Returns the size of
// the table, and stores it when out is set; 0 when a gap is too long for it.
constexpr std::size_t pack_runs(const AttrBlock& b, std::uint8_t* out) {
    std::size_t n = 0;
    const auto put = [&](std::size_t v) {
        if (out) out[n] = static_cast<std::uint8_t>(v);
        ++n;
    };
    const auto zero = [&](std::size_t i) { return i >= b.size() || b[i] == 0; };
    for (std::size_t done = 0, at = 0; at < b.size(); done = at) {
        while (at < b.size() && b[at] == 0) ++at;
        if (at == b.size()) break;
        std::size_t end = at + 1;
        while (end - at < 255 && !(zero(end) && zero(end + 1))) ++end;
        if (at - done > 255) return 0;
        put(at - done), put(end - at);
        for (; at < end; ++at) put(b[at]);
    }
    put(0), put(0);
    return n;
}

static_assert(pack_runs(default_attr, nullptr) != 0, "the defaults have a gap of more than 255 bytes");
inline constexpr auto default_attr_runs = [] {
    std::array<std::uint8_t, pack_runs(default_attr, nullptr)> runs{};
    pack_runs(default_attr, runs.data());
    return runs;
}();

struct Blocks {
    AttrBlock attr;
    UserBlock user;
};

// The state at program start: the attribute block's defaults and an empty user block.
constexpr void reset(Blocks& b) {
    b.attr = AttrBlock{};
    std::size_t at = 0;
    for (const std::uint8_t* run = default_attr_runs.data(); run[1] != 0; run += 2 + run[1]) {
        at += run[0];
        for (std::size_t i = 0; i < run[1]; ++i) b.attr[at++] = run[2 + i];
    }
    b.user = UserBlock{};
}

}  // namespace settings
