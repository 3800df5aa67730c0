#pragma once
// Finding the two blocks in the executable image, through the platform's image calls.
#include <cstdint>

#include "settings/blocks.hpp"

namespace settings {

struct Found {
    bool attr;
    bool user;
    std::uint32_t attr_at;  // image positions, where found
    std::uint32_t user_at;
};

// One forward pass over the first length bytes of the image: each block is copied over the
// first occurrence of its marker that has room for the whole block behind it. The search
// reads the image as patched, so a marker inside a copied block is found there.
Found locate_blocks(const Blocks& blocks, std::uint32_t length);

// The same pass without copying: where the blocks of the image as it is stand.
Found find_blocks(std::uint32_t length);

}  // namespace settings
