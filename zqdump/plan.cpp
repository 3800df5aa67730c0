#include "zqdump/plan.hpp"

namespace zqdump {
namespace {

using settings::at::h_product;
using settings::get_word;
using settings::max_user_lines;
using settings::slot_size;

bool differs_from_default(const settings::AttrBlock& attr, const settings::Directive& d) {
    for (std::size_t i = d.at; i < d.at + d.width; ++i)
        if (attr[i] != settings::default_attr[i]) return true;
    return false;
}

std::size_t index_of(char group, char field) {
    return static_cast<std::size_t>(settings::find_directive(group, field) - settings::directives);
}

// The later of HA and HL decides the H product: HA gives HA x 20, HL gives HA x HL. When it is
// HA x 20 alone, HA comes last, also after an HL that is only a comment: deleting its ';'
// must not change the product.
void order_h_lines(const settings::AttrBlock& attr, Plan& p) {
    const std::size_t ha = index_of('H', 'A'), hl = index_of('H', 'L');
    const unsigned a = get_word(attr, settings::at::ha), product = get_word(attr, h_product);
    const bool by_20 = product == ((a * 20) & 0xFFFF);
    const bool by_hl = product == ((a * get_word(attr, settings::at::hl)) & 0xFFFF);
    if (by_hl && !by_20) p.line[hl] = true;
    if (by_20 && !by_hl) p.ha_last = p.line[ha] = true;
}

// A slot holds the text of its last write up to the first NUL; behind it, each NUL up to
// the last byte that is not NUL ends an earlier, longer text (one write leaves one NUL).
const std::uint8_t* slot_bytes(const Plan& p, std::size_t slot) { return p.user->data() + slot * slot_size; }

std::size_t text_end(const std::uint8_t* s) {
    std::size_t n = 0;
    while (n < slot_reach && s[n] != 0) ++n;
    return n;
}

std::size_t remains_end(const std::uint8_t* s, std::size_t text) {
    std::size_t e = slot_reach;
    while (e > text && s[e - 1] == 0) --e;
    return e;
}

// Position slot_reach counts as NUL: no write reaches past it.
bool is_end(const std::uint8_t* s, std::size_t pos) { return pos == slot_reach || s[pos] == 0; }

std::uint8_t count_layers(const std::uint8_t* s) {
    const std::size_t text = text_end(s), end = remains_end(s, text);
    if (text == 0 && end == 0) return 0;
    std::uint8_t n = 1;
    for (std::size_t pos = text + 1; pos <= end; ++pos) n = static_cast<std::uint8_t>(n + is_end(s, pos));
    return n;
}

// The length of the layer'th text, the oldest (longest) first.
std::size_t layer_length(const std::uint8_t* s, std::size_t layer) {
    const std::size_t text = text_end(s);
    std::size_t seen = 0;
    for (std::size_t pos = remains_end(s, text); pos > text; --pos)
        if (is_end(s, pos) && seen++ == layer) return pos;
    return text;
}

// A byte that no user program line can store there comes out as '?'.
std::uint8_t storable(const std::uint8_t* s, std::size_t pos) {
    const std::uint8_t b = s[pos];
    const bool bad = b == 0x0A || b == 0x0D || b == 0x1A || (pos == 0 && b == ';');
    return bad ? '?' : b;
}

void plan_sections(Plan& p) {
    const std::uint16_t count = get_word(*p.attr, settings::at::user_count);
    p.count = static_cast<std::uint8_t>(count < max_user_lines ? count : max_user_lines);
    p.sections = p.count > 0 ? 1 : 0;
    // Every section but the last stores all twenty slots; the last one only count of them.
    for (std::size_t slot = 1; slot <= max_user_lines; ++slot) {
        const std::uint8_t n = p.layers[slot] = count_layers(slot_bytes(p, slot));
        const std::size_t needed = n == 0 ? 0 : n + (slot > p.count ? 1 : 0);
        if (needed > p.sections) p.sections = static_cast<std::uint8_t>(needed);
    }
}

}  // namespace

void make_plan(const settings::AttrBlock& attr, const settings::UserBlock& user, const Origin& origin,
               Plan* plan) {
    Plan& p = *plan;
    p = Plan{&attr, &user, origin, nullptr, {}, false, 0, 0, {}};
    for (std::size_t i = 0; i < directive_count; ++i) p.line[i] = differs_from_default(attr, settings::directives[i]);
    order_h_lines(attr, p);
    plan_sections(p);
}

std::size_t directive_in_order(const Plan& p, std::size_t i) {
    const std::size_t ha = index_of('H', 'A'), hl = index_of('H', 'L');
    if (!p.ha_last || i < ha || i > hl) return i;
    return i == hl ? ha : i + 1;
}

std::size_t section_lines(const Plan& p, std::size_t section) {
    return section + 1 < p.sections ? max_user_lines : p.count;
}

// A slot that needs fewer texts than its sections store gets empty ones first: every later
// write covers them. Hidden bytes of a text, which a later one covers, are '.'.
std::size_t slot_text(const Plan& p, std::size_t slot, std::size_t section, std::uint8_t* text) {
    const std::size_t writes = slot <= p.count ? p.sections : p.sections - 1u;
    const std::size_t layers = p.layers[slot], empty = writes - layers;
    if (section < empty) return 0;
    const std::uint8_t* s = slot_bytes(p, slot);
    const std::size_t layer = section - empty, length = layer_length(s, layer);
    const std::size_t covered = layer + 1 < layers ? layer_length(s, layer + 1) + 1 : 0;
    for (std::size_t i = 0; i < length; ++i) text[i] = i < covered ? '.' : storable(s, i);
    return length;
}

}  // namespace zqdump
