#include "settings/blocks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using settings::default_attr;

// The default attribute image as the file format lists it: every byte not named is zero.
struct ByteRun {
    size_t at;
    std::string bytes;
};
const ByteRun default_runs[] = {
    {0, "\x8a\x65\x8e\xed\x91\xae\x90\xab"},
    {218, std::string("\x01\x00", 2)},                 // SA 1
    {222, std::string("\x02\x00", 2)},                 // HA 2
    {224, std::string("\x28\x00", 2)},                 // H product 40
    {230, std::string("\x20\x00\x22\x00\x1f\x00\x21\x00\x25\x00\x24\x00\x24\x00", 14)},  // CR..CW
    {244, std::string("\x0a\x00\x0b\x00\x0c\x00\x08\x00\x50\xff\x44\xff\x6e\x00\x62\x00\x1a\x00",
                      18)},                            // KX..KH
    {270, std::string("\x12\x00", 2)},                 // HL 18
    {276, "\x1b[>5h"},                                 // EH
    {286, "\x1b[>5l"},                                 // ED
    {296, "pkxarc"},                                   // AA
    {316, "unzip"},                                    // AZ
};

TEST(Blocks, DefaultAttributeImageMatchesTheFormatByteForByte) {
    std::string expected(518, '\0');
    for (const ByteRun& r : default_runs) expected.replace(r.at, r.bytes.size(), r.bytes);
    ASSERT_EQ(default_attr.size(), 518u);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(default_attr[i], static_cast<uint8_t>(expected[i])) << "offset " << i;
}

TEST(Blocks, ResetGivesDefaultsAndAnEmptyUserBlock) {
    settings::Blocks b;
    b.attr.fill(0x55);
    b.user.fill(0x55);
    settings::reset(b);
    EXPECT_EQ(b.attr, default_attr);
    for (size_t i = 0; i < b.user.size(); ++i) ASSERT_EQ(b.user[i], 0) << "offset " << i;
    EXPECT_EQ(b.user.size(), 1260u);
}

TEST(Blocks, WordsAreLittleEndian) {
    settings::AttrBlock b{};
    settings::put_word(b, 10, 0xFF50);
    EXPECT_EQ(b[10], 0x50);
    EXPECT_EQ(b[11], 0xFF);
    EXPECT_EQ(settings::get_word(b, 10), 0xFF50);
    EXPECT_EQ(settings::get_word(default_attr, settings::at::ko), 0xFF50);
}

TEST(Blocks, MarkersAreTheExactSequences) {
    EXPECT_EQ(std::string(settings::attr_marker.begin(), settings::attr_marker.end()),
              "\x8a\x65\x8e\xed\x91\xae\x90\xab");
    EXPECT_EQ(std::string(settings::user_marker.begin(), settings::user_marker.end()),
              std::string("ZQ USER PROGURAM BUFFER\0", 24));
}

}  // namespace
