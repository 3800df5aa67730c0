#pragma once
// The directives of zq.cfg: a line whose first byte names a directive group and whose second
// byte names the field. The table is the one description of every directive: its code, its
// value kind, the field it writes and the values it accepts.
#include <cstdint>

#include "settings/blocks.hpp"
#include "settings/values.hpp"

namespace settings {

enum class Kind : std::uint8_t { decimal, hex, word, line };

// What a row does besides storing its value.
enum class Extra : std::uint8_t {
    none,
    h_by_20,      // HA: the H product field becomes the value times 20
    h_by_ha,      // HL: the H product field becomes the HA field times the value
    esc_first,    // EH, ED: ESC, then the text in all but the first and last byte
    cut_line_end  // AA, AZ: the last LF, CR or 0x1A in the field becomes NUL
};

// The values that numeric rows accept: every word, or one of a few lists, each a bit set over
// 0..31. A row names its list by number, which keeps the table small on DOS.
enum class Accepts : std::uint8_t { any, off_on, fp_list, ha_list, sa_list };
template <typename... V>
constexpr std::uint32_t one_of(V... v) {
    return ((std::uint32_t{1} << v) | ...);
}
inline constexpr std::uint32_t value_sets[] = {0, one_of(0, 1), one_of(0, 1, 2), one_of(1, 2, 3, 5),
                                               one_of(0, 1, 9, 14, 25)};
constexpr std::uint32_t any_value = 0;

struct Directive {
    char code[2];
    Kind kind;
    Extra extra;
    std::uint16_t at;
    std::uint8_t width;
    Accepts accepts;
};

// The accepted values of a row as a bit set over 0..31; any_value accepts every word.
constexpr std::uint32_t accepted_values(const Directive& d) {
    return value_sets[static_cast<std::uint8_t>(d.accepts)];
}

inline constexpr Directive directives[] = {
    {{'S', 'A'}, Kind::decimal, Extra::none, at::sa, 2, Accepts::sa_list},
    {{'S', 'H'}, Kind::decimal, Extra::none, at::sh, 2, Accepts::off_on},
    {{'H', 'A'}, Kind::decimal, Extra::h_by_20, at::ha, 2, Accepts::ha_list},
    {{'H', 'B'}, Kind::decimal, Extra::none, at::hb, 2, Accepts::off_on},
    {{'H', 'L'}, Kind::decimal, Extra::h_by_ha, at::hl, 2, Accepts::any},
    {{'F', 'P'}, Kind::decimal, Extra::none, at::fp, 2, Accepts::fp_list},
    {{'F', 'E'}, Kind::decimal, Extra::none, at::fe, 2, Accepts::any},
    {{'D', 'F'}, Kind::decimal, Extra::none, at::df, 2, Accepts::off_on},
    {{'D', 'H'}, Kind::decimal, Extra::none, at::dh, 2, Accepts::off_on},
    {{'D', 'C'}, Kind::decimal, Extra::none, at::dc, 2, Accepts::off_on},
    {{'D', 'P'}, Kind::decimal, Extra::none, at::dp, 2, Accepts::off_on},
    {{'C', 'R'}, Kind::decimal, Extra::none, at::cr, 2, Accepts::any},
    {{'C', 'H'}, Kind::decimal, Extra::none, at::ch, 2, Accepts::any},
    {{'C', 'S'}, Kind::decimal, Extra::none, at::cs, 2, Accepts::any},
    {{'C', 'D'}, Kind::decimal, Extra::none, at::cd, 2, Accepts::any},
    {{'C', 'N'}, Kind::decimal, Extra::none, at::cn, 2, Accepts::any},
    {{'C', 'G'}, Kind::decimal, Extra::none, at::cg, 2, Accepts::any},
    {{'C', 'W'}, Kind::decimal, Extra::none, at::cw, 2, Accepts::any},
    {{'K', 'X'}, Kind::hex, Extra::none, at::kx, 2, Accepts::any},
    {{'K', 'E'}, Kind::hex, Extra::none, at::ke, 2, Accepts::any},
    {{'K', 'D'}, Kind::hex, Extra::none, at::kd, 2, Accepts::any},
    {{'K', 'S'}, Kind::hex, Extra::none, at::ks, 2, Accepts::any},
    {{'K', 'O'}, Kind::hex, Extra::none, at::ko, 2, Accepts::any},
    {{'K', 'G'}, Kind::hex, Extra::none, at::kg, 2, Accepts::any},
    {{'K', 'C'}, Kind::hex, Extra::none, at::kc, 2, Accepts::any},
    {{'K', 'R'}, Kind::hex, Extra::none, at::kr, 2, Accepts::any},
    {{'K', 'H'}, Kind::hex, Extra::none, at::kh, 2, Accepts::any},
    {{'T', 'S'}, Kind::decimal, Extra::none, at::ts, 2, Accepts::any},
    {{'E', 'H'}, Kind::word, Extra::esc_first, at::eh, at::escape_size, Accepts::any},
    {{'E', 'D'}, Kind::word, Extra::esc_first, at::ed, at::escape_size, Accepts::any},
    {{'X', 'S'}, Kind::line, Extra::none, at::xs, at::command_size, Accepts::any},
    {{'X', 'E'}, Kind::line, Extra::none, at::xe, at::command_size, Accepts::any},
    {{'A', 'A'}, Kind::line, Extra::cut_line_end, at::aa, at::archiver_size, Accepts::any},
    {{'A', 'Z'}, Kind::line, Extra::cut_line_end, at::az, at::archiver_size, Accepts::any},
};

// The row of a code, or null when the two bytes name no directive.
const Directive* find_directive(std::uint8_t group, std::uint8_t field);
bool accepts(const Directive& d, std::uint16_t value);

// Where the text of a word or line row goes, and how many bytes it can hold.
constexpr std::uint16_t text_start(const Directive& d) { return d.extra == Extra::esc_first ? d.at + 1 : d.at; }
constexpr std::uint8_t text_room(const Directive& d) {
    return d.extra == Extra::esc_first ? d.width - 2 : d.width;
}

// What one directive line did. The facts are kept as a by-product of applying the line; a
// reader that reports to no one ignores them.
enum class Verdict : std::uint8_t { stored, ignored };
enum class Ignored : std::uint8_t { none, unknown_code, no_value, not_accepted };

struct Outcome {
    const Directive* directive;  // null: the code names no directive
    Verdict verdict;
    Ignored why;
    Text value;       // the value text, from its first byte after the skipped blanks or spaces
    Number number;    // decimal and hex rows
    Text taken;       // word and line rows: the bytes that the field received, before any cut
};

// Applies one directive line to the attribute block, or ignores it; says in *outcome what it
// did.
void apply_directive(AttrBlock& attr, const std::uint8_t* line, std::size_t length, Outcome* outcome);

}  // namespace settings
