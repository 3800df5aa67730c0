#include "settings/reader.hpp"

#include "settings/sjis.hpp"

namespace settings {
namespace {

constexpr std::uint8_t lf = 0x0A, cr = 0x0D, eof_mark = 0x1A;

int next_byte(TextSource& src) {
    if (src.at_end || src.failed) return -1;
    if (src.pos == src.len) {
        std::size_t got = 0;
        if (src.fill(src.context, src.buf.data(), src.buf.size(), &got) != 0) {
            src.failed = true;
            return -1;
        }
        if (got == 0) {
            src.at_end = true;
            return -1;
        }
        src.pos = 0;
        src.len = got;
    }
    return src.buf[src.pos++];
}

// A slot holds 59 bytes and a NUL; a longer text is cut there, or one byte earlier so that
// no double-byte character is split.
std::size_t fit_slot(const std::uint8_t* text, std::size_t len) {
    constexpr std::size_t room = slot_size - 1;
    if (len <= room) return len;
    std::size_t i = 0;
    while (i < room - 1) i += is_lead_byte(text[i]) ? 2 : 1;
    return i == room - 1 && is_lead_byte(text[i]) ? room - 1 : room;
}

// The reading of one text. A reading that reports to no observer keeps no record of its
// pieces: ZQSET pays nothing for the observer.
template <bool observed>
struct Reading {
    Blocks& blocks;
    TextSource& src;
    const Observer* observer;
    LineBuf line;
    Piece piece;
};

template <bool observed>
bool next_piece(Reading<observed>& r) {
    const std::size_t n = read_line(r.src, r.line);
    r.piece.length = static_cast<std::uint8_t>(n);
    return n != 0;
}

// Reports the piece just handled, and counts the physical lines for the next one.
template <bool observed>
void tell(Reading<observed>& r, LineKind kind) {
    if constexpr (observed) {
        r.piece.kind = kind;
        r.piece.bytes = r.line.data();
        r.observer->report(r.observer->context, r.piece);
        if (r.line[r.piece.length - 1] == lf) {
            ++r.piece.line;
            r.piece.index = 0;
        } else {
            ++r.piece.index;
        }
    }
}

template <bool observed>
void store_user_line(Reading<observed>& r, std::size_t slot) {
    std::size_t len = length_before_nul(r.line.data(), r.piece.length);
    while (len > 0 && (r.line[len - 1] == lf || r.line[len - 1] == cr || r.line[len - 1] == eof_mark))
        --len;
    const std::size_t kept = fit_slot(r.line.data(), len);
    std::uint8_t* dst = r.blocks.user.data() + slot * slot_size;
    for (std::size_t i = 0; i < kept; ++i) dst[i] = r.line[i];
    dst[kept] = 0;
    if constexpr (observed) {
        r.piece.slot = static_cast<std::uint8_t>(slot);
        r.piece.text = Text{r.line.data(), len};
        r.piece.stored = static_cast<std::uint8_t>(kept);
    }
}

// The lines after an UP line, up to the twentieth stored one; semicolon lines are skipped.
template <bool observed>
void read_user_section(Reading<observed>& r) {
    std::uint16_t count = 0;
    while (count < max_user_lines) {
        if (!next_piece(r)) break;
        if (r.line[0] == ';') {
            tell(r, LineKind::skipped);
            continue;
        }
        ++count;
        store_user_line(r, count);
        tell(r, LineKind::user_text);
    }
    put_word(r.blocks.attr, at::user_count, count);
}

template <bool observed>
void dispatch(Reading<observed>& r) {
    switch (r.line[0]) {
    case 'A': case 'C': case 'D': case 'E': case 'F':
    case 'H': case 'K': case 'S': case 'T': case 'X':
        apply_directive(r.blocks.attr, r.line.data(), length_before_nul(r.line.data(), r.piece.length),
                        &r.piece.outcome);
        tell(r, LineKind::directive);
        break;
    case 'U':
        if (r.line[1] == 'P') {
            tell(r, LineKind::up);
            read_user_section(r);
            break;
        }
        [[fallthrough]];
    default:
        tell(r, LineKind::ignored);
        break;
    }
}

template <bool observed>
int read_config(Blocks& blocks, TextSource& src, const Observer* observer) {
    for (std::size_t i = 0; i < user_marker.size(); ++i) blocks.user[i] = user_marker[i];
    Reading<observed> r{blocks, src, observer, {}, {}};
    r.piece.line = 1;
    for (;;) {
        if (!next_piece(r)) return src.at_end ? 0 : 1;
        dispatch(r);
        if (src.at_end) return 0;
    }
}

}  // namespace

std::size_t length_before_nul(const std::uint8_t* bytes, std::size_t cap) {
    std::size_t n = 0;
    while (n < cap && bytes[n] != 0) ++n;
    return n;
}

std::size_t read_line(TextSource& src, LineBuf& line) {
    std::size_t n = 0;
    while (n < max_line) {
        const int c = next_byte(src);
        if (c < 0) break;
        if (c == cr) continue;
        if (c == eof_mark) {
            src.at_end = src.end_mark = true;
            break;
        }
        line[n++] = static_cast<std::uint8_t>(c);
        if (c == lf) break;
    }
    if (src.failed) n = 0;  // a line broken by a read error is not handed on
    line[n] = 0;
    return n;
}

int apply_config(Blocks& blocks, TextSource& src) { return read_config<false>(blocks, src, nullptr); }

int apply_config(Blocks& blocks, TextSource& src, const Observer& observer) {
    return read_config<true>(blocks, src, &observer);
}

}  // namespace settings
