#include "settings/locate.hpp"

#include "platform/image.hpp"

namespace settings {
namespace {

struct Target {
    const std::uint8_t* marker;
    std::uint32_t marker_size;
    std::uint32_t block_size;
};

constexpr Target targets[2] = {
    {attr_marker.data(), attr_marker.size(), attr_size},
    {user_marker.data(), user_marker.size(), user_size},
};

void copy_block(const Blocks& blocks, int m, std::uint32_t at) {
    if (m == 0) plat::image_copy_in(at, blocks.attr.data(), attr_size);
    else plat::image_copy_in(at, blocks.user.data(), user_size);
}

// The first position in [from, last] where t's marker stands with room for its whole block
// behind it, or length when there is none.
std::uint32_t next_marker(const Target& t, std::uint32_t from, std::uint32_t last, std::uint32_t length) {
    if (t.block_size > length) return length;
    if (last > length - t.block_size) last = length - t.block_size;
    if (from > last) return length;
    const std::uint32_t end = last + t.marker_size;
    const std::uint32_t p = plat::image_find(from, end, t.marker, t.marker_size);
    return p < end ? p : length;
}

Found scan(const Blocks* blocks, std::uint32_t length) {
    const Target* t = targets;
    std::uint32_t at[2] = {next_marker(t[0], 0, length, length), next_marker(t[1], 0, length, length)};
    // The earlier place is taken first. Its copy may write the other marker, or over the other
    // marker's place, so that one is looked for again in the image as patched: up to its place
    // when the copy left that alone. At each position the attribute marker is looked at first,
    // so the user program marker may still stand where the attribute block went.
    const int m = at[1] < at[0] ? 1 : 0, o = 1 - m;
    if (blocks && at[m] < length) {
        copy_block(*blocks, m, at[m]);
        const std::uint32_t copied_to = at[m] + t[m].block_size;
        at[o] = next_marker(t[o], at[m] + m, at[o] >= copied_to ? at[o] : length, length);
        if (at[o] < length) copy_block(*blocks, o, at[o]);
    }
    const bool attr = at[0] < length, user = at[1] < length;
    return Found{attr, user, attr ? at[0] : 0, user ? at[1] : 0};
}

}  // namespace

Found locate_blocks(const Blocks& blocks, std::uint32_t length) { return scan(&blocks, length); }
Found find_blocks(std::uint32_t length) { return scan(nullptr, length); }

}  // namespace settings
