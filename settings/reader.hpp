#pragma once
// Reading zq.cfg: the text rules, the line kinds and the user program sections.
#include <array>
#include <cstddef>
#include <cstdint>

#include "settings/blocks.hpp"
#include "settings/directives.hpp"

namespace settings {

constexpr std::size_t max_line = 79;

// One line of zq.cfg: at most 79 bytes, the LF kept, then a NUL. A NUL read from the file
// ends the text as the directives see it.
using LineBuf = std::array<std::uint8_t, max_line + 1>;

// The bytes before the first NUL.
std::size_t length_before_nul(const std::uint8_t* bytes, std::size_t cap);

// Where the text comes from: fill() stores up to cap bytes and sets *got (0 at the end of
// the file); it returns 0, or an error number.
struct TextSource {
    int (*fill)(void* context, std::uint8_t* bytes, std::size_t cap, std::size_t* got);
    void* context;
    std::array<std::uint8_t, 256> buf;
    std::size_t pos, len;
    bool at_end;    // the end of the file or a 0x1A byte has been met
    bool end_mark;  // it was a 0x1A byte
    bool failed;
};

constexpr TextSource text_source(int (*fill)(void*, std::uint8_t*, std::size_t, std::size_t*),
                                 void* context) {
    return TextSource{fill, context, {}, 0, 0, false, false, false};
}

// Reads the next line. Returns the number of bytes stored; 0 means that no line could be
// read (see at_end and failed). CR bytes are dropped and do not count.
std::size_t read_line(TextSource& src, LineBuf& line);

// What the reader did with one line, for a program that explains it.
enum class LineKind : std::uint8_t {
    directive,  // its first byte names a directive group: see outcome
    up,         // an UP line: a user program section follows
    user_text,  // a line of a section, stored in slot
    skipped,    // a line of a section that begins with a semicolon
    ignored,    // any other line outside a section
};

// A count of a text's lines, pieces or bytes: a zq.cfg may hold more than 4 GiB.
using Count = std::uint64_t;

struct Piece {
    Count line;           // physical line number, from 1; a line ends at LF
    std::uint16_t index;  // 0 for the first 79 bytes of the line, 1 for the next ones, ...
    LineKind kind;
    const std::uint8_t* bytes;  // as read, CR bytes dropped, the LF kept
    std::uint8_t length;
    Outcome outcome;       // directive
    std::uint8_t slot;     // user_text: the slot written, 1 to 20
    Text text;             // user_text: the text before the cut to the slot
    std::uint8_t stored;   // user_text: the bytes stored before the NUL
};

struct Observer {
    void (*report)(void* context, const Piece& piece);
    void* context;
};

// Applies the whole text to the blocks, as the configuration stage does once zq.cfg is open.
// Returns 0 when the text was read to its end, 1 when a read failed before it.
int apply_config(Blocks& blocks, TextSource& src);
// The same, the observer hearing of every piece in file order.
int apply_config(Blocks& blocks, TextSource& src, const Observer& observer);

}  // namespace settings
