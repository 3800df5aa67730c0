/*
 * Applies one line of zq.cfg to the attribute block by looking up its two-letter code in a table.
 * The row gives the kind of value, its place in the block and any extra effect; the value is then
 * parsed, checked and stored as a word or as text. Unknown codes and refused values leave the
 * block unchanged. Since HA and HL also write a shared product field, the order of their lines
 * matters.
 */
#include "zqset/directives.hpp"

#include "zqset/values.hpp"

namespace zqset {
namespace {

enum class Kind : std::uint8_t { decimal, hex, word, line };

// What a row does besides storing its value.
enum class Extra : std::uint8_t {
    none,
    h_by_20,      // HA: the H product field becomes the value times 20
    h_by_ha,      // HL: the H product field becomes the HA field times the value
    esc_first,    // EH, ED: ESC, then the text in all but the first and last byte
    cut_line_end  // AA, AZ: the last LF, CR or 0x1A in the field becomes NUL
};

constexpr std::uint32_t any = 0;

// Accepted values of a numeric row, as a bit set over 0..31; any accepts every word.
template <typename... V>
constexpr std::uint32_t one_of(V... v) {
    // Each value must be below 32, the width of the set. For example, one_of(1, 2, 3, 5) gives 2 +
    // 4 + 8 + 32 = 0x2E.
    return ((std::uint32_t{1} << v) | ...);
}

struct Directive {
    char code[2];
    Kind kind;
    Extra extra;
    // Offset of the field in the attribute block. The width below counts bytes and is used only
    // for text; numbers are stored as words whatever it says.
    std::uint16_t at;
    std::uint8_t width;
    std::uint32_t accepted;
};

using K = Kind;
using E = Extra;

// The first letter of a code must also have a case in dispatch in config.cpp, or its lines never
// get here. Codes are matched in upper case only.
constexpr Directive table[] = {
    {{'S', 'A'}, K::decimal, E::none, at::sa, 2, one_of(0, 1, 9, 14, 25)},
    {{'S', 'H'}, K::decimal, E::none, at::sh, 2, one_of(0, 1)},
    {{'H', 'A'}, K::decimal, E::h_by_20, at::ha, 2, one_of(1, 2, 3, 5)},
    {{'H', 'B'}, K::decimal, E::none, at::hb, 2, one_of(0, 1)},
    {{'H', 'L'}, K::decimal, E::h_by_ha, at::hl, 2, any},
    {{'F', 'P'}, K::decimal, E::none, at::fp, 2, one_of(0, 1, 2)},
    {{'F', 'E'}, K::decimal, E::none, at::fe, 2, any},
    {{'D', 'F'}, K::decimal, E::none, at::df, 2, one_of(0, 1)},
    {{'D', 'H'}, K::decimal, E::none, at::dh, 2, one_of(0, 1)},
    {{'D', 'C'}, K::decimal, E::none, at::dc, 2, one_of(0, 1)},
    {{'D', 'P'}, K::decimal, E::none, at::dp, 2, one_of(0, 1)},
    {{'C', 'R'}, K::decimal, E::none, at::cr, 2, any},
    {{'C', 'H'}, K::decimal, E::none, at::ch, 2, any},
    {{'C', 'S'}, K::decimal, E::none, at::cs, 2, any},
    {{'C', 'D'}, K::decimal, E::none, at::cd, 2, any},
    {{'C', 'N'}, K::decimal, E::none, at::cn, 2, any},
    {{'C', 'G'}, K::decimal, E::none, at::cg, 2, any},
    {{'C', 'W'}, K::decimal, E::none, at::cw, 2, any},
    {{'K', 'X'}, K::hex, E::none, at::kx, 2, any},
    {{'K', 'E'}, K::hex, E::none, at::ke, 2, any},
    {{'K', 'D'}, K::hex, E::none, at::kd, 2, any},
    {{'K', 'S'}, K::hex, E::none, at::ks, 2, any},
    {{'K', 'O'}, K::hex, E::none, at::ko, 2, any},
    {{'K', 'G'}, K::hex, E::none, at::kg, 2, any},
    {{'K', 'C'}, K::hex, E::none, at::kc, 2, any},
    {{'K', 'R'}, K::hex, E::none, at::kr, 2, any},
    {{'K', 'H'}, K::hex, E::none, at::kh, 2, any},
    {{'T', 'S'}, K::decimal, E::none, at::ts, 2, any},
    {{'E', 'H'}, K::word, E::esc_first, at::eh, at::escape_size, any},
    {{'E', 'D'}, K::word, E::esc_first, at::ed, at::escape_size, any},
    {{'X', 'S'}, K::line, E::none, at::xs, at::command_size, any},
    {{'X', 'E'}, K::line, E::none, at::xe, at::command_size, any},
    {{'A', 'A'}, K::line, E::cut_line_end, at::aa, at::archiver_size, any},
    {{'A', 'Z'}, K::line, E::cut_line_end, at::az, at::archiver_size, any},
};

const Directive* find_directive(std::uint8_t group, std::uint8_t field) {
    for (const Directive& d : table)
        if (static_cast<std::uint8_t>(d.code[0]) == group &&
            static_cast<std::uint8_t>(d.code[1]) == field)
            return &d;
    return nullptr;
}

bool accepts(const Directive& d, std::uint16_t v) {
    // The test against 32 comes first because a shift by the full width or more is undefined; 33
    // is therefore refused by a row with a set.
    return d.accepted == any || (v < 32 && ((d.accepted >> v) & 1) != 0);
}

void store_number(AttrBlock& attr, const Directive& d, std::uint16_t v) {
    put_word(attr, d.at, v);
    // HA 2 sets the product to 40, and a following HL 25 makes it 50. In the reverse order the HA
    // line comes last and leaves 40, so the effect of HL on the product is lost. Products keep
    // their low 16 bits.
    if (d.extra == Extra::h_by_20) put_word(attr, at::h_product, static_cast<std::uint16_t>(v * 20));
    if (d.extra == Extra::h_by_ha)
        put_word(attr, at::h_product, static_cast<std::uint16_t>(get_word(attr, at::ha) * v));
}

void store_text(AttrBlock& attr, const Directive& d, Text value) {
    std::size_t to = d.at, room = d.width;
    if (d.extra == Extra::esc_first) {
        attr[to++] = 0x1B;
        room -= 2;  // the last byte is never written: the field always ends in NUL
    }
    // Writes the whole room, so a short value leaves nothing of a longer earlier one; a value
    // beyond the room is cut.
    for (std::size_t i = 0; i < room; ++i)
        attr[to + i] = i < value.size ? value.bytes[i] : 0;
    if (d.extra != Extra::cut_line_end) return;
    // Searches backwards past the NUL padding and clears only the last match, so an earlier one
    // would stay in the text.
    for (std::size_t i = room; i-- > 0;) {
        const std::uint8_t b = attr[to + i];
        if (b == 0x0A || b == 0x0D || b == 0x1A) {
            attr[to + i] = 0;
            break;
        }
    }
}

}  // namespace

void apply_directive(AttrBlock& attr, const LineBuf& line) {
    std::size_t len = 0;
    while (len < line.size() && line[len] != 0) ++len;
    // A blank line holds just its LF and stops here, before two code bytes are read.
    if (len < 2) return;
    const Directive* d = find_directive(line[0], line[1]);
    if (d == nullptr) return;
    const Text rest{line.data() + 2, len - 2};
    if (d->kind == Kind::decimal || d->kind == Kind::hex) {
        std::uint16_t v = 0;
        if (!read_number(rest, d->kind == Kind::hex ? 16 : 10, &v) || !accepts(*d, v)) return;
        store_number(attr, *d, v);
        return;
    }
    const Text value = d->kind == Kind::word ? word_value(rest) : line_value(rest);
    // A word directive without a value keeps the old field, while an empty line value goes on and
    // clears it.
    if (d->kind == Kind::word && value.size == 0) return;
    store_text(attr, *d, value);
}

}  // namespace zqset
