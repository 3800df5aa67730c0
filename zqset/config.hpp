#pragma once
// Reading zq.cfg: the text rules, the line kinds and the user program sections.
#include <array>
#include <cstddef>
#include <cstdint>

#include "zqset/blocks.hpp"

namespace zqset {

constexpr std::size_t max_line = 79;

// One line of zq.cfg: at most 79 bytes, the LF kept, then a NUL. A NUL read from the file
// ends the text as the directives see it.
using LineBuf = std::array<std::uint8_t, max_line + 1>;

// Where the text comes from: fill() stores up to cap bytes and sets *got (0 at the end of
// the file); it returns 0, or an error number.
struct TextSource {
    int (*fill)(void* context, std::uint8_t* bytes, std::size_t cap, std::size_t* got);
    void* context;
    std::array<std::uint8_t, 256> buf;
    std::size_t pos, len;
    bool at_end;  // the end of the file or a 0x1A byte has been met
    bool failed;
};

constexpr TextSource text_source(int (*fill)(void*, std::uint8_t*, std::size_t, std::size_t*),
                                 void* context) {
    return TextSource{fill, context, {}, 0, 0, false, false};
}

// Reads the next line. Returns the number of bytes stored; 0 means that no line could be
// read (see at_end and failed). CR bytes are dropped and do not count.
std::size_t read_line(TextSource& src, LineBuf& line);

// Applies the whole text to the blocks, as the configuration stage does once zq.cfg is open.
// Returns 0 when the text was read to its end, 1 when a read failed before it.
int apply_config(Blocks& blocks, TextSource& src);

// The configuration stage: opens zq.cfg and applies it. 1 when it cannot be opened or read.
int config_stage(Blocks& blocks);

}  // namespace zqset
