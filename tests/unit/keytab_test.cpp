// The key table's text: which lines are key lines, how they are written, and the table that
// an update makes from an old one.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/host/keytab.hpp"
#include "platform/host/keytab_message.hpp"

namespace {

using namespace plat::keytab;
using plat::KeyData;

// key and data count only when is_key is true; for refused lines they are fillers that no check
// looks at.
struct LineCase {
    const char* name;
    std::string line;
    bool is_key;
    std::uint16_t key;
    KeyData data;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class KeyLine : public testing::TestWithParam<LineCase> {};

TEST_P(KeyLine, ReadAsTheTableReadsIt) {
    const LineCase& c = GetParam();
    ASSERT_EQ(line_length(c.line), c.line.size()) << "one line";
    // No case expects 0xDEAD, so a parser that accepts a line without storing the key is caught,
    // even for key 0.
    std::uint16_t key = 0xDEAD;
    KeyData data{};
    EXPECT_EQ(parse_key_line(c.line, key, data), c.is_key);
    if (!c.is_key) return;
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(data, c.data);
}

constexpr KeyData on_left{0x1B, 0x01, 0, 0, 0, 0};

// The rules these cases pin down: 0x in either letter case, two to four digits with no zero in
// front beyond two digits, one space before each of exactly six two-digit bytes, then LF, CR LF, a
// lone CR or the end of the text. As 0x016 is refused and 0x16 taken, a number has one spelling
// apart from letter case.
INSTANTIATE_TEST_SUITE_P(Cases, KeyLine, testing::Values(
    LineCase{"as_written", "0x1a 1b 01 00 00 00 00\n", true, 0x1A, on_left},
    LineCase{"upper_case", "0X1A 1B 01 00 00 00 00\n", true, 0x1A, on_left},
    LineCase{"cr_lf", "0x1a 1b 01 00 00 00 00\r\n", true, 0x1A, on_left},
    LineCase{"last_line_without_lf", "0x1a 1b 01 00 00 00 00", true, 0x1A, on_left},
    LineCase{"last_line_ending_in_cr", "0x1a 1b 01 00 00 00 00\r", true, 0x1A, on_left},
    LineCase{"all_bytes_high", "0xff ff fe fd fc fb fa\n", true, 0xFF, {0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA}},
    LineCase{"three_digits", "0x100 01 02 03 04 05 06\n", true, 0x100, {1, 2, 3, 4, 5, 6}},
    LineCase{"four_digits", "0xffff 00 00 00 00 00 00\n", true, 0xFFFF, {}},
    LineCase{"key_zero", "0x00 00 00 00 00 00 00\n", true, 0, {}},
    LineCase{"one_digit", "0x1 1b 01 00 00 00 00\n", false, 0, {}},
    LineCase{"leading_zero", "0x016 1b 03 00 00 00 00\n", false, 0, {}},
    LineCase{"four_digits_with_zero", "0x0100 01 02 03 04 05 06\n", false, 0, {}},
    LineCase{"five_digits", "0x10000 00 00 00 00 00 00\n", false, 0, {}},
    LineCase{"text_after", "0x16 1b 03 00 00 00 00 extra\n", false, 0, {}},
    LineCase{"seven_bytes", "0x16 1b 03 00 00 00 00 00\n", false, 0, {}},
    LineCase{"five_bytes", "0x16 1b 03 00 00 00\n", false, 0, {}},
    LineCase{"one_digit_byte", "0x16 1b 03 00 00 00 0\n", false, 0, {}},
    LineCase{"not_a_digit", "0x16 1b 03 00 00 00 0g\n", false, 0, {}},
    LineCase{"sign", "0x16 +1 03 00 00 00 00\n", false, 0, {}},
    LineCase{"two_spaces", "0x16  1b 03 00 00 00 00\n", false, 0, {}},
    LineCase{"tab", "0x16\t1b 03 00 00 00 00\n", false, 0, {}},
    LineCase{"space_in_front", " 0x16 1b 03 00 00 00 00\n", false, 0, {}},
    LineCase{"no_0x", "16 1b 03 00 00 00 00 00\n", false, 0, {}},
    LineCase{"two_crs", "0x16 1b 03 00 00 00 00\r\r\n", false, 0, {}},
    LineCase{"comment", "# my keys\n", false, 0, {}},
    LineCase{"empty_line", "\n", false, 0, {}},
    LineCase{"empty_text", "", false, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

std::string formatted(std::uint16_t key, const KeyData& data) {
    std::array<char, key_line_max> line;
    // format_key_line fills the array while the arguments are evaluated, before the constructor
    // copies from it. It returns the length, so the string is built by count and not up to a NUL.
    return std::string(line.data(), format_key_line(key, data, line));
}

// This plain suite is separate from the one above, which GoogleTest registers as Cases/KeyLine.
TEST(KeyLine, WrittenInLowerCaseAndReadBack) {
    EXPECT_EQ(formatted(0x1A, on_left), "0x1a 1b 01 00 00 00 00\n");
    EXPECT_EQ(formatted(0x0B, {0xAB, 0xCD, 0xEF, 0, 0, 0x9}), "0x0b ab cd ef 00 00 09\n");
    EXPECT_EQ(formatted(0xABC, {}), "0xabc 00 00 00 00 00 00\n");
    // The longest line: six characters for 0xffff, six times a space and two digits, and the LF
    // make 25, so key_line_max has no byte to spare.
    EXPECT_EQ(formatted(0xFFFF, {}).size(), key_line_max);
    // The keys stand on both sides of each change in the number of digits, 0xFF to 0x100 and 0xFFF
    // to 0x1000, where the width written and the width read have to agree.
    for (unsigned key : {0x0u, 0x1Au, 0xFFu, 0x100u, 0xFFFu, 0x1000u, 0xFFFFu}) {
        const KeyData data{static_cast<std::uint8_t>(key), 0xFF, 0, 0x80, 0x7F, 0x01};
        std::uint16_t k;
        KeyData d;
        ASSERT_TRUE(parse_key_line(formatted(static_cast<std::uint16_t>(key), data), k, d)) << key;
        EXPECT_EQ(k, key);
        EXPECT_EQ(d, data);
    }
}

TEST(Lines, CutAfterEachLf) {
    // The LF counts as part of its line, so adding the length to a position leads to the next
    // line; empty text gives 0.
    EXPECT_EQ(line_length(std::string("ab\ncd")), 3u);
    EXPECT_EQ(line_length(std::string("\n\n")), 1u);
    EXPECT_EQ(line_length(std::string("abc")), 3u);
    EXPECT_EQ(line_length(std::string("")), 0u);
}

// A table as an update writes it: old's keys with the new ones over them, then old's other
// lines. The key set is large: it lives on the heap here.
std::string updated(const std::string& old, const std::vector<std::pair<std::uint16_t, KeyData>>& keys,
                    size_t room = size_limit) {
    auto set = std::make_unique<KeySet>();
    auto changes = std::make_unique<KeySet>();
    read_keys(old, *set);
    for (const auto& [key, data] : keys) set_key(*changes, key, data);
    // The changes go in last, so that they win over old's data for the same key; the other way
    // round, the update would be lost.
    set_keys(*set, *changes);
    std::string out(room, '\0');
    // old is passed again because the lines that are not key lines are copied from its text.
    // too_large is a marker and not a length, so it is compared before substr uses n.
    const size_t n = write_table(*set, old, std::span(out.data(), out.size()));
    return n == too_large ? "too large" : out.substr(0, n);
}

TEST(Update, KeysInOrderThenOtherLinesAsTheyStood) {
    EXPECT_EQ(updated("", {{0x1A, on_left}, {0x15, {0x1B, 0x02}}}),
              "0x15 1b 02 00 00 00 00\n0x1a 1b 01 00 00 00 00\n");
    // The key line is written anew, in lower case and with LF alone, while the comment keeps its
    // CR LF and tail stays last without an LF.
    EXPECT_EQ(updated("# mine\r\n0X40 41 4A 00 00 00 00\r\n\ntail", {{0x1A, on_left}}),
              "0x1a 1b 01 00 00 00 00\n0x40 41 4a 00 00 00 00\n# mine\r\n\ntail");
    EXPECT_EQ(updated("0x1a 08 00 00 00 00 00\n0x1a ff 00 00 00 00 00\n", {}), "0x1a ff 00 00 00 00 00\n")
        << "a later line of a number over an earlier one";
}

// The last line of a table without its LF is a key line like any other: it is replaced,
// not kept beside the new one.
TEST(Update, LastKeyLineWithoutLfIsReplaced) {
    EXPECT_EQ(updated("0x15 00 00 00 00 00 00\n0x1a 1b 01 00 00 00 00", {{0x1A, {0x08}}}),
              "0x15 00 00 00 00 00 00\n0x1a 08 00 00 00 00 00\n");
    EXPECT_EQ(updated("0x1a 1b 01 00 00 00 00\r", {{0x1A, {0x08}}}), "0x1a 08 00 00 00 00 00\n");
}

TEST(Update, NoLongerThanTheRoomGiven) {
    const std::string old = "# a comment line\n";
    // 23 bytes of key line and 17 of comment make 40: a room of 40 is enough, 39 is not, and 10
    // does not even hold the key line.
    const std::string whole = "0x1a 1b 01 00 00 00 00\n" + old;
    EXPECT_EQ(updated(old, {{0x1A, on_left}}, whole.size()), whole);
    EXPECT_EQ(updated(old, {{0x1A, on_left}}, whole.size() - 1), "too large");
    EXPECT_EQ(updated(old, {{0x1A, on_left}}, 10), "too large");
}

TEST(KeySet, HoldsEveryNumber) {
    auto set = std::make_unique<KeySet>();
    // 0x1F and 0x20 lie on both sides of a multiple of 32, and the other two are the ends of the
    // range. Each is tested as absent first, so setting one key must not make a later one appear.
    for (unsigned key : {0x0u, 0x1Fu, 0x20u, 0xFFFFu}) {
        EXPECT_FALSE(has_key(*set, static_cast<std::uint16_t>(key)));
        set_key(*set, static_cast<std::uint16_t>(key), {static_cast<std::uint8_t>(key)});
        EXPECT_TRUE(has_key(*set, static_cast<std::uint16_t>(key)));
    }
    EXPECT_FALSE(has_key(*set, 0x21));
    EXPECT_EQ(updated("", {{0xFFFF, {1}}, {0, {2}}, {0x20, {3}}}),
              "0x00 02 00 00 00 00 00\n0x20 03 00 00 00 00 00\n0xffff 01 00 00 00 00 00\n");
}

// The lines that every host layer writes for a failure, with its own words and names.
std::string line_for(plat::KeyAction action, plat::KeyReason reason, bool defaults, size_t room = 256) {
    // Filled with x so that the NUL found below must have been written by failure_line; without
    // one, find gives npos and the whole buffer comes back.
    std::string line(room, 'x');
    failure_line({action, reason, 5}, {"zqcode", "/t/keytab", "HOME", "I/O error"}, defaults, line);
    return line.substr(0, line.find('\0'));
}

TEST(FailureLine, EachReasonInItsWords) {
    using plat::KeyAction, plat::KeyReason;
    EXPECT_EQ(line_for(KeyAction::name, KeyReason::no_place, false),
              "zqcode: no place for the key table: set PADMODE_KEYTAB or HOME\n");
    EXPECT_EQ(line_for(KeyAction::name, KeyReason::name_too_long, false),
              "zqcode: the key table's name from HOME is too long\n");
    EXPECT_EQ(line_for(KeyAction::read, KeyReason::system, false), "zqcode: cannot read the key table /t/keytab: I/O error\n");
    EXPECT_EQ(line_for(KeyAction::write, KeyReason::too_large, false),
              "zqcode: cannot write the key table /t/keytab: larger than 1 MiB\n");
    EXPECT_EQ(line_for(KeyAction::lock, KeyReason::system, false), "zqcode: cannot lock the key table /t/keytab: I/O error\n");
    EXPECT_EQ(line_for(KeyAction::read, KeyReason::not_regular, true),
              "zqcode: cannot read the key table /t/keytab: not a regular file; using the default keys\n");
    EXPECT_EQ(line_for(KeyAction::name, KeyReason::name_too_long, true),
              "zqcode: the key table's name from HOME is too long; using the default keys\n");
    // Eleven bytes hold ten characters and the NUL.
    EXPECT_EQ(line_for(KeyAction::read, KeyReason::system, false, 11), "zqcode: ca") << "cut to fit, with its NUL";
}

}  // namespace
