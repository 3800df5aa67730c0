#include "zqdump/text.hpp"

#include "settings/values.hpp"
#include "zqdump/fields.hpp"

namespace zqdump {
namespace {

using settings::Directive;
using settings::Extra;
using settings::Kind;
using settings::max_user_lines;

constexpr char lf = '\n';

// A part has a line at an index, none there (the index is skipped), or has ended.
enum class Got : std::uint8_t { line, none, end };

// The EXE's name as a comment can hold it: no control bytes, and short enough that the
// line is read as one.
void put_exe_name(Line& line, const char* name) {
    for (; *name && line.size < line_max - 1; ++name) {
        const auto b = static_cast<std::uint8_t>(*name);
        put(line, b < 0x20 || b == 0x7F ? '?' : *name);
    }
}

Got header_line(const Plan& p, std::size_t i, Line& line) {
    if (i == 0) {
        put_text(line, "; zq.cfg for ZQSET, written by ZQDUMP from ");
        put_exe_name(line, p.origin.exe_name);
    } else if (i == 1) {
        put_text(line, "; attribute block at ");
        put_decimal(line, p.origin.attr_at);
        put_text(line, ", user program block at ");
        put_decimal(line, p.origin.user_at);
    } else if (i == 2) {
        put_text(line, "; a line ';XX value' is a field at its default: delete the ';' to set it");
    } else {
        return Got::end;
    }
    return Got::line;
}

Got difference_line(const Plan& p, std::size_t i, Line& line) {
    if (!p.applied || i > field_count) return Got::end;
    if (i == 0) {
        put_text(line, "; no zq.cfg gives these fields as ZQ.EXE holds them; this one comes nearest:");
        return Got::line;
    }
    if (!field_differs(i - 1, *p.attr, *p.user, *p.applied)) return Got::none;
    put_difference(line, i - 1, *p.attr, *p.user, *p.applied);
    return Got::line;
}

// A text byte that no line can bring into the field comes out as '?'.
char word_byte(std::uint8_t b) { return settings::is_blank(b) || b == 0x1A ? '?' : static_cast<char>(b); }

char line_byte(const std::uint8_t* text, std::size_t i, std::size_t n, bool ends_lf) {
    const std::uint8_t b = text[i];
    if (b == 0x0D || b == 0x1A || (i == 0 && b == ' ')) return '?';
    if (b == 0x0A) return ends_lf && i + 1 == n ? lf : '?';
    return static_cast<char>(b);
}

// XS and XE keep their line's LF. A text without it comes from a line cut after 79 bytes
// right behind it: the spaces in between are skipped, and the LF is a line of its own.
void put_line_value(Line& line, const Directive& d, const std::uint8_t* text, std::size_t n) {
    const std::size_t room = settings::text_room(d);
    const bool keeps_lf = d.extra != Extra::cut_line_end;
    const bool ends_lf = keeps_lf && n > 0 && text[n - 1] == 0x0A;
    if (keeps_lf && !ends_lf && n < room) {
        while (line.size + n < line_max) put(line, ' ');
    } else {
        put(line, ' ');
    }
    for (std::size_t i = 0; i < n; ++i) put(line, line_byte(text, i, n, ends_lf));
}

void put_setting(Line& line, const Directive& d, const settings::AttrBlock& attr) {
    put(line, d.code[0]);
    put(line, d.code[1]);
    if (d.kind == Kind::hex) {
        put_text(line, " 0x");
        put_hex(line, settings::get_word(attr, d.at), 4);
        return;
    }
    if (d.kind == Kind::decimal) {
        put(line, ' ');
        put_decimal(line, settings::get_word(attr, d.at));
        return;
    }
    const std::uint8_t* text = attr.data() + settings::text_start(d);
    std::size_t n = 0;
    while (n < settings::text_room(d) && text[n] != 0) ++n;
    if (n == 0) return;
    if (d.kind == Kind::line) {
        put_line_value(line, d, text, n);
        return;
    }
    put(line, ' ');
    for (std::size_t i = 0; i < n; ++i) put(line, word_byte(text[i]));
}

// A field at its default is a comment that gives the default when its ';' is deleted. No
// line gives XS or XE empty, as they are by default: one with nothing after the code keeps
// its LF. Their comment says so, and deleting its ';' leaves a line that ZQSET ignores.
Got field_line(const Plan& p, std::size_t i, Line& line) {
    if (i >= directive_count) return Got::end;
    const std::size_t at = directive_in_order(p, i);
    const Directive& d = settings::directives[at];
    if (p.line[at]) {
        put_setting(line, d, *p.attr);
    } else if (d.kind == Kind::line && d.extra != Extra::cut_line_end) {
        put_text(line, "; ");
        put_setting(line, d, settings::default_attr);
        put_text(line, " is empty; a line of ");
        put_setting(line, d, settings::default_attr);
        put_text(line, " alone stores an LF");
    } else {
        put(line, ';');
        put_setting(line, d, settings::default_attr);
    }
    return Got::line;
}

// A comment, then the sections: each an UP line and its texts, 20 in all but the last.
Got user_line(const Plan& p, std::size_t i, Line& line) {
    if (p.sections == 0) return Got::end;
    if (i == 0) {
        put_text(line, "; ");
        put_decimal(line, p.sections);
        put_text(line, p.sections == 1 ? " UP section: the user program lines"
                                       : " UP sections (all but the last of 20 lines) leave the slots as they are");
        return Got::line;
    }
    const std::size_t section = (i - 1) / (1 + max_user_lines), slot = (i - 1) % (1 + max_user_lines);
    if (section >= p.sections || slot > section_lines(p, section)) return Got::end;
    if (slot == 0) {
        put_text(line, "UP");
        return Got::line;
    }
    std::uint8_t text[slot_reach];
    const std::size_t n = slot_text(p, slot, section, text);
    for (std::size_t k = 0; k < n; ++k) put(line, static_cast<char>(text[k]));
    return Got::line;
}

Got part_line(const Plan& p, Part part, std::size_t i, Line& line) {
    switch (part) {
    case Part::header: return header_line(p, i, line);
    case Part::differences: return difference_line(p, i, line);
    case Part::fields: return field_line(p, i, line);
    case Part::users: return user_line(p, i, line);
    case Part::end: break;
    }
    return Got::end;
}

}  // namespace

bool next_line(const Plan& plan, Cursor& cursor, Line& line) {
    while (cursor.part != Part::end) {
        line.size = 0;
        const Got got = part_line(plan, cursor.part, cursor.index++, line);
        if (got == Got::line) {
            if (line.size == 0 || line.bytes[line.size - 1] != lf) put(line, lf);
            return true;
        }
        if (got == Got::end) {
            cursor.part = static_cast<Part>(static_cast<int>(cursor.part) + 1);
            cursor.index = 0;
        }
    }
    return false;
}

}  // namespace zqdump
