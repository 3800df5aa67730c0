// A terminal's key sequences: the forms that the usual terminals send, judged byte by byte,
// and the keys that a compiled terminfo entry names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "platform/host/pc98keys.hpp"
#include "platform/posix/termkeys.hpp"
#include "tests/support/files.hpp"

namespace {

using plat::host::Match;
using plat::host::TermKey;
using plat::host::TermKeys;
namespace pc98 = plat::pc98;

// What a sequence gives, written as the tests expect it: "more", "unnamed", "broken", or a
// key: "f1" to "f10" ("S-" in front with Shift), "up", "left", "ins", ...
std::string judged(const TermKeys& keys, const std::string& sequence) {
    // 0xEE is no key's number, so a match that leaves the key unset shows up as "bad key 238".
    TermKey key{0xEE, false};
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(sequence.data()), sequence.size());
    switch (plat::host::match_sequence(keys, bytes, key)) {
    case Match::more: return "more";
    case Match::unnamed: return "unnamed";
    case Match::broken: return "broken";
    case Match::key: break;
    }
    const std::map<int, std::string> names = {
        {pc98::roll_up, "roll_up"}, {pc98::roll_down, "roll_down"}, {pc98::ins, "ins"}, {pc98::del, "del"},
        {pc98::up, "up"}, {pc98::left, "left"}, {pc98::right, "right"}, {pc98::down, "down"},
        {pc98::home_clr, "home_clr"}, {pc98::help, "help"}};
    // F1 to F10 are numbers 1 to 10, so the number serves as the label.
    if (key.number >= pc98::f1 && key.number < pc98::shift_f1)
        return (key.shift ? "S-f" : "f") + std::to_string(key.number);
    const auto name = names.find(key.number);
    // Shift may be set for function keys only. With any other key it gives "shifted?", which no
    // case expects: ESC [1;2A must be a plain "up".
    return name == names.end() ? "bad key " + std::to_string(key.number) : key.shift ? "shifted?" : name->second;
}

// The keys start empty and take on the forms of the TERM name. Tests that also load an entry do so
// after this, on top of these forms.
TermKeys named(const char* term) {
    TermKeys keys{};
    plat::host::use_terminal_name(keys, term);
    return keys;
}

struct SequenceCase {
    const char* name;
    std::string bytes;
    std::string xterm;  // under TERM=xterm-256color, without terminfo
    std::string linux;  // under TERM=linux, without terminfo
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class Sequence : public testing::TestWithParam<SequenceCase> {};

// Each sequence is judged under both names. The expectations differ just for codes 23 to 34, which
// are F11 and up under xterm but Shift+F1 and up on the Linux console.
TEST_P(Sequence, JudgedByTheBuiltInForms) {
    const SequenceCase& c = GetParam();
    EXPECT_EQ(judged(named("xterm-256color"), c.bytes), c.xterm);
    EXPECT_EQ(judged(named("linux"), c.bytes), c.linux);
}

const std::string more = "more", unnamed = "unnamed", broken = "broken";

// "more" is a beginning that further bytes could complete, "unnamed" a whole sequence with no key
// here, and "broken" bytes that cannot be part of one. The modifier parameter is 1 plus 1 for
// Shift, 2 for Alt and 4 for Ctrl, so 5 is Ctrl alone and 6 is Ctrl+Shift, which gives S-f1. The
// VT220 codes skip 16, so F5 is 15 and F6 is 17. Page Down is roll_up, since the text rolls up.
// ESC [ with 13 digits, 15 bytes, is still open; one digit more is given up.
INSTANTIATE_TEST_SUITE_P(Cases, Sequence, testing::Values(
    SequenceCase{"esc", "\x1b", more, more},
    SequenceCase{"csi", "\x1b[", more, more},
    SequenceCase{"ss3", "\x1bO", more, more},
    SequenceCase{"parameters", "\x1b[1;5", more, more},
    SequenceCase{"up", "\x1b[A", "up", "up"},
    SequenceCase{"up_application", "\x1bOA", "up", "up"},
    SequenceCase{"up_ctrl", "\x1b[1;5A", "up", "up"},
    SequenceCase{"up_shift", "\x1b[1;2A", "up", "up"},
    SequenceCase{"down", "\x1b[B", "down", "down"},
    SequenceCase{"right_application", "\x1bOC", "right", "right"},
    SequenceCase{"left", "\x1b[D", "left", "left"},
    SequenceCase{"home_xterm", "\x1b[H", "home_clr", "home_clr"},
    SequenceCase{"home_application", "\x1bOH", "home_clr", "home_clr"},
    SequenceCase{"home_vt220", "\x1b[1~", "home_clr", "home_clr"},
    SequenceCase{"home_rxvt", "\x1b[7~", "home_clr", "home_clr"},
    SequenceCase{"end_xterm", "\x1b[F", "help", "help"},
    SequenceCase{"end_application", "\x1bOF", "help", "help"},
    SequenceCase{"end_vt220", "\x1b[4~", "help", "help"},
    SequenceCase{"end_rxvt", "\x1b[8~", "help", "help"},
    SequenceCase{"insert", "\x1b[2~", "ins", "ins"},
    SequenceCase{"delete", "\x1b[3~", "del", "del"},
    SequenceCase{"delete_ctrl", "\x1b[3;5~", "del", "del"},
    SequenceCase{"page_up", "\x1b[5~", "roll_down", "roll_down"},
    SequenceCase{"page_down", "\x1b[6~", "roll_up", "roll_up"},
    SequenceCase{"page_down_shift", "\x1b[6;2~", "roll_up", "roll_up"},
    SequenceCase{"f1", "\x1bOP", "f1", "f1"},
    SequenceCase{"f4", "\x1bOS", "f4", "f4"},
    SequenceCase{"f1_shift", "\x1b[1;2P", "S-f1", "S-f1"},
    SequenceCase{"f1_ctrl", "\x1b[1;5P", "f1", "f1"},
    SequenceCase{"f1_ctrl_shift", "\x1b[1;6P", "S-f1", "S-f1"},
    SequenceCase{"f1_shift_old_xterm", "\x1bO2P", "S-f1", "S-f1"},
    SequenceCase{"f1_vt220", "\x1b[11~", "f1", "f1"},
    SequenceCase{"f4_vt220", "\x1b[14~", "f4", "f4"},
    SequenceCase{"f5", "\x1b[15~", "f5", "f5"},
    SequenceCase{"f6", "\x1b[17~", "f6", "f6"},
    SequenceCase{"f9", "\x1b[20~", "f9", "f9"},
    SequenceCase{"f10", "\x1b[21~", "f10", "f10"},
    SequenceCase{"f5_shift", "\x1b[15;2~", "S-f5", "S-f5"},
    SequenceCase{"f10_shift", "\x1b[21;2~", "S-f10", "S-f10"},
    SequenceCase{"f1_linux", "\x1b[[A", "f1", "f1"},
    SequenceCase{"f5_linux", "\x1b[[E", "f5", "f5"},
    SequenceCase{"linux_begun", "\x1b[[", more, more},
    SequenceCase{"linux_other", "\x1b[[Z", unnamed, unnamed},
    SequenceCase{"f11_or_shift_f1", "\x1b[23~", unnamed, "S-f1"},
    SequenceCase{"f12_or_shift_f2", "\x1b[24~", unnamed, "S-f2"},
    SequenceCase{"f13_or_shift_f3", "\x1b[25~", unnamed, "S-f3"},
    SequenceCase{"f20_or_shift_f10", "\x1b[34~", unnamed, "S-f10"},
    SequenceCase{"f11_shift", "\x1b[23;2~", unnamed, "S-f1"},
    SequenceCase{"no_such_code", "\x1b[27~", unnamed, unnamed},
    SequenceCase{"insert_rxvt_shift", "\x1b[2$", "ins", "ins"},
    SequenceCase{"f3_rxvt_shift", "\x1b[13$", "S-f3", "S-f3"},
    SequenceCase{"f1_rxvt_ctrl", "\x1b[11^", "f1", "f1"},
    SequenceCase{"up_rxvt_shift", "\x1b[a", "up", "up"},
    SequenceCase{"up_rxvt_ctrl", "\x1bOa", "up", "up"},
    SequenceCase{"shift_tab", "\x1b[Z", unnamed, unnamed},
    SequenceCase{"keypad_enter", "\x1bOM", unnamed, unnamed},
    SequenceCase{"paste_start", "\x1b[200~", unnamed, unnamed},
    SequenceCase{"private", "\x1b[?1;2c", unnamed, unnamed},
    SequenceCase{"large_number", "\x1b[99999~", unnamed, unnamed},
    SequenceCase{"alt_a", "\x1b" "a", broken, broken},
    SequenceCase{"esc_esc", "\x1b\x1b", broken, broken},
    SequenceCase{"csi_esc", "\x1b[\x1b", broken, broken},
    SequenceCase{"ss3_esc", "\x1bO\x1b", broken, broken},
    SequenceCase{"control_inside", "\x1b[1\x03", broken, broken},
    SequenceCase{"utf8_inside", "\x1b[\xe3", broken, broken},
    SequenceCase{"longest_begun", "\x1b[" + std::string(13, '1'), more, more},
    SequenceCase{"too_long", "\x1b[" + std::string(14, '1'), broken, broken}),
    [](const auto& info) { return std::string(info.param.name); });

// A compiled terminfo entry made as tic makes one: the header, names, no flags, one number,
// the string offsets and the string table.
std::string entry(const std::map<int, std::string>& strings, bool wide_numbers = false) {
    const std::string names = "zqterm|a test terminal";
    int count = 0;
    // Offsets are an array indexed by capability number, so it must reach the highest one used: an
    // entry with 66 alone has 67 offsets.
    for (const auto& [index, text] : strings) count = std::max(count, index + 1);
    std::string table, offsets;
    for (int i = 0; i < count; ++i) {
        const auto s = strings.find(i);
        // An absent capability has the offset -1, written as FF FF; a present one has the place
        // where its string starts in the table.
        const int at = s == strings.end() ? -1 : static_cast<int>(table.size());
        offsets += static_cast<char>(at & 0xFF);
        offsets += static_cast<char>((at >> 8) & 0xFF);
        if (s != strings.end()) table += s->second + '\0';
    }
    auto word = [](int v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; };
    // The magic number is octal 0432 for 16-bit numbers and 01036 for 32-bit ones. Six
    // little-endian words make the 12-byte header: magic, size of the names with their NUL, flags,
    // numbers, strings, and size of the string table.
    std::string e = word(wide_numbers ? 01036 : 0432) + word(static_cast<int>(names.size() + 1)) + word(0) + word(1) +
                    word(count) + word(static_cast<int>(table.size()));
    e += names + '\0';
    // The numbers must start at an even offset. Here 12 bytes of header and 23 of names make 35,
    // so one byte of padding follows.
    if (e.size() % 2) e += '\0';
    // The lengths are spelled out because the bytes contain NULs, at which a plain literal would
    // end.
    e += wide_numbers ? std::string("\x50\0\0\0", 4) : std::string("\x50\0", 2);
    return e + offsets + table;
}

bool load(TermKeys& keys, const std::string& compiled) {
    return plat::host::use_terminfo(keys, std::span(reinterpret_cast<const std::uint8_t*>(compiled.data()),
                                                    compiled.size()));
}

// kf1 = 66, kf5 = 71, kf13 = 218, kf20 = 225, kf21 = 226, kcuu1 = 87, knp = 81.
TEST(Terminfo, KeysOfAnEntryInBothFormats) {
    for (bool wide : {false, true}) {
        TermKeys keys = named("zqterm");
        // None of these are built-in forms, so a key can only have come from the entry.
        ASSERT_TRUE(load(keys, entry({{66, "\x1b[201z"}, {87, "\x1bOx"}, {81, "\x1b!n"}}, wide))) << wide;
        EXPECT_EQ(judged(keys, "\x1b[201z"), "f1") << "the entry's own sequence";
        EXPECT_EQ(judged(keys, "\x1bOx"), "up");
        EXPECT_EQ(judged(keys, "\x1b!"), more) << "the beginning of one of the entry's";
        EXPECT_EQ(judged(keys, "\x1b!n"), "roll_up");
        EXPECT_EQ(judged(keys, "\x1b!x"), broken);
        EXPECT_EQ(judged(keys, "\x1b[A"), "up") << "the built-in forms still count";
    }
}

// Shift+F1 to F10 are kf13 to kf22 where the entry goes past kf20 (xterm), else kf11 to
// kf20 (the Linux console); an entry with only twelve has none.
TEST(Terminfo, ShiftedFunctionKeys) {
    TermKeys xterm_like = named("zqterm");
    // 226 is kf21, past kf20, so the shifted keys start at kf13 and kf21 is Shift+F9. 216 is kf11,
    // which then names no key.
    ASSERT_TRUE(load(xterm_like, entry({{216, "\x1b[23~"}, {218, "\x1b[1;2P"}, {225, "\x1b[19;2~"}, {226, "\x1b[20;2~"}})));
    EXPECT_EQ(judged(xterm_like, "\x1b[20;2~"), "S-f9");
    EXPECT_EQ(judged(xterm_like, "\x1b[23~"), unnamed);
    TermKeys linux_like = named("zqterm");
    // Nothing past kf20 here, so the shifted keys start at kf11: 216 is Shift+F1 and 225 is
    // Shift+F10.
    ASSERT_TRUE(load(linux_like, entry({{216, "\x1b[23~"}, {218, "\x1b[25~"}, {225, "\x1b[34~"}})));
    EXPECT_EQ(judged(linux_like, "\x1b[23~"), "S-f1");
    EXPECT_EQ(judged(linux_like, "\x1b[34~"), "S-f10");
    TermKeys twelve = named("zqterm");
    // The highest is 217, kf12, so kf11 is taken as a real F11 and gives no key.
    ASSERT_TRUE(load(twelve, entry({{216, "\x1b[23~"}, {217, "\x1b[24~"}})));
    EXPECT_EQ(judged(twelve, "\x1b[23~"), unnamed);
}

TEST(Terminfo, OnlySequencesThatBeginWithEsc) {
    TermKeys keys = named("zqterm");
    // A byte other than ESC, a control byte inside, ESC alone, and a run of ESCs: none is kept.
    // The entry itself is well formed, so loading still succeeds.
    ASSERT_TRUE(load(keys, entry({{79, "\x08"}, {87, "\x1b\x01x"}, {83, "\x1b"}, {61, std::string(16, '\x1b')}})));
    EXPECT_EQ(keys.count, 0u);
}

TEST(Terminfo, NoEntryInBytesThatAreNone) {
    const std::string good = entry({{66, "\x1bOP"}});
    TermKeys keys{};
    EXPECT_FALSE(load(keys, ""));
    // One byte short of the header.
    EXPECT_FALSE(load(keys, good.substr(0, 11)));
    EXPECT_FALSE(load(keys, good.substr(0, good.size() - 1))) << "the string table cut";
    std::string magic = good;
    // The low byte of the magic was 1A, so this matches neither format.
    magic[0] = 0x1B;
    EXPECT_FALSE(load(keys, magic));
    std::string negative = good;
    // Byte 9 is the high byte of the count of strings, which turns negative as a signed 16-bit
    // number.
    negative[9] = '\xff';
    EXPECT_FALSE(load(keys, negative));
    // Offsets past the table, and a string without its NUL, are no capability.
    std::string outside = entry({{66, "\x1bOP"}, {67, "\x1b[21~"}});
    // Counted back from the end: the string table is 4 + 6 bytes with the NULs, and before it
    // stand 68 offsets of two bytes, for capabilities 0 to 67.
    const size_t offsets = outside.size() - 4 - 6 - 2 * 68;
    // Offset 0x70, 112, lies far beyond the 10-byte table.
    outside[offsets + 2 * 66] = 0x70;
    // Overwrites the last string's NUL, so it would run off the end of the table.
    outside.back() = 'x';
    // A bad string costs that capability, not the whole entry.
    EXPECT_TRUE(load(keys, outside));
    EXPECT_EQ(keys.count, 0u);
}

// The system's own entries, where they are installed, say what the built-in forms say, and
// more: the Linux console's Shift+F1 and the VT100's keypad function keys.
std::string system_entry(const std::string& name) {
    // The first directory with a readable entry wins. Entries lie in a subdirectory named after
    // the first letter of the terminal's name.
    for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        const std::string path = std::string(dir) + "/" + name[0] + "/" + name;
        if (access(path.c_str(), R_OK) == 0) return zqtest::read_file(path);
    }
    return "";
}

TEST(Terminfo, SystemEntries) {
    struct Case {
        const char* term;
        std::string bytes, key;
    };
    const Case cases[] = {{"xterm-256color", "\x1bOP", "f1"},     {"xterm-256color", "\x1b[1;2P", "S-f1"},
                          {"xterm-256color", "\x1bOA", "up"},     {"xterm-256color", "\x1b[6~", "roll_up"},
                          {"linux", "\x1b[[A", "f1"},             {"linux", "\x1b[23~", "S-f1"},
                          {"linux", "\x1b[4~", "help"},           {"vt100", "\x1bOt", "f5"},
                          {"screen", "\x1b[1~", "home_clr"},      {"tmux-256color", "\x1b[21;2~", "S-f10"}};
    for (const Case& c : cases) {
        const std::string compiled = system_entry(c.term);
        // Systems install different sets of entries, so a missing one passes over its rows and the
        // others still count.
        if (compiled.empty()) continue;
        TermKeys keys = named("dumb");  // the entry alone decides
        ASSERT_TRUE(load(keys, compiled)) << c.term;
        EXPECT_GE(keys.count, 1u) << c.term;
        EXPECT_EQ(judged(keys, c.bytes), c.key) << c.term;
    }
    // Placed after the loop, so whatever entries were found have been checked before the test
    // reports a skip.
    if (system_entry("vt100").empty()) GTEST_SKIP() << "no terminfo entries installed here";
    // The built-in forms give no key for this sequence, which shows that the "f5" of the vt100 row
    // came from the entry.
    EXPECT_EQ(judged(named("vt100"), "\x1bOt"), unnamed) << "only the entry knows this one";
}

}  // namespace
