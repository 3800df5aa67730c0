#include "zqcheck/findings.hpp"

#include <initializer_list>

#include "settings/sjis.hpp"
#include "settings/values.hpp"
#include "zqcheck/changes.hpp"

namespace zqcheck {
namespace {

using messages::accepted;
using messages::code;
using messages::group;
using messages::key;
using messages::number;
using messages::plain;
using messages::quoted;
using messages::slot;
using settings::Directive;
using settings::Ignored;
using settings::LineKind;
using settings::Outcome;
using settings::Piece;
using settings::Text;
using settings::Verdict;
namespace at = settings::at;

constexpr std::uint8_t lf = 0x0A;

using settings::Range;

// The user program count, which an UP line's section writes.
constexpr Range count_range{at::user_count, 2};

bool is_numeric(const Directive& d) {
    return d.kind == settings::Kind::decimal || d.kind == settings::Kind::hex;
}

// The attribute block bytes that a stored directive writes: its field (for EH and ED the ESC
// and the text, never the last byte), and for HA and HL the H product too.
std::size_t ranges_of(const Directive& d, Range* out) {
    if (!is_numeric(d)) {
        out[0] = {d.at, static_cast<std::uint32_t>(settings::text_start(d) - d.at + settings::text_room(d))};
        return 1;
    }
    out[0] = {d.at, d.width};
    if (d.extra != settings::Extra::h_by_20 && d.extra != settings::Extra::h_by_ha) return 1;
    out[1] = {at::h_product, 2};
    return 2;
}

// A user program line writes its text and the NUL after it.
Range slot_range(const Piece& p) {
    return {static_cast<std::uint32_t>(p.slot * settings::slot_size), p.stored + 1u};
}

void mark(Owner* owners, Range s, const Walk& w, Count line) {
    for (std::size_t i = 0; i < s.size; ++i)
        owners[s.at + i] = Owner{static_cast<OwnerCount>(w.piece), static_cast<OwnerCount>(line)};
}

struct Out {
    Finding* findings;
    std::size_t count;
    Count line;

    void add(FindingKind kind, Msg msg, std::initializer_list<Arg> args = {}) {
        if (count == max_findings) return;
        Finding& f = findings[count++];
        f.line = line;
        f.kind = kind;
        f.msg = msg;
        f.count = 0;
        for (const Arg& a : args)
            if (f.count < 4) f.args[f.count++] = a;
    }
};

Text trim_end(Text t) {
    while (t.size > 0 && settings::is_blank(t.bytes[t.size - 1])) --t.size;
    return t;
}
Text between(const std::uint8_t* from, const std::uint8_t* to) { return Text{from, static_cast<std::size_t>(to - from)}; }
Text after(Text whole, Text part) { return between(part.bytes + part.size, whole.bytes + whole.size); }

// Whether a cut after `cut` bytes falls between the two bytes of a double-byte character.
bool cuts_character(Text t, std::size_t cut) {
    std::size_t i = 0;
    while (i < cut) i += settings::is_lead_byte(t.bytes[i]) ? 2 : 1;
    return i > cut;
}

Arg value_arg(const Directive& d, std::uint16_t v) { return d.kind == settings::Kind::hex ? key(v) : number(v); }

bool is_lower(std::uint8_t b) { return b >= 'a' && b <= 'z'; }
std::uint8_t upper(std::uint8_t b) { return is_lower(b) ? static_cast<std::uint8_t>(b - 0x20) : b; }

constexpr std::uint8_t up_code[2] = {'U', 'P'};

// The code that two bytes name regardless of letter case: a directive's, or UP; null if none.
const std::uint8_t* known_code(std::uint8_t a, std::uint8_t b) {
    if (upper(a) == 'U' && upper(b) == 'P') return up_code;
    const Directive* d = settings::find_directive(upper(a), upper(b));
    return d ? reinterpret_cast<const std::uint8_t*>(d->code) : nullptr;
}

// Comment lines and lines of nothing but blanks give no finding.
bool quiet(const Piece& p) {
    if (p.kind != LineKind::ignored) return false;
    if (p.bytes[0] == ';') return true;
    for (std::size_t i = 0; i < p.length; ++i)
        if (!settings::is_blank(p.bytes[i])) return false;
    return true;
}

// A comment, whose text ZQSET never stores: a semicolon line, in a section or outside one.
bool is_comment(const Piece& p, std::size_t from) {
    return p.kind == LineKind::skipped || (p.kind == LineKind::ignored && from < p.length && p.bytes[from] == ';');
}

// Where a code would stand: the first two bytes, or the first alone before an LF.
Text code_place(const std::uint8_t* b, std::size_t n) { return Text{b, n >= 2 && b[1] != lf ? 2u : 1u}; }

void ignored_line(Out& o, const Piece& p) {
    const std::uint8_t* b = p.bytes;
    const std::size_t n = p.length;
    std::size_t i = 0;
    while (i < n && settings::is_blank(b[i])) ++i;
    if (i > 0) {
        const std::uint8_t* known = i + 1 < n ? known_code(b[i], b[i + 1]) : nullptr;
        if (!known) {
            o.add(FindingKind::ignored, Msg::blank_start);
            return;
        }
        o.add(FindingKind::ignored, Msg::blank_front, {plain(Text{b + i, 2})});
        if (b[i] != known[0] || b[i + 1] != known[1])
            o.add(FindingKind::ignored, Msg::lower_code, {plain(Text{b + i, 2}), plain(Text{known, 2})});
        return;
    }
    // A code in the right case would have made the line a directive or an UP line.
    const std::uint8_t* known = n >= 2 ? known_code(b[0], b[1]) : nullptr;
    if (known) o.add(FindingKind::ignored, Msg::lower_code, {plain(Text{b, 2}), plain(Text{known, 2})});
    else if (b[0] == 'U') o.add(FindingKind::ignored, Msg::not_up, {quoted(code_place(b, n))});
    else o.add(FindingKind::ignored, Msg::not_code, {quoted(code_place(b, n))});
}

void unknown_code(Out& o, const Piece& p) {
    const std::uint8_t* b = p.bytes;
    const std::size_t n = settings::length_before_nul(b, p.length);
    const Directive* lower = n >= 2 && is_lower(b[1]) ? settings::find_directive(b[0], upper(b[1])) : nullptr;
    if (n < 2 || settings::is_blank(b[1]))
        o.add(FindingKind::ignored, Msg::lone_group, {plain(Text{b, 1}), group(b[0])});
    else if (lower) o.add(FindingKind::ignored, Msg::lower_code, {plain(Text{b, 2}), code(*lower)});
    else o.add(FindingKind::ignored, Msg::unknown_code, {plain(Text{b, 2}), plain(Text{b, 1}), group(b[0])});
}

void ignored_directive(Out& o, const Piece& p) {
    const Outcome& r = p.outcome;
    if (r.why == Ignored::unknown_code) {
        unknown_code(o, p);
        return;
    }
    const Directive& d = *r.directive;
    if (r.why == Ignored::no_value) {
        if (d.kind == settings::Kind::word) o.add(FindingKind::ignored, Msg::no_word, {code(d)});
        else if (r.value.size == 0) o.add(FindingKind::ignored, Msg::no_value, {code(d)});
        else
            o.add(FindingKind::ignored, d.kind == settings::Kind::hex ? Msg::not_hex : Msg::not_decimal,
                  {code(d), plain(settings::word_value(r.value))});
        return;
    }
    const Text written = between(r.value.bytes, r.number.rest.bytes);
    if (r.number.wrapped)
        o.add(FindingKind::ignored, Msg::not_accepted_wrapped,
              {code(d), plain(written), value_arg(d, r.number.value), accepted(d)});
    else
        o.add(FindingKind::ignored, Msg::not_accepted, {code(d), plain(written), accepted(d)});
}

void number_altered(Out& o, const Directive& d, const Outcome& r) {
    const Text written = between(r.value.bytes, r.number.rest.bytes);
    const Arg stored = value_arg(d, r.number.value);
    if (r.number.wrapped) o.add(FindingKind::altered, Msg::wrapped, {code(d), plain(written), stored});
    if (r.number.digitless) o.add(FindingKind::altered, Msg::digitless, {code(d), plain(written)});
    const Text rest = trim_end(settings::skip_blanks(r.number.rest));
    if (rest.size > 0) o.add(FindingKind::altered, Msg::number_rest, {code(d), plain(written), stored, quoted(rest)});
}

// The first control byte that a field keeps as part of its text, or null. The LF that ends
// an XS or XE line is how every such line is stored, and is not one.
const std::uint8_t* control_in(Text t) {
    for (std::size_t i = 0; i < t.size; ++i)
        if (t.bytes[i] < 0x20 || t.bytes[i] == 0x7F) return t.bytes + i;
    return nullptr;
}

// The bytes of a word or line value that its field keeps, the line's LF apart.
Text stored_text(const Directive& d, Text t) {
    if (t.size > 0 && t.bytes[t.size - 1] == lf) --t.size;
    if (t.size > settings::text_room(d)) t.size = settings::text_room(d);
    return t;
}

void word_altered(Out& o, const Directive& d, const Outcome& r) {
    const Text word = r.taken;
    const std::size_t room = settings::text_room(d);
    if (word.size > room)
        o.add(FindingKind::altered, cuts_character(word, room) ? Msg::word_cut_inside : Msg::word_cut,
              {code(d), quoted(word), quoted(Text{word.bytes, room})});
    const Text more = trim_end(settings::skip_blanks(after(r.value, word)));
    if (more.size > 0) o.add(FindingKind::altered, Msg::word_more, {code(d), quoted(word), quoted(more)});
}

// Only the line's LF may be lost without a finding.
void line_altered(Out& o, const Directive& d, const Outcome& r) {
    Text t = r.taken;
    if (t.size > 0 && t.bytes[t.size - 1] == lf) --t.size;
    const std::size_t room = settings::text_room(d);
    if (t.size <= room) return;
    o.add(FindingKind::altered, cuts_character(t, room) ? Msg::line_cut_inside : Msg::line_cut,
          {code(d), number(room), number(t.size), quoted(Text{t.bytes + room, t.size - room})});
}

// What a NUL byte hides matters as far as the piece's value would have held it.
enum class Hidden : std::uint8_t { all, but_lf, but_blanks };

void nul_ends(Out& o, const Piece& p, const LineAt& place, Hidden counts) {
    const std::size_t n = settings::length_before_nul(p.bytes, p.length);
    if (n == p.length) return;
    Text hidden{p.bytes + n + 1, p.length - n - 1u};
    if (counts == Hidden::but_blanks) hidden = trim_end(hidden);
    if (counts == Hidden::but_lf && hidden.size > 0 && hidden.bytes[hidden.size - 1] == lf) --hidden.size;
    if (hidden.size == 0) return;
    o.add(FindingKind::altered, Msg::nul_ends, {number(place.before + n + 1), quoted(hidden)});
}

Hidden what_counts(const Directive& d) {
    if (d.kind != settings::Kind::line) return Hidden::but_blanks;
    return d.extra == settings::Extra::cut_line_end ? Hidden::but_lf : Hidden::all;
}

// A piece is replaced when later pieces hold every byte it wrote.
bool replaced(Out& o, const Judge& j, const Directive& d) {
    Range ranges[2];
    const std::size_t n = ranges_of(d, ranges);
    Count lines[2] = {0, 0};
    std::size_t count = 0;
    for (std::size_t s = 0; s < n; ++s) {
        for (std::size_t i = 0; i < ranges[s].size; ++i) {
            const Owner& w = j.owners->attr[ranges[s].at + i];
            if (w.piece <= j.walk.piece) return false;
            if (count == 0 || (count == 1 && lines[0] != w.line)) lines[count++] = w.line;
        }
    }
    if (count == 2 && lines[1] < lines[0]) {
        const Count l = lines[0];
        lines[0] = lines[1];
        lines[1] = l;
    }
    if (count == 1) o.add(FindingKind::replaced, Msg::by_line, {code(d), number(lines[0])});
    else o.add(FindingKind::replaced, Msg::by_lines, {code(d), number(lines[0]), number(lines[1])});
    return true;
}

// The directive of the piece that wrote a byte last: the row whose own field that piece holds.
const Directive* writer_of(const Judge& j, const Owner& w) {
    for (const Directive& d : settings::directives)
        if (j.owners->attr[d.at].piece == w.piece) return &d;
    return nullptr;
}

// Whether a row's value enters what a later row writes: HL multiplies by the HA field.
bool uses_value_of(const Directive& later, const Directive& d) {
    return later.extra == settings::Extra::h_by_ha && d.at == at::ha;
}

// A later directive of another code writes over part of what this one wrote, without its
// value: their order decides (HL, then HA: the H product becomes HA x 20, whatever HL says).
void order_dependent(Out& o, const Judge& j, const Directive& d) {
    Range ranges[2];
    const std::size_t n = ranges_of(d, ranges);
    for (std::size_t s = 0; s < n; ++s) {
        const Owner& w = j.owners->attr[ranges[s].at];
        if (w.piece <= j.walk.piece) continue;
        const Directive* later = writer_of(j, w);
        if (later == nullptr || later == &d || uses_value_of(*later, d)) continue;
        o.add(FindingKind::order, Msg::order_shared,
              {code(d), field_name(static_cast<std::uint16_t>(ranges[s].at)), code(*later), number(w.line)});
        return;
    }
}


void section_replaced(Out& o, const Judge& j) {
    const Owner& c = j.owners->attr[at::user_count];
    if (c.piece <= j.walk.piece) return;
    std::uint32_t first = 0, last = 0;
    for (std::uint32_t s = 1; s < settings::slot_count; ++s) {
        if (j.owners->slot_section[s] != j.walk.piece) continue;
        if (first == 0) first = s;
        last = s;
    }
    if (first == 0) o.add(FindingKind::replaced, Msg::section_gone, {number(c.line)});
    else if (first == last) o.add(FindingKind::replaced, Msg::section_one_left, {number(c.line), number(first)});
    else o.add(FindingKind::replaced, Msg::section_some_left, {number(c.line), number(first), number(last)});
}

// Where a marker in a finished block runs over a range: how much of it the piece wrote. In
// the attribute block the user program marker is looked for, in the user program block the
// attribute marker from slot 1 on.
enum class Share : std::uint8_t { none, part, whole };  // ordered: more is more

struct Block {
    const std::uint8_t* bytes;
    std::size_t size;
    const Owner* owners;
    std::size_t lowest;
    const std::uint8_t* marker;
    std::size_t marker_size;
};

Share marker_share(const Judge& j, bool in_user, Range s) {
    const Block b = in_user ? Block{j.blocks->user.data(), settings::user_size, j.owners->user, settings::slot_size,
                                    settings::attr_marker.data(), settings::attr_marker.size()}
                            : Block{j.blocks->attr.data(), settings::attr_size, j.owners->attr, 0,
                                    settings::user_marker.data(), settings::user_marker.size()};
    Share share = Share::none;
    std::size_t from = s.at + 1u >= b.marker_size ? s.at + 1u - b.marker_size : 0;
    if (from < b.lowest) from = b.lowest;
    for (std::size_t p = from; p < s.at + s.size && p + b.marker_size <= b.size; ++p) {
        std::size_t same = 0, mine = 0;
        while (same < b.marker_size && b.bytes[p + same] == b.marker[same]) ++same;
        if (same < b.marker_size) continue;
        for (std::size_t k = 0; k < b.marker_size; ++k) mine += b.owners[p + k].piece == j.walk.piece;
        if (mine == b.marker_size) return Share::whole;
        if (mine > 0) share = Share::part;
    }
    return share;
}

void directive_marker(Out& o, const Judge& j, const Directive& d) {
    Range ranges[2];
    const std::size_t n = ranges_of(d, ranges);
    Share share = Share::none;
    for (std::size_t s = 0; s < n; ++s) {
        const Share m = marker_share(j, false, ranges[s]);
        if (m > share) share = m;
    }
    if (share == Share::none) return;
    if (is_numeric(d)) o.add(FindingKind::marker, Msg::value_marker_part, {code(d)});
    else o.add(FindingKind::marker, share == Share::whole ? Msg::text_marker : Msg::text_marker_part, {code(d)});
}

void directive_findings(Out& o, const Judge& j, const Piece& p, const LineAt& place) {
    const Outcome& r = p.outcome;
    if (r.verdict != Verdict::stored) {
        ignored_directive(o, p);
        return;
    }
    const Directive& d = *r.directive;
    if (is_numeric(d)) number_altered(o, d, r);
    else if (d.kind == settings::Kind::word) word_altered(o, d, r);
    else line_altered(o, d, r);
    const std::uint8_t* control = is_numeric(d) ? nullptr : control_in(stored_text(d, r.taken));
    if (control) o.add(FindingKind::altered, Msg::control_byte, {code(d), plain(Text{control, 1})});
    nul_ends(o, p, place, what_counts(d));
    if (!replaced(o, j, d)) order_dependent(o, j, d);
    directive_marker(o, j, d);
}

void up_findings(Out& o, const Judge& j) {
    section_replaced(o, j);
    if (marker_share(j, false, count_range) != Share::none)
        o.add(FindingKind::marker, Msg::count_marker_part);
}

void user_findings(Out& o, const Judge& j, const Piece& p, const LineAt& place) {
    if (p.stored < p.text.size) {
        const Text lost{p.text.bytes + p.stored, p.text.size - p.stored};
        o.add(FindingKind::altered, p.stored < settings::slot_size - 1 ? Msg::user_cut_whole : Msg::user_cut,
              {number(p.stored), number(p.text.size), quoted(lost)});
    }
    if (const std::uint8_t* control = control_in(Text{p.text.bytes, p.stored}))
        o.add(FindingKind::altered, Msg::control_byte, {slot(p.slot), plain(Text{control, 1})});
    nul_ends(o, p, place, Hidden::but_lf);
    // The attribute marker holds no zero byte, so it never runs across the end of a text.
    if (marker_share(j, true, slot_range(p)) != Share::none)
        o.add(FindingKind::marker, Msg::slot_marker, {number(p.slot)});
}

}  // namespace

void scan_utf8(Utf8Scan& s, std::uint8_t b) {
    if (s.due > 0) {
        // The first byte after a lead byte has the range that it gave; the others 80 to BF.
        if (b < s.low || b > s.high) s.broken = true;
        s.low = 0x80;
        s.high = 0xBF;
        // U+FEFF, the byte order mark, EF BB BF, is no text.
        s.bom_bytes = s.bom_bytes == 1 && b == 0xBB ? 2 : s.bom_bytes == 2 && b == 0xBF ? 3 : 0;
        if (--s.due == 0 && s.three && s.bom_bytes != 3) s.wide = true;
        return;
    }
    if (b < 0x80) return;
    // A lead byte: the bytes that follow it, and the range of the first of them that keeps the
    // sequence the shortest form of a code point up to U+10FFFF that is not a surrogate.
    s.due = b < 0xC2 || b > 0xF4 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
    if (s.due == 0) s.broken = true;
    if (b == 0xE0) s.low = 0xA0;
    if (b == 0xF0) s.low = 0x90;
    if (b == 0xED) s.high = 0x9F;
    if (b == 0xF4) s.high = 0x8F;
    if (s.due == 3) s.wide = true;
    s.three = s.due == 2;
    s.bom_bytes = b == 0xEF;
}

bool starts_with_bom(const std::uint8_t* b, std::size_t n) {
    return n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
}

void step(Walk& w, const Piece& p) {
    ++w.piece;
    if (p.kind == LineKind::up) {
        w.section = w.piece;
        w.section_line = p.line;
        w.stored = 0;
    }
    if (p.kind == LineKind::user_text) ++w.stored;
}

void note(Owners& o, const Walk& w, const Piece& p) {
    Range ranges[2];
    std::size_t n = 0;
    Owner* owners = o.attr;
    if (p.kind == LineKind::directive && p.outcome.verdict == Verdict::stored) {
        n = ranges_of(*p.outcome.directive, ranges);
    } else if (p.kind == LineKind::up) {
        ranges[n++] = count_range;  // the section stores its count when it ends
    } else if (p.kind == LineKind::user_text) {
        owners = o.user;
        ranges[n++] = slot_range(p);
        o.slot_section[p.slot] = w.section;
    }
    for (std::size_t s = 0; s < n; ++s) mark(owners, ranges[s], w, p.line);
}

std::size_t judge(Judge& j, const Piece& p, const LineAt& place, Finding* out) {
    Out o{out, 0, p.line};
    if (place.before == 0 && place.pieces == 2) o.add(FindingKind::split, Msg::split_two, {number(place.bytes)});
    if (place.before == 0 && place.pieces > 2)
        o.add(FindingKind::split, Msg::split_more, {number(place.bytes), number(place.pieces - 1)});
    if (j.full_section != 0 && !quiet(p)) {
        o.add(FindingKind::section, Msg::section_full, {number(j.full_section)});
        j.full_section = 0;
    }
    step(j.walk, p);
    const bool bom = place.bom;
    if (bom) {
        o.add(FindingKind::bom, Msg::bom);
        j.bom = true;
    }
    if (place.utf8 && !is_comment(p, bom ? 3 : 0)) {
        o.add(FindingKind::encoding, Msg::utf8_line);
        j.utf8 = true;
    }
    switch (p.kind) {
    case LineKind::directive: directive_findings(o, j, p, place); break;
    case LineKind::ignored:
        if (!bom && !quiet(p)) ignored_line(o, p);
        break;
    case LineKind::up: up_findings(o, j); break;
    case LineKind::user_text:
        user_findings(o, j, p, place);
        if (j.walk.stored == settings::max_user_lines) j.full_section = j.walk.section_line;
        break;
    case LineKind::skipped: break;
    }
    return o.count;
}

Finding end_finding(Count line) { return Finding{line, FindingKind::end, Msg::after_end, 0, {}}; }

}  // namespace zqcheck
