#pragma once
// What ZQCHECK finds in zq.cfg. The core's reader reports every piece twice: the first
// reading notes which piece wrote each byte of the blocks last; the second judges each piece
// knowing how the whole text leaves the blocks.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "messages/messages.hpp"
#include "po/texts.hpp"
#include "settings/reader.hpp"

namespace zqcheck {

using messages::Arg;
using texts::zqcheck::message;
using texts::zqcheck::Msg;

enum class FindingKind : std::uint8_t { ignored, altered, replaced, split, section, end, marker, encoding, bom, order };

using settings::Count;

struct Finding {
    Count line;
    FindingKind kind;
    Msg msg;
    std::uint8_t count;
    Arg args[4];
};

// The most findings that one piece can have.
constexpr std::size_t max_findings = 9;

// The pieces in file order: their numbers, and the user program section they stand in.
struct Walk {
    Count piece;    // the current piece's number, from 1
    Count section;  // the number of the current section's UP piece; 0: none yet
    Count section_line;
    std::uint16_t stored;   // the lines that the current section has stored
};

void step(Walk& w, const settings::Piece& p);

// The piece that wrote a byte last, and its line; piece 0: the byte is as the reader began.
// The owners are the largest record of the DOS build, whose 64 KiB segment has no room for
// them at 64 bits; where the address space is 32-bit (DOS, whose files stay below 4 GiB)
// they are 32-bit.
using OwnerCount = std::conditional_t<(sizeof(std::size_t) < 8), std::uint32_t, Count>;
struct Owner {
    OwnerCount piece, line;
};

struct Owners {
    Owner attr[settings::attr_size];
    Owner user[settings::user_size];
    Count slot_section[settings::slot_count];  // the UP piece whose section wrote the slot
};

// The first reading, for the piece that step() has just counted.
void note(Owners& o, const Walk& w, const settings::Piece& p);

// The second reading.
struct Judge {
    const settings::Blocks* blocks;  // as the whole text leaves them
    const Owners* owners;            // the same
    Walk walk;
    Count full_section;  // the UP line of a full section not yet reported; 0: none
    bool utf8;           // a line has been found to be UTF-8 text
    bool bom;            // the text begins with a byte order mark
};

// Where a piece stands in its physical line, and how long the line is: its bytes (CR bytes
// dropped) and the pieces that the reader cuts it into.
struct LineAt {
    Count before;  // bytes of the line before the piece; 0: the piece begins the line
    Count bytes, pieces;
    // For the first piece of a line only:
    bool utf8;  // the line is UTF-8 text (see Utf8Scan)
    bool bom;   // the line is the first, and begins with a byte order mark
};

// Whether a line, fed byte by byte, is well-formed UTF-8 that holds a character of U+0800 or
// above: Japanese as an editor of today saves it. Shift-JIS seldom passes, for its commonest
// lead bytes, 0x81 to 0x9F, cannot begin a UTF-8 sequence. Two-byte sequences alone do not
// count: half-width katakana in Shift-JIS often form them; nor does a byte order mark.
struct Utf8Scan {
    std::uint8_t due;        // continuation bytes still to come
    std::uint8_t low, high;  // the range of the next one
    bool three;              // the sequence is of three bytes
    std::uint8_t bom_bytes;  // how many of its bytes so far are those of the byte order mark, EF BB BF
    bool wide, broken;
};

constexpr Utf8Scan utf8_scan() { return Utf8Scan{0, 0x80, 0xBF, false, 0, false, false}; }
void scan_utf8(Utf8Scan& s, std::uint8_t b);
constexpr bool is_utf8_text(const Utf8Scan& s) { return s.wide && !s.broken && s.due == 0; }

// UTF-8's byte order mark, as an editor may put it in front of the first line.
bool starts_with_bom(const std::uint8_t* bytes, std::size_t n);

// The findings of one piece, in the order they are to be written.
std::size_t judge(Judge& j, const settings::Piece& p, const LineAt& place, Finding* out);

// A 0x1A byte on the line with bytes other than blanks after it.
Finding end_finding(Count line);

}  // namespace zqcheck
