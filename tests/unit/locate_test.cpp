// The image search against a byte loop over fillers made to trouble it, and the locate scan
// over the ZQSET case table.
#include "settings/locate.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image.hpp"
#include "settings/blocks.hpp"
#include "tests/cases/texts.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/memsource.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes attr(settings::attr_marker.begin(), settings::attr_marker.end());
const Bytes user(settings::user_marker.begin(), settings::user_marker.end());

unsigned long long next(unsigned long long& x) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    return x >> 33;
}

// Bytes drawn from pieces: each piece is a run that the image is made of, back to back, with
// now and then a random byte between them; without pieces, random bytes.
Bytes from_pieces(std::size_t size, const std::vector<Bytes>& pieces, unsigned long long seed) {
    Bytes b;
    while (b.size() < size) {
        if (!pieces.empty()) {
            const Bytes& p = pieces[next(seed) % pieces.size()];
            b.insert(b.end(), p.begin(), p.end());
        }
        if (pieces.empty() || next(seed) % 8 == 0) b.push_back(static_cast<std::uint8_t>(next(seed)));
    }
    b.resize(size);
    return b;
}

Bytes less_last(const Bytes& m) { return Bytes(m.begin(), m.end() - 1); }
Bytes one_changed(Bytes m, std::size_t at) {
    m[at] ^= 1;
    return m;
}

struct Filler {
    const char* name;
    std::vector<Bytes> pieces;
};

// The benchmark's fillers and their relatives: random bytes, the markers' first bytes, the
// markers less their last byte, a byte changed inside, and only first and last bytes (where
// the search hands over to the C library's).
const std::vector<Filler>& fillers() {
    static const std::vector<Filler> f = {
        {"random", {}},
        {"firstbytes", {{0x8A}, {'Z'}}},
        {"prefixes", {less_last(attr), less_last(user), attr, user}},
        {"nearmiss", {one_changed(attr, 3), one_changed(user, 11), one_changed(attr, 0)}},
        {"firstlast", {{0x8A}, {0xAB}, {'Z'}, {0x00}}},
    };
    return f;
}

std::uint32_t plain_find(const Bytes& s, std::uint32_t from, std::uint32_t end, const Bytes& n) {
    for (std::uint32_t p = from; p + n.size() <= end; ++p)
        if (std::equal(n.begin(), n.end(), s.begin() + p)) return p;
    return end;
}

// Every filler, the two markers and pieces of the image itself as the bytes looked for, from
// and to positions near the ends and the vector widths.
TEST(ImageFind, AgreesWithAByteLoop) {
    unsigned long long seed = 7;
    for (const Filler& f : fillers()) {
        for (std::uint32_t size : {1u, 15u, 40u, 333u, 5000u, 70000u}) {
            const Bytes s = from_pieces(size, f.pieces, seed++);
            ASSERT_TRUE(plat::image_alloc(size));
            plat::image_copy_in(0, s.data(), size);
            std::vector<Bytes> needles = {attr, user, {s[0]}};
            for (std::uint32_t k = 0; k < 4; ++k) {
                const std::uint32_t count = std::min<std::uint32_t>(size, 1 + next(seed) % 30);
                const std::uint32_t at = static_cast<std::uint32_t>(next(seed) % (size - count + 1));
                needles.emplace_back(s.begin() + at, s.begin() + at + count);
            }
            const std::uint32_t step = 1 + size / 23;
            for (std::uint32_t from = 0; from <= size; from += step) {
                for (std::uint32_t end : {size, size - (size - from) / 3, from + 17, from}) {
                    if (end < from || end > size) continue;
                    for (const Bytes& n : needles) {
                        ASSERT_EQ(plat::image_find(from, end, n.data(), n.size()), plain_find(s, from, end, n))
                            << f.name << ": size " << size << " from " << from << " end " << end << " count "
                            << n.size();
                    }
                }
            }
            plat::image_release();
        }
    }
}

// The case table's images through the configuration and locate steps, in memory: the same
// bytes as the real program leaves, and the same markers missing.
TEST(Locate, TheCaseTable) {
    int checked = 0;
    for (const zqtest::ZqsetCase& c : zqtest::zqset_cases()) {
        if (!c.cfg || !c.exe || c.exe->kind != zqtest::ExeKind::file || c.keys != "y") continue;
        const bool attr_missing = c.after_banner.find(zqtest::texts::attr_missing) != std::string::npos;
        const bool user_missing = c.after_banner.find(zqtest::texts::user_missing) != std::string::npos;
        if (c.status != 0 && !attr_missing && !user_missing) continue;
        settings::Blocks blocks;
        ASSERT_EQ(zqtest::apply_text(*c.cfg, blocks), 0) << c.name;
        const std::string exe = zqtest::case_exe(*c.exe);
        const auto size = static_cast<std::uint32_t>(exe.size());
        ASSERT_TRUE(plat::image_alloc(size));
        plat::image_copy_in(0, reinterpret_cast<const std::uint8_t*>(exe.data()), size);
        const settings::Found found = settings::locate_blocks(blocks, size);
        std::string after(size, '\0');
        plat::image_copy_out(0, reinterpret_cast<std::uint8_t*>(after.data()), size);
        plat::image_release();
        EXPECT_EQ(found.attr, !attr_missing) << c.name;
        EXPECT_EQ(found.user, !user_missing) << c.name;
        if (c.status == 0) {
            const std::string want = zqtest::expected_exe(c);
            EXPECT_TRUE(after == want) << c.name << ": " << zqtest::first_difference(after, want);
        }
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

}  // namespace
