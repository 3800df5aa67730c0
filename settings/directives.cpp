/*
 * Applies one configuration line to the attribute block. The first two bytes select a table row,
 * which decides how the rest is parsed, where it is stored and whether a second field changes with
 * it. A number is checked against the row's accepted values before anything is written, so an
 * ignored line leaves the block untouched.
 */
#include "settings/directives.hpp"

namespace settings {
namespace {

void store_number(AttrBlock& attr, const Directive& d, std::uint16_t v) {
    put_word(attr, d.at, v);
    if (d.extra == Extra::h_by_20) put_word(attr, at::h_product, static_cast<std::uint16_t>(v * 20));
    // Uses the HA stored so far, so order matters: HA 3 then HL 18 leaves 54, the reverse leaves
    // 60.
    if (d.extra == Extra::h_by_ha)
        put_word(attr, at::h_product, static_cast<std::uint16_t>(get_word(attr, at::ha) * v));
}

void store_text(AttrBlock& attr, const Directive& d, Text value) {
    // ESC first; the last byte of an escape field is never written, so it always ends in NUL.
    if (d.extra == Extra::esc_first) attr[d.at] = 0x1B;
    const std::size_t to = text_start(d), room = text_room(d);
    for (std::size_t i = 0; i < room; ++i) attr[to + i] = i < value.size ? value.bytes[i] : 0;
    if (d.extra != Extra::cut_line_end) return;
    for (std::size_t i = room; i-- > 0;) {
        const std::uint8_t b = attr[to + i];
        if (b == 0x0A || b == 0x0D || b == 0x1A) {
            attr[to + i] = 0;
            break;
        }
    }
}

}  // namespace

const Directive* find_directive(std::uint8_t group, std::uint8_t field) {
    for (const Directive& d : directives)
        if (static_cast<std::uint8_t>(d.code[0]) == group && static_cast<std::uint8_t>(d.code[1]) == field)
            return &d;
    return nullptr;
}

bool accepts(const Directive& d, std::uint16_t v) {
    const std::uint32_t set = accepted_values(d);
    // The range test must come first, because shifting a 32-bit value by 32 or more is undefined.
    return set == any_value || (v < 32 && ((set >> v) & 1) != 0);
}

void apply_directive(AttrBlock& attr, const std::uint8_t* line, std::size_t length, Outcome* outcome) {
    Outcome& o = *outcome;
    // Set before any parsing, so that each early return below already carries its verdict and
    // reason.
    o.verdict = Verdict::ignored;
    o.why = Ignored::unknown_code;
    if (length < 2 || (o.directive = find_directive(line[0], line[1])) == nullptr) return;
    const Directive& d = *o.directive;
    const Text rest{line + 2, length - 2};
    o.why = Ignored::no_value;
    if (d.kind == Kind::decimal || d.kind == Kind::hex) {
        o.value = skip_blanks(rest);
        if (!read_number(rest, d.kind == Kind::hex ? 16 : 10, &o.number)) return;
        if (!accepts(d, o.number.value)) {
            o.why = Ignored::not_accepted;
            return;
        }
        store_number(attr, d, o.number.value);
    } else {
        o.value = d.kind == Kind::word ? skip_blanks(rest) : line_value(rest);
        o.taken = d.kind == Kind::word ? word_value(rest) : o.value;
        // An empty word keeps the old field, while an empty line value is stored and clears it.
        if (d.kind == Kind::word && o.taken.size == 0) return;
        store_text(attr, d, o.taken);
    }
    o.verdict = Verdict::stored;
    o.why = Ignored::none;
}

}  // namespace settings
