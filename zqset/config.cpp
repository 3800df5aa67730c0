/*
 * Turns the text of zq.cfg into changes to the attribute and user program blocks. Bytes pass from
 * a TextSource through its buffer into lines, and the first byte of a line selects a directive or,
 * for UP, a reader that takes the following lines from the same source. The source's end and
 * failure flags are shared by these steps and, once set, stop further reading.
 */
#include "zqset/config.hpp"

#include "platform/file.hpp"
#include "zqset/directives.hpp"

namespace zqset {
namespace {

constexpr std::uint8_t lf = 0x0A, cr = 0x0D, eof_mark = 0x1A;

// The end and an error both give -1; only the flags tell them apart. pos and len start equal, so
// the first call fills the buffer.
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

std::size_t text_length(const LineBuf& line) {
    std::size_t n = 0;
    while (line[n] != 0) ++n;
    return n;
}

bool is_lead_byte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A slot holds 59 bytes and a NUL; a longer text is cut there, or one byte earlier so that
// no double-byte character is split.
std::size_t fit_slot(const LineBuf& line, std::size_t len) {
    constexpr std::size_t room = slot_size - 1;
    if (len <= room) return len;
    // Steps by whole characters, since a trail byte can look like a lead byte. With room 59, a
    // lead byte at index 58 would lose its partner, so 58 bytes stay; a pair at 57 and 58 fits, so
    // 59 stay.
    std::size_t i = 0;
    while (i < room - 1) i += is_lead_byte(line[i]) ? 2 : 1;
    return i == room - 1 && is_lead_byte(line[i]) ? room - 1 : room;
}

void store_user_line(UserBlock& user, std::size_t slot, const LineBuf& line) {
    std::size_t len = text_length(line);
    while (len > 0 && (line[len - 1] == lf || line[len - 1] == cr || line[len - 1] == eof_mark))
        --len;
    len = fit_slot(line, len);
    // Slots count from 1 because the block begins with the marker. Bytes behind the new NUL keep
    // their old values.
    std::uint8_t* dst = user.data() + slot * slot_size;
    for (std::size_t i = 0; i < len; ++i) dst[i] = line[i];
    dst[len] = 0;
}

// The lines after an UP line, up to the twentieth stored one; semicolon lines are skipped.
void read_user_section(Blocks& blocks, TextSource& src) {
    LineBuf line;
    std::uint16_t count = 0;
    while (count < max_user_lines) {
        // Directives and further UP lines are plain text here, and a blank line takes a slot as an
        // empty text.
        if (read_line(src, line) == 0) break;
        if (line[0] == ';') continue;
        ++count;
        store_user_line(blocks.user, count, line);
    }
    put_word(blocks.attr, at::user_count, count);
}

void dispatch(Blocks& blocks, const LineBuf& line, TextSource& src) {
    switch (line[0]) {
    case 'A': case 'C': case 'D': case 'E': case 'F':
    case 'H': case 'K': case 'S': case 'T': case 'X':
        apply_directive(blocks.attr, line);
        break;
    case 'U':
        if (line[1] == 'P') read_user_section(blocks, src);
        break;
    default:
        break;
    }
}

int fill_from_file(void* context, std::uint8_t* bytes, std::size_t cap, std::size_t* got) {
    return plat::file_read(*static_cast<plat::File*>(context), bytes, cap, got);
}

}  // namespace

std::size_t read_line(TextSource& src, LineBuf& line) {
    std::size_t n = 0;
    // A longer line is split, not cut: 100 bytes with the LF come out as 79 and then 21, and the
    // second piece is handled as a line of its own.
    while (n < max_line) {
        const int c = next_byte(src);
        if (c < 0) break;
        if (c == cr) continue;
        if (c == eof_mark) {
            src.at_end = true;
            break;
        }
        line[n++] = static_cast<std::uint8_t>(c);
        if (c == lf) break;
    }
    if (src.failed) n = 0;  // a line broken by a read error is not handed on
    line[n] = 0;
    return n;
}

int apply_config(Blocks& blocks, TextSource& src) {
    for (std::size_t i = 0; i < user_marker.size(); ++i) blocks.user[i] = user_marker[i];
    LineBuf line;
    for (;;) {
        // After a failed read, the lines already applied stay in the blocks.
        if (read_line(src, line) == 0) return src.at_end ? 0 : 1;
        dispatch(blocks, line, src);
        if (src.at_end) return 0;
    }
}

int config_stage(Blocks& blocks) {
    plat::File file;
    if (plat::file_open_read("zq.cfg", &file) != 0) return 1;
    TextSource src = text_source(fill_from_file, &file);
    const int result = apply_config(blocks, src);
    plat::file_close(file);
    return result;
}

}  // namespace zqset
