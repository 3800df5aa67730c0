// The key code decoder over a byte source whose bytes are all already waiting, as a key
// sequence delivered at once is, and over one where nothing waits after each byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/cases/zqcode_cases.hpp"
#include "zqcode/keycode.hpp"

namespace {

std::string pending;
size_t next_byte;
bool bytes_wait;  // false: waiting() never sees a byte

int wait_byte() {
    if (next_byte == pending.size()) return -1;
    return static_cast<unsigned char>(pending[next_byte++]);
}
int waiting_byte() { return bytes_wait ? wait_byte() : -1; }

std::vector<long> decode_all(const std::string& bytes, bool all_waiting) {
    pending = bytes;
    next_byte = 0;
    bytes_wait = all_waiting;
    std::vector<long> codes;
    const zqcode::KeySource src{wait_byte, waiting_byte};
    for (long c; (c = zqcode::next_key_code(src)) != zqcode::end_of_input;) {
        codes.push_back(c);
        if (c == zqcode::esc_alone) break;
    }
    return codes;
}

class Decoder : public testing::TestWithParam<zqtest::ZqcodeCase> {};

TEST_P(Decoder, CodesOfTheCase) {
    const auto& c = GetParam();
    const std::vector<long> want(c.codes.begin(), c.codes.end());
    EXPECT_EQ(decode_all(c.keys, true), want);
}

INSTANTIATE_TEST_SUITE_P(Cases, Decoder, testing::ValuesIn(zqtest::zqcode_cases()),
                         [](const auto& info) { return info.param.name; });

// Typed slowly, ESC stands alone even when a key follows later; other pairs still join.
TEST(DecoderTypedSlowly, EscWithNothingWaitingIsTheEscKey) {
    EXPECT_EQ(decode_all("\x81\x40\x1b" "A", false), (std::vector<long>{0x8140, 0x001b}));
    EXPECT_EQ(decode_all(std::string("\x80\x1b\x1b", 3), false), (std::vector<long>{0x801b, 0x001b}));
}

TEST(KeyLine, FourLowerCaseDigits) {
    for (unsigned code : {0x0000u, 0x001bu, 0x00a0u, 0x82a0u, 0xffffu, 0xabcdu}) {
        char line[23];
        zqcode::format_key_line(static_cast<std::uint16_t>(code), line);
        char want[32];
        std::snprintf(want, sizeof want, "key code is '0x%04x'\n", code);
        EXPECT_STREQ(line, want);
    }
}

}  // namespace
