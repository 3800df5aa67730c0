// The PC-98 keyboard's keys: PC-98 MS-DOS's own data, a key table's over it, Shift with the
// function keys.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/pc98keys.hpp"

namespace {

using namespace plat::pc98;

std::string press(const KeyMap& keys, std::uint8_t number, bool shift = false) {
    std::uint8_t out[6];
    const size_t n = key_bytes(keys, number, shift, out);
    return std::string(reinterpret_cast<const char*>(out), n);
}

KeyMap with_table(const std::string& table) {
    KeyMap keys = default_keys();
    apply_table(keys, table);
    return keys;
}

TEST(Defaults, AsPc98MsDosAssignsThem) {
    const KeyMap keys = default_keys();
    const char* function_data = "STUVWEJPQZ";
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(press(keys, static_cast<std::uint8_t>(f1 + i)), std::string("\x1b") + function_data[i]) << i;
        EXPECT_EQ(press(keys, static_cast<std::uint8_t>(f1 + i), true), std::string("\x1b") + function_data[i])
            << "Shift ignored without a table line";
        EXPECT_EQ(press(keys, static_cast<std::uint8_t>(shift_f1 + i)), "") << "no data of their own";
    }
    EXPECT_EQ(press(keys, roll_up), "");
    EXPECT_EQ(press(keys, roll_down), "");
    EXPECT_EQ(press(keys, ins), "\x1bP");
    EXPECT_EQ(press(keys, del), "\x1b" "D");
    EXPECT_EQ(press(keys, up), "\x0b");
    EXPECT_EQ(press(keys, left), "\x08");
    EXPECT_EQ(press(keys, right), "\x0c");
    EXPECT_EQ(press(keys, down), "\x0a");
    EXPECT_EQ(press(keys, home_clr), "\x1a");
    EXPECT_EQ(press(keys, help), "");
    EXPECT_EQ(press(keys, up, true), "\x0b") << "Shift counts for function keys only";
    EXPECT_EQ(press(keys, 0), "");
    EXPECT_EQ(press(keys, 0x1F), "");
}

TEST(Table, PadmodeOnAndOff) {
    const KeyMap on = with_table("0x15 1b 02 00 00 00 00\n0x16 1b 03 00 00 00 00\n0x1a 1b 01 00 00 00 00\n");
    EXPECT_EQ(press(on, left), "\x1b\x01");
    EXPECT_EQ(press(on, roll_up), "\x1b\x02");
    EXPECT_EQ(press(on, roll_down), "\x1b\x03");
    EXPECT_EQ(press(on, up), "\x0b");
    const KeyMap off = with_table("0x15 00 00 00 00 00 00\n0x16 00 00 00 00 00 00\n0x1a 08 00 00 00 00 00\n");
    EXPECT_EQ(press(off, left), "\x08");
    EXPECT_EQ(press(off, roll_up), "");
    EXPECT_EQ(press(off, roll_down), "");
}

// A record's data ends at its first zero byte, or after six bytes; other lines and numbers
// that name no key of the keyboard change nothing.
TEST(Table, RecordsAndLinesThatNameNoKey) {
    const KeyMap keys = with_table(
        "# mine\n"
        "0x00 41 00 00 00 00 00\n"
        "0x1f 41 00 00 00 00 00\n"
        "0x119 41 00 00 00 00 00\n"
        "0x19 41 00 42 00 00 00\n"
        "0x1e 31 32 33 34 35 36\n"
        "0x1b 1b 01 00 00 00 00 extra\n"
        "0x1d 82 a0 00 00 00 00");
    EXPECT_EQ(press(keys, up), "A");
    EXPECT_EQ(press(keys, help), "123456");
    EXPECT_EQ(press(keys, right), "\x0c");
    EXPECT_EQ(press(keys, home_clr), "\x82\xa0") << "the last line, without its LF";
    EXPECT_EQ(press(keys, 0), "");
}

// Shift+F1 to F10 give the SHIFT+f keys' data where the table sets those keys (no data
// included), else the keys' own.
TEST(Table, ShiftedFunctionKeys) {
    const KeyMap keys = with_table("0x01 1b 31 00 00 00 00\n0x0b 1b 21 00 00 00 00\n0x14 00 00 00 00 00 00\n");
    EXPECT_EQ(press(keys, f1), "\x1b" "1");
    EXPECT_EQ(press(keys, f1, true), "\x1b!");
    EXPECT_EQ(press(keys, f1 + 1, true), "\x1bT");
    EXPECT_EQ(press(keys, f1 + 9, true), "") << "SHIFT+f10 set to no data";
    EXPECT_EQ(press(keys, f1 + 9), "\x1bZ");
}

// A function key's record that begins with FE holds only what the PC-98 shows for it.
TEST(Table, DisplayOnlyRecordOfAFunctionKey) {
    const KeyMap keys = with_table("0x02 fe 41 42 43 44 45\n0x0c fe 41 00 00 00 00\n0x19 fe 41 00 00 00 00\n");
    EXPECT_EQ(press(keys, f1 + 1), "");
    EXPECT_EQ(press(keys, f1 + 1, true), "");
    EXPECT_EQ(press(keys, up), "\xfe" "A") << "an editing key's record is all data";
}

}  // namespace
