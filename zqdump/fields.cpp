/*
 * Cuts the attribute block and the user program block into numbered fields, so that two pairs of
 * blocks can be compared and described piece by piece. place() turns a field number into a byte
 * range and a way to show it; field_differs() compares that range in both pairs, and
 * put_difference() writes the comment line for it. put_name() relies on the same numbering, so the
 * two must change together.
 */
#include "zqdump/fields.hpp"

namespace zqdump {
namespace {

using settings::AttrBlock;
using settings::Blocks;
using settings::UserBlock;

enum class Show : std::uint8_t { decimal, key, bytes };

// Where a field's bytes are, and how its value is shown.
struct Place {
    bool user;  // in the user program block, else in the attribute block
    settings::Range range;
    Show show;
};

// Field numbers: the attribute marker, the directives' fields in table order, the H
// product, the reserved ranges, the user program count, the slots from 0 on.
constexpr std::size_t reserved_count = sizeof settings::reserved / sizeof settings::reserved[0];
// The 1 is the attribute marker, field 0. Each constant below builds on the one before, so a new
// group of fields shifts those behind it.
constexpr std::size_t h_field = 1 + directive_count;
constexpr std::size_t first_reserved = h_field + 1;
constexpr std::size_t count_field = first_reserved + reserved_count;
constexpr std::size_t first_slot = count_field + 1;
// Ties the numbering to field_count, where the reserved ranges are written as a plain 4: a fifth
// range stops the build here.
static_assert(first_slot + settings::slot_count == field_count);

// The tests go upwards, each relying on those before it, and what is left counts as a slot, so f
// must be below field_count.
Place place(std::size_t f) {
    if (f == 0) return {false, {0, settings::attr_marker.size()}, Show::bytes};
    if (f < h_field) {
        const settings::Directive& d = settings::directives[f - 1];
        const Show show = d.kind == settings::Kind::decimal ? Show::decimal
                          : d.kind == settings::Kind::hex   ? Show::key
                                                            : Show::bytes;
        return {false, {d.at, d.width}, show};
    }
    if (f == h_field) return {false, {settings::at::h_product, 2}, Show::decimal};
    if (f < count_field) {
        return {false, settings::reserved[f - first_reserved], Show::bytes};
    }
    if (f == count_field) return {false, {settings::at::user_count, 2}, Show::decimal};
    return {true, {static_cast<std::uint32_t>((f - first_slot) * settings::slot_size), settings::slot_size},
            Show::bytes};
}

void put_name(Line& line, std::size_t f) {
    if (f == 0) {
        put_text(line, "attribute marker");
    } else if (f < h_field) {
        put(line, settings::directives[f - 1].code[0]);
        put(line, settings::directives[f - 1].code[1]);
    } else if (f == h_field) {
        put_text(line, "H product");
    } else if (f < count_field) {
        const settings::Range& r = settings::reserved[f - first_reserved];
        put_text(line, "reserved bytes ");
        put_decimal(line, r.at);
        put(line, '-');
        // The last byte is included: a range at 10 of size 4 is shown as 10-13.
        put_decimal(line, r.at + r.size - 1u);
    } else if (f == count_field) {
        put_text(line, "user program count");
    } else {
        put_text(line, "user program slot ");
        put_decimal(line, static_cast<std::uint32_t>(f - first_slot));
    }
}

const std::uint8_t* bytes_of(const Place& p, const AttrBlock& attr, const UserBlock& user) {
    return (p.user ? user.data() : attr.data()) + p.range.at;
}

void put_value(Line& line, Show show, const std::uint8_t* b) {
    // Reads a whole word, so put_difference() calls this only for decimal and key fields.
    const std::uint16_t word = settings::get_word(b, 0);
    if (show == Show::key) {
        put_text(line, "0x");
        put_hex(line, word, 4);
    } else {
        put_decimal(line, word);
    }
}

}  // namespace

bool field_differs(std::size_t f, const AttrBlock& attr, const UserBlock& user, const Blocks& other) {
    const Place p = place(f);
    const std::uint8_t* a = bytes_of(p, attr, user);
    const std::uint8_t* b = bytes_of(p, other.attr, other.user);
    for (std::size_t i = 0; i < p.range.size; ++i)
        if (a[i] != b[i]) return true;
    return false;
}

void put_difference(Line& line, std::size_t f, const AttrBlock& attr, const UserBlock& user,
                    const Blocks& other) {
    const Place p = place(f);
    const std::uint8_t* a = bytes_of(p, attr, user);
    const std::uint8_t* b = bytes_of(p, other.attr, other.user);
    put_text(line, "; ");
    put_name(line, f);
    if (p.show != Show::bytes) {
        put_text(line, ": ZQ.EXE holds ");
        put_value(line, p.show, a);
        put_text(line, ", this file gives ");
        put_value(line, p.show, b);
        return;
    }
    // Finds the first byte that differs: 01 02 03 against 01 05 03 gives 1. The bound stops it at
    // the last byte, so i stays inside the range even for equal fields.
    std::size_t i = 0;
    while (i + 1 < p.range.size && a[i] == b[i]) ++i;
    put_text(line, ", byte ");
    put_decimal(line, static_cast<std::uint32_t>(i));
    put_text(line, ": ZQ.EXE holds 0x");
    put_hex(line, a[i], 2);
    put_text(line, ", this file gives 0x");
    put_hex(line, b[i], 2);
}

}  // namespace zqdump
