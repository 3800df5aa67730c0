#include "settings/locate.hpp"

#include "platform/image.hpp"

namespace settings {
namespace {

struct Target {
    const std::uint8_t* marker;
    std::uint32_t marker_size;
    const std::uint8_t* block;  // null: found, not copied
    std::uint32_t block_size;
};

bool take_if_marker(const Target& t, std::uint32_t p, std::uint32_t length) {
    if (plat::image_byte(p) != t.marker[0] || t.block_size > length - p) return false;
    if (!plat::image_equal(p, t.marker, t.marker_size)) return false;
    if (t.block) plat::image_copy_in(p, t.block, t.block_size);
    return true;
}

Found scan(const Blocks* blocks, std::uint32_t length) {
    const Target targets[2] = {
        {attr_marker.data(), attr_marker.size(), blocks ? blocks->attr.data() : nullptr, attr_size},
        {user_marker.data(), user_marker.size(), blocks ? blocks->user.data() : nullptr, user_size},
    };
    bool found[2] = {false, false};
    std::uint32_t where[2] = {0, 0};
    // Candidates start with a marker's first two bytes; a found marker's pair gives way to the
    // other one's. The search resumes behind each candidate, so it reads the image as patched.
    const std::uint8_t* pair[2] = {targets[0].marker, targets[1].marker};
    for (std::uint32_t p = 0;; ++p) {
        p = plat::image_find_pair(p, length, pair[0], pair[1]);
        if (p >= length) break;
        for (int m = 0; m < 2; ++m) {
            if (found[m] || !take_if_marker(targets[m], p, length)) continue;
            found[m] = true;
            where[m] = p;
        }
        if (found[0] && found[1]) break;
        if (found[0]) pair[0] = pair[1];
        if (found[1]) pair[1] = pair[0];
    }
    return Found{found[0], found[1], where[0], where[1]};
}

}  // namespace

Found locate_blocks(const Blocks& blocks, std::uint32_t length) { return scan(&blocks, length); }
Found find_blocks(std::uint32_t length) { return scan(nullptr, length); }

}  // namespace settings
