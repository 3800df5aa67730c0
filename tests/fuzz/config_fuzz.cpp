// The configuration stage over any text: whatever the bytes, the blocks keep their shape and
// nothing around them is written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "settings/blocks.hpp"
#include "settings/reader.hpp"
#include "tests/fuzz/pieces.hpp"

namespace {

using namespace settings;

using Input = zqfuzz::Pieces;
constexpr auto fill = zqfuzz::Pieces::fill;

constexpr std::size_t guard_size = 64;
constexpr std::uint8_t guard_byte = 0xA5;

// The guards stand directly around the blocks, so a write that runs up to 64 bytes past either end
// lands in memory the harness owns and shows as a byte that is no longer 0xA5.
struct Guarded {
    std::uint8_t before[guard_size];
    Blocks blocks;
    std::uint8_t after[guard_size];
};

void check(bool ok) {
    if (!ok) std::abort();
}

bool all_zero(const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] != 0) return false;
    return true;
}

// Once a NUL stands in the range, only NUL follows it.
bool zero_filled_after_text(const std::uint8_t* p, std::size_t n) {
    // With no NUL in the range, i ends at n and the empty rest passes, so a field filled to its
    // last byte is accepted.
    std::size_t i = 0;
    while (i < n && p[i] != 0) ++i;
    return all_zero(p + i, n - i);
}

bool holds(const std::uint8_t* p, std::size_t n, std::uint8_t b) {
    for (std::size_t i = 0; i < n; ++i)
        if (p[i] == b) return true;
    return false;
}

bool one_of(std::uint16_t v, std::initializer_list<std::uint16_t> list) {
    for (std::uint16_t x : list)
        if (v == x) return true;
    return false;
}

void check_attr(const AttrBlock& a) {
    for (std::size_t i = 0; i < attr_marker.size(); ++i) check(a[i] == attr_marker[i]);
    // The ranges are start and length: bytes 8 to 127, 210 to 217, 264 to 265 and 338 to 517 must
    // still be zero after any text.
    check(all_zero(&a[8], 120) && all_zero(&a[210], 8) && all_zero(&a[264], 2) &&
          all_zero(&a[338], 180));
    // Each of these fields takes ten bytes: ESC, eight bytes of NUL-padded text, and a last byte
    // that stays 0 even when the text fills all eight. Spaces and the controls 0x09 to 0x0D may
    // not appear in the text.
    for (std::size_t f : {at::eh, at::ed}) {
        check(a[f] == 0x1B && a[f + 9] == 0);
        check(zero_filled_after_text(&a[f + 1], 8));
        for (std::size_t i = 1; i < 9; ++i)
            check(a[f + i] != ' ' && (a[f + i] < 0x09 || a[f + i] > 0x0D));
    }
    for (std::size_t f : {at::xs, at::xe}) check(zero_filled_after_text(&a[f], at::command_size));
    for (std::size_t f : {at::aa, at::az}) {
        check(zero_filled_after_text(&a[f], at::archiver_size));
        for (std::uint8_t b : {0x0A, 0x0D, 0x1A}) check(!holds(&a[f], at::archiver_size, b));
    }
    check(one_of(get_word(a, at::sa), {0, 1, 9, 14, 25}));
    check(one_of(get_word(a, at::ha), {1, 2, 3, 5}));
    check(get_word(a, at::fp) <= 2);
    for (std::size_t f : {at::sh, at::hb, at::df, at::dh, at::dc, at::dp}) check(get_word(a, f) <= 1);
    // The later of HA and HL decides the product.
    const unsigned ha = get_word(a, at::ha), product = get_word(a, at::h_product);
    // The blocks don't record which line came last, so either product passes. With HA 5 and HL
    // 20000 that is 100, or 100000 cut to 16 bits, 34464.
    check(product == ha * 20 || product == ((ha * get_word(a, at::hl)) & 0xFFFF));
    check(get_word(a, at::user_count) <= max_user_lines);
}

void check_user(const UserBlock& u) {
    for (std::size_t i = 0; i < user_marker.size(); ++i) check(u[i] == user_marker[i]);
    check(all_zero(&u[user_marker.size()], slot_size - user_marker.size()));
    // Slot 0 holds the marker and zeros. Every later slot needs a NUL somewhere within it, so that
    // its text ends before the next slot.
    for (std::size_t s = 1; s < slot_count; ++s) check(holds(&u[s * slot_size], slot_size, 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Static, so the same memory serves every input; the guards and blocks are therefore set
    // afresh before each run.
    static Guarded g;
    for (std::uint8_t& b : g.before) b = guard_byte;
    for (std::uint8_t& b : g.after) b = guard_byte;
    reset(g.blocks);
    // The piece size runs from 1 to 13 and is never 0, which would make fill report no bytes while
    // input remains. An input of 27 bytes comes in pieces of 2.
    Input in{data, size, 0, 1 + size % 13};  // pieces of varying size cross the refills
    TextSource src = text_source(fill, &in);
    check(apply_config(g.blocks, src) == 0);
    check(src.at_end);
    for (std::uint8_t b : g.before) check(b == guard_byte);
    for (std::uint8_t b : g.after) check(b == guard_byte);
    check_attr(g.blocks.attr);
    check_user(g.blocks.user);
    return 0;
}
