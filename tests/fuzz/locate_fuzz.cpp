// The locate step over any image, against a plain scan: each block lands on the first
// occurrence of its marker with room behind it, in the image as the copies before left it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/image.hpp"
#include "settings/blocks.hpp"
#include "settings/locate.hpp"

namespace {

using namespace settings;

void check(bool ok) {
    if (!ok) std::abort();
}

// Byte 0 chooses blocks that carry the other block's marker inside them, as a zq.cfg can make.
void make_blocks(Blocks& b, std::uint8_t choice) {
    reset(b);
    std::memcpy(b.user.data(), user_marker.data(), user_marker.size());
    if (choice & 1) std::memcpy(&b.attr[at::xs], user_marker.data(), user_marker.size() - 1);
    if (choice & 2) std::memcpy(&b.user[slot_size], attr_marker.data(), attr_marker.size());
}

Found plain_scan(std::vector<std::uint8_t>& f, const Blocks& b) {
    struct Target {
        const std::uint8_t* marker;
        std::size_t marker_size;
        const std::uint8_t* block;
        std::size_t block_size;
        bool done;
        std::uint32_t at;
    } t[2] = {{attr_marker.data(), attr_marker.size(), b.attr.data(), attr_size, false, 0},
              {user_marker.data(), user_marker.size(), b.user.data(), user_size, false, 0}};
    for (std::size_t p = 0; p < f.size(); ++p)
        for (Target& x : t)
            if (!x.done && p + x.block_size <= f.size() &&
                std::memcmp(&f[p], x.marker, x.marker_size) == 0) {
                std::memcpy(&f[p], x.block, x.block_size);
                x.done = true;
                x.at = static_cast<std::uint32_t>(p);
            }
    return Found{t[0].done, t[1].done, t[0].at, t[1].at};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static Blocks blocks;
    make_blocks(blocks, data[0]);
    const std::uint32_t length = static_cast<std::uint32_t>(size - 1);
    std::vector<std::uint8_t> expected(data + 1, data + size);
    const Found want = plain_scan(expected, blocks);

    check(plat::image_alloc(length));
    if (length > 0) plat::image_copy_in(0, data + 1, length);
    const Found got = locate_blocks(blocks, length);
    check(got.attr == want.attr && got.user == want.user);
    check(got.attr_at == want.attr_at && got.user_at == want.user_at);
    std::vector<std::uint8_t> image(length);
    if (length > 0) plat::image_copy_out(0, image.data(), length);
    check(image == expected);
    plat::image_release();
    return 0;
}
