#pragma once
// Loading ZQ.EXE, copying the settings blocks over their markers, and writing it back.
#include <cstdint>

#include "zqset/blocks.hpp"

namespace zqset {

int load_stage(Blocks& blocks);
int locate_stage(Blocks& blocks);
int store_stage(Blocks& blocks);

struct Found {
    bool attr;
    bool user;
};

// One forward pass over the first length bytes of the image: each block is copied over the
// first occurrence of its marker that has room for the whole block behind it.
Found locate_blocks(const Blocks& blocks, std::uint32_t length);

}  // namespace zqset
