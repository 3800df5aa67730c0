#include "zqcheck/changes.hpp"

#include "messages/messages.hpp"
#include "po/texts.hpp"
#include "settings/blocks.hpp"
#include "settings/directives.hpp"

namespace zqcheck {
namespace {

using messages::Arg;
using messages::begin;
using messages::code;
using messages::end_line;
using messages::key;
using messages::number;
using messages::put_host;
using messages::put_message;
using messages::put_text;
using messages::quoted;
using messages::text_of;
using messages::To;
using texts::zqcheck::message;
using texts::zqcheck::Msg;

using settings::Directive;
using settings::Text;
namespace at = settings::at;

// How a field's value is written: as zq.cfg writes it, or for a range that ZQSET fills with
// zeros, how many of its bytes change.
enum class Style : std::uint8_t { decimal, key, text, zeroed };

struct Field {
    Arg name;  // a directive's code or a message; for slots the slot number
    bool slot;
    settings::Range range;  // in its block
    Style style;
};

Style style_of(const Directive& d) {
    if (d.kind == settings::Kind::decimal) return Style::decimal;
    return d.kind == settings::Kind::hex ? Style::key : Style::text;
}

// The field of the attribute block that begins at `at`. The rows of the directive table, the
// two words that ZQSET computes, the marker and the reserved ranges cover the whole block.
Field attr_field(std::uint16_t at) {
    for (const Directive& d : settings::directives)
        if (d.at == at) return {code(d), false, {at, d.width}, style_of(d)};
    if (at == at::h_product) return {text_of(message(Msg::h_product)), false, {at, 2}, Style::decimal};
    if (at == at::user_count) return {text_of(message(Msg::user_count)), false, {at, 2}, Style::decimal};
    if (at == 0) return {text_of(message(Msg::attr_marker)), false, {0, settings::attr_marker.size()}, Style::text};
    for (const settings::Range& r : settings::reserved)
        if (r.at == at) return {Arg{}, false, r, Style::zeroed};
    return {Arg{}, false, {at, 1}, Style::zeroed};  // not reached
}

// A text written up to its last byte that is not zero.
Text text_of_field(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0 && bytes[size - 1] == 0) --size;
    return Text{bytes, size};
}

bool differ(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return true;
    return false;
}

void report_zeroed(const Field& f, const std::uint8_t* was, const std::uint8_t* now) {
    std::uint32_t changed = 0;
    bool all_zero = true;
    for (std::size_t i = 0; i < f.range.size; ++i) {
        changed += was[i] != now[i];
        all_zero = all_zero && now[i] == 0;
    }
    const Arg args[] = {number(f.range.at), number(f.range.at + f.range.size - 1u), number(changed)};
    put_message(message(all_zero ? Msg::reserved_zeroed : Msg::reserved_changed), args, 3);
}

Arg value(const Field& f, const std::uint8_t* bytes) {
    if (f.style == Style::text) return quoted(text_of_field(bytes, f.range.size));
    const std::uint16_t v = settings::get_word(bytes, 0);
    return f.style == Style::key ? key(v) : number(v);
}

void report_field(const char* name, const Field& f, const std::uint8_t* was, const std::uint8_t* now) {
    begin(To::out);
    put_host(name);
    put_text(": ");
    if (f.style == Style::zeroed) {
        report_zeroed(f, was, now);
    } else {
        const Arg args[] = {f.name, value(f, was), value(f, now)};
        put_message(message(f.slot ? Msg::slot_change : Msg::change), args, 3);
    }
    end_line();
}

}  // namespace

Arg field_name(std::uint16_t at) { return attr_field(at).name; }

std::uint32_t report_changes(const char* name, const std::uint8_t* file_attr, const std::uint8_t* new_attr,
                             const std::uint8_t* file_user, const std::uint8_t* new_user) {
    std::uint32_t lines = 0;
    for (std::uint16_t at = 0; at < settings::attr_size;) {
        const Field f = attr_field(at);
        if (differ(file_attr + at, new_attr + at, f.range.size)) {
            report_field(name, f, file_attr + at, new_attr + at);
            ++lines;
        }
        at = static_cast<std::uint16_t>(at + f.range.size);
    }
    for (std::uint16_t slot = 0; slot < settings::slot_count; ++slot) {
        const std::uint16_t at = static_cast<std::uint16_t>(slot * settings::slot_size);
        const Field f{number(slot), true, {at, settings::slot_size}, Style::text};
        if (!differ(file_user + at, new_user + at, f.range.size)) continue;
        report_field(name, f, file_user + at, new_user + at);
        ++lines;
    }
    return lines;
}

}  // namespace zqcheck
