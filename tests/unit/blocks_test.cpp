/*
 * Checks the default attribute block against an image kept apart from the code, and that reset
 * clears blocks filled with other bytes.
 */
#include "settings/blocks.hpp"

#include <gtest/gtest.h>

#include <string>

#include "tests/cases/zqset_cases.hpp"

namespace {

using settings::default_attr;

TEST(Blocks, DefaultAttributeImageMatchesTheFormatByteForByte) {
    const std::string expected = zqtest::default_attr_block();
    ASSERT_EQ(default_attr.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(default_attr[i], static_cast<uint8_t>(expected[i])) << "offset " << i;
}

TEST(Blocks, ResetGivesDefaultsAndAnEmptyUserBlock) {
    settings::Blocks b;
    // 0x55 in both blocks beforehand, so a byte that reset skips cannot pass as a default or a
    // zero.
    b.attr.fill(0x55);
    b.user.fill(0x55);
    settings::reset(b);
    EXPECT_EQ(b.attr, default_attr);
    for (size_t i = 0; i < b.user.size(); ++i) ASSERT_EQ(b.user[i], 0) << "offset " << i;
    EXPECT_EQ(b.user.size(), 1260u);
}

}  // namespace
