// A host's keyboard at a terminal stands in for a PC-98's: each key that stands for one of
// the PC-98's programmable keys gives that key's data, PC-98 MS-DOS's own or PADMODE's key
// table's, as ZQCODE shows it. ESC alone is told from a sequence's start by time; other keys,
// pipes and files give their bytes as they are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cases/texts.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;
using texts::crlf;

const std::string help_end = "\r\n\r\n";  // the empty line after ZQCODE's help lines

std::string line(const std::string& code) { return "key code is '" + code + "'\r\n"; }

// ZQCODE's lines for codes written "0x000b 0xff53".
std::string lines(const std::string& codes) {
    std::string out;
    for (size_t at = 0; at < codes.size(); at += 7) out += line(codes.substr(at, 6));
    return out;
}

const std::string banner = crlf(texts::zqcode_banner);

// A table that sets a key of each kind: data of the key's own, none, a Shift-JIS pair, and
// those that PADMODE ON sets.
const std::string test_table =
    "0x01 1b 31 00 00 00 00\n"   // f.1: ESC 1
    "0x0b 1b 21 00 00 00 00\n"   // SHIFT+f.1: ESC !
    "0x15 1b 02 00 00 00 00\n"   // ROLL UP
    "0x16 1b 03 00 00 00 00\n"   // ROLL DOWN
    "0x18 00 00 00 00 00 00\n"   // DEL: no data
    "0x19 82 a0 00 00 00 00\n"   // up: あ
    "0x1a 1b 01 00 00 00 00\n"   // left
    "0x1e 48 00 00 00 00 00\n";  // HELP: H

zqtest::Run zqcode_at(const std::vector<std::string>& env, std::vector<Step> steps) {
    zqtest::Run r = at_terminal(bin("zqcode"), ".", std::move(steps));
    r.env = env;
    r.env.push_back("LC_ALL=C");
    return r;
}

// One key typed, then ESC.
zqtest::Run one_key(const std::vector<std::string>& env, const std::string& key) {
    return zqcode_at(env, {{help_end, key}, {"", "\x1b"}});
}

struct KeyCase {
    const char* term;
    const char* name;
    std::string sequence;
    std::string plain;       // codes without a key table
    std::string with_table;  // codes under test_table
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.term << " " << c.name; }

class TerminalKey : public testing::TestWithParam<KeyCase> {};

TEST_P(TerminalKey, CodesByteForByte) {
    const KeyCase& c = GetParam();
    Scratch s;
    s.write("keytab", test_table);
    for (const bool table : {false, true}) {
        const std::string keytab = s.path(table ? "keytab" : "none");
        const Result r = run(one_key({std::string("TERM=") + c.term, "PADMODE_KEYTAB=" + keytab}, c.sequence));
        ASSERT_FALSE(r.timed_out);
        EXPECT_TRUE(r.steps_done);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, banner + lines(table ? c.with_table : c.plain) + line("0x001b"))
            << (table ? "with" : "without") << " the key table";
        EXPECT_EQ(r.err, "");
        EXPECT_TRUE(r.terminal_restored);
    }
}

// What each terminal sends for the keys, in normal and application cursor mode, with
// modifiers.
const char* const xterm = "xterm-256color";
const char* const linux_console = "linux";

INSTANTIATE_TEST_SUITE_P(Keys, TerminalKey, testing::Values(
    KeyCase{xterm, "up", "\x1b[A", "0x000b", "0x82a0"},
    KeyCase{xterm, "up_application", "\x1bOA", "0x000b", "0x82a0"},
    KeyCase{xterm, "up_ctrl", "\x1b[1;5A", "0x000b", "0x82a0"},
    KeyCase{xterm, "down", "\x1b[B", "0x000a", "0x000a"},
    KeyCase{xterm, "down_application", "\x1bOB", "0x000a", "0x000a"},
    KeyCase{xterm, "right", "\x1b[C", "0x000c", "0x000c"},
    KeyCase{xterm, "right_application", "\x1bOC", "0x000c", "0x000c"},
    KeyCase{xterm, "left", "\x1b[D", "0x0008", "0xff01"},
    KeyCase{xterm, "left_application", "\x1bOD", "0x0008", "0xff01"},
    KeyCase{xterm, "left_shift", "\x1b[1;2D", "0x0008", "0xff01"},
    KeyCase{xterm, "home", "\x1b[H", "0x001a", "0x001a"},
    KeyCase{xterm, "home_application", "\x1bOH", "0x001a", "0x001a"},
    KeyCase{xterm, "end", "\x1b[F", "", "0x0048"},
    KeyCase{xterm, "end_application", "\x1bOF", "", "0x0048"},
    KeyCase{xterm, "insert", "\x1b[2~", "0xff50", "0xff50"},
    KeyCase{xterm, "delete", "\x1b[3~", "0xff44", ""},
    KeyCase{xterm, "delete_shift", "\x1b[3;2~", "0xff44", ""},
    KeyCase{xterm, "page_up", "\x1b[5~", "", "0xff03"},
    KeyCase{xterm, "page_down", "\x1b[6~", "", "0xff02"},
    KeyCase{xterm, "page_down_ctrl", "\x1b[6;5~", "", "0xff02"},
    KeyCase{xterm, "f1", "\x1bOP", "0xff53", "0xff31"},
    KeyCase{xterm, "f2", "\x1bOQ", "0xff54", "0xff54"},
    KeyCase{xterm, "f3", "\x1bOR", "0xff55", "0xff55"},
    KeyCase{xterm, "f4", "\x1bOS", "0xff56", "0xff56"},
    KeyCase{xterm, "f5", "\x1b[15~", "0xff57", "0xff57"},
    KeyCase{xterm, "f6", "\x1b[17~", "0xff45", "0xff45"},
    KeyCase{xterm, "f7", "\x1b[18~", "0xff4a", "0xff4a"},
    KeyCase{xterm, "f8", "\x1b[19~", "0xff50", "0xff50"},
    KeyCase{xterm, "f9", "\x1b[20~", "0xff51", "0xff51"},
    KeyCase{xterm, "f10", "\x1b[21~", "0xff5a", "0xff5a"},
    KeyCase{xterm, "f1_shift", "\x1b[1;2P", "0xff53", "0xff21"},
    KeyCase{xterm, "f1_ctrl", "\x1b[1;5P", "0xff53", "0xff31"},
    KeyCase{xterm, "f5_shift", "\x1b[15;2~", "0xff57", "0xff57"},
    KeyCase{xterm, "f10_shift", "\x1b[21;2~", "0xff5a", "0xff5a"},
    KeyCase{xterm, "f11_no_pc98_key", "\x1b[23~", "0xff5b 0x0032 0x0033 0x007e", "0xff5b 0x0032 0x0033 0x007e"},
    KeyCase{linux_console, "up", "\x1b[A", "0x000b", "0x82a0"},
    KeyCase{linux_console, "up_application", "\x1bOA", "0x000b", "0x82a0"},
    KeyCase{linux_console, "down", "\x1b[B", "0x000a", "0x000a"},
    KeyCase{linux_console, "right", "\x1b[C", "0x000c", "0x000c"},
    KeyCase{linux_console, "left", "\x1b[D", "0x0008", "0xff01"},
    KeyCase{linux_console, "left_application", "\x1bOD", "0x0008", "0xff01"},
    KeyCase{linux_console, "home", "\x1b[1~", "0x001a", "0x001a"},
    KeyCase{linux_console, "end", "\x1b[4~", "", "0x0048"},
    KeyCase{linux_console, "insert", "\x1b[2~", "0xff50", "0xff50"},
    KeyCase{linux_console, "delete", "\x1b[3~", "0xff44", ""},
    KeyCase{linux_console, "page_up", "\x1b[5~", "", "0xff03"},
    KeyCase{linux_console, "page_down", "\x1b[6~", "", "0xff02"},
    KeyCase{linux_console, "f1", "\x1b[[A", "0xff53", "0xff31"},
    KeyCase{linux_console, "f2", "\x1b[[B", "0xff54", "0xff54"},
    KeyCase{linux_console, "f3", "\x1b[[C", "0xff55", "0xff55"},
    KeyCase{linux_console, "f4", "\x1b[[D", "0xff56", "0xff56"},
    KeyCase{linux_console, "f5", "\x1b[[E", "0xff57", "0xff57"},
    KeyCase{linux_console, "f6", "\x1b[17~", "0xff45", "0xff45"},
    KeyCase{linux_console, "f7", "\x1b[18~", "0xff4a", "0xff4a"},
    KeyCase{linux_console, "f8", "\x1b[19~", "0xff50", "0xff50"},
    KeyCase{linux_console, "f9", "\x1b[20~", "0xff51", "0xff51"},
    KeyCase{linux_console, "f10", "\x1b[21~", "0xff5a", "0xff5a"},
    KeyCase{linux_console, "f1_shift", "\x1b[23~", "0xff53", "0xff21"},
    KeyCase{linux_console, "f2_shift", "\x1b[24~", "0xff54", "0xff54"},
    KeyCase{linux_console, "f3_shift", "\x1b[25~", "0xff55", "0xff55"},
    KeyCase{linux_console, "f10_shift", "\x1b[34~", "0xff5a", "0xff5a"}),
    [](const auto& info) {
        return std::string(info.param.term == xterm ? "xterm_" : "linux_") + info.param.name;
    });

// As the manual page shows it: padmode ON, then zqcode shows 0xff01 for the left arrow and
// 0xff02 and 0xff03 for the ROLL keys; padmode OFF puts back 08 and no data.
TEST(ManualPage, PadmodeOnThenZqcode) {
    Scratch s;
    const std::vector<std::string> env = {"HOME=" + s.dir(), "TERM=xterm-256color"};
    std::vector<std::string> padmode_env = env;
    padmode_env.push_back("LC_ALL=C");
    ASSERT_EQ(run(zqtest::Run{.program = bin("padmode"), .args = {"ON"}, .env = padmode_env}).status, 0);
    const Result on = run(zqcode_at(env, {{help_end, "\x1b[D"},
                                          {line("0xff01"), "\x1b[6~"},
                                          {line("0xff02"), "\x1b[5~"},
                                          {line("0xff03"), "\x1b"}}));
    EXPECT_TRUE(on.steps_done);
    EXPECT_EQ(on.out, banner + lines("0xff01 0xff02 0xff03 0x001b"));
    EXPECT_EQ(on.err, "");
    ASSERT_EQ(run(zqtest::Run{.program = bin("padmode"), .args = {"OFF"}, .env = padmode_env}).status, 0);
    const Result off = run(zqcode_at(env, {{help_end, "\x1b[D"}, {line("0x0008"), "\x1b[6~\x1b[5~"}, {"", "\x1b"}}));
    EXPECT_TRUE(off.steps_done);
    EXPECT_EQ(off.out, banner + lines("0x0008 0x001b"));
    // padmode(1)'s second example: lines of one's own for f.1 and SHIFT+f.1.
    const Result edited = run(zqtest::Run{
        .program = "/bin/sh",
        .args = {"-c", "printf '0x01 1b 31 00 00 00 00\\n0x0b 1b 32 00 00 00 00\\n' \\\n"
                       "    >> ~/.local/state/zq/keytab"},
        .env = padmode_env});
    ASSERT_EQ(edited.status, 0) << edited.err;
    const Result own = run(zqcode_at(env, {{help_end, "\x1bOP"}, {line("0xff31"), "\x1b[1;2P"}, {line("0xff32"), "\x1b"}}));
    EXPECT_TRUE(own.steps_done);
    EXPECT_EQ(own.out, banner + lines("0xff31 0xff32 0x001b"));
}

// A table that cannot be read is one line on standard error, and the default keys.
struct UnreadableCase {
    const char* name;
    void (*make)(const std::string& path);
    const char* reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class UnreadableTable : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableTable, OneLineAndTheDefaults) {
    Scratch s;
    const std::string table = s.path("keytab");
    GetParam().make(table);
    const Result r = run(one_key({"TERM=xterm-256color", "PADMODE_KEYTAB=" + table}, "\x1b[D\x1b[6~"));
    EXPECT_TRUE(r.steps_done);
    EXPECT_EQ(r.out, banner + lines("0x0008 0x001b"));
    EXPECT_EQ(r.err, "zqcode: cannot read the key table " + table + ": " + GetParam().reason +
                         "; using the default keys\r\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, UnreadableTable, testing::Values(
    UnreadableCase{"directory", [](const std::string& p) { mkdir(p.c_str(), 0755); }, "Is a directory"},
    UnreadableCase{"fifo", [](const std::string& p) { mkfifo(p.c_str(), 0644); }, "not a regular file"},
    UnreadableCase{"over_1_mib", [](const std::string& p) {
        write_file(p, "0x1a 1b 01 00 00 00 00\n" + std::string(1 << 20, '\n'));
    }, "larger than 1 MiB"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnreadableTable, NameTooLong) {
    const std::string table = "/tmp/" + std::string(5000, 'k');
    const Result r = run(one_key({"TERM=linux", "PADMODE_KEYTAB=" + table}, "\x1b[D"));
    EXPECT_EQ(r.out, banner + lines("0x0008 0x001b"));
    EXPECT_EQ(r.err, "zqcode: the key table's name from PADMODE_KEYTAB is too long; using the default keys\r\n");
}

// Without a place for a table there is no table: the defaults, and no word of it.
TEST(MissingTable, NoPlaceMeansTheDefaults) {
    const Result r = run(one_key({"TERM=linux"}, "\x1b[D\x1b[[A"));
    EXPECT_EQ(r.out, banner + lines("0x0008 0xff53 0x001b"));
    EXPECT_EQ(r.err, "");
}

// ESC alone is the ESC key when nothing follows it within a short time; ESCDELAY sets that
// time in milliseconds, as for curses programs.
TEST(Escape, AloneWhenNothingFollowsInTime) {
    const Result r = run(zqcode_at({"TERM=xterm-256color"}, {{help_end, "\x1b"}, {"", "[A", 0, 0, 400}}));
    EXPECT_EQ(r.status, 0);
    const std::string shown = banner + lines("0x001b");
    ASSERT_EQ(r.out.substr(0, shown.size()), shown);
    const std::string after = r.out.substr(shown.size());
    EXPECT_TRUE(after == "" || after == "[A") << "only the terminal's echo once ZQCODE has ended: " << after;
    const Result waited = run(zqcode_at({"TERM=xterm-256color", "ESCDELAY=1000"},
                                        {{help_end, "\x1b"}, {"", "[A", 0, 0, 400}, {line("0x000b"), "\x1b"}}));
    EXPECT_TRUE(waited.steps_done);
    EXPECT_EQ(waited.out, banner + lines("0x000b 0x001b"));
}

// Bytes after ESC that begin no sequence are keys of their own, as ever: ESC and a letter
// (Alt+a) give 0xff61; ESC ESC 0xff1b.
TEST(Escape, NoSequenceGivesTheBytes) {
    const Result r = run(zqcode_at({"TERM=xterm-256color"},
                                   {{help_end, "\x1b" "a"}, {line("0xff61"), "\x1b\x1b"}, {line("0xff1b"), "\x1b[Z"},
                                    {line("0x005a"), "\x1b"}}));
    EXPECT_TRUE(r.steps_done);
    EXPECT_EQ(r.out, banner + lines("0xff61 0xff1b 0xff5b 0x005a 0x001b"));
}

// At a UTF-8 terminal the keys that the table does not name still give their Shift-JIS
// bytes; the data of a key goes out as it stands.
TEST(Utf8Terminal, CharactersAndKeysSideBySide) {
    Scratch s;
    s.write("keytab", test_table);
    zqtest::Run r = zqcode_at({"TERM=xterm-256color", "PADMODE_KEYTAB=" + s.path("keytab")},
                              {{"\r\n\r\n", "あ"}, {"'0x82a0'", "\x1b[A"}, {"'0x82a0'", "\x1b[B"}, {"'0x000a'", "\x1b"}});
    r.env.back() = "LC_ALL=C.UTF-8";
    const Result res = run(r);
    EXPECT_TRUE(res.steps_done);
    const std::string out = res.out.substr(res.out.find("\r\n\r\n") + 4);
    EXPECT_EQ(out, lines("0x82a0 0x82a0 0x000a 0x001b"));
}

// The terminal's terminfo entry is read from where terminfo keeps it: $TERMINFO, under the
// name's first letter or its code in hexadecimal.
TEST(Terminfo, EntryOfTheTerminal) {
    if (system("command -v tic >/dev/null 2>&1") != 0) GTEST_SKIP() << "tic is not installed";
    Scratch s;
    s.write("zq.src", "zqterm|a terminal of its own,\n\tkf1=\\E[201z, kcuu1=\\EOx, kend=\\E!e,\n");
    ASSERT_EQ(system(("tic -o " + s.path("ti") + " " + s.path("zq.src") + " 2>/dev/null").c_str()), 0);
    const std::vector<Step> keys = {{help_end, "\x1b[201z"}, {line("0xff53"), "\x1bOx"}, {line("0x000b"), "\x1b!e"},
                                    {"", "\x1b[A"}, {line("0x000b"), "\x1b"}};
    const Result r = run(zqcode_at({"TERM=zqterm", "TERMINFO=" + s.path("ti"), "PADMODE_KEYTAB=" + s.path("kt")}, keys));
    EXPECT_TRUE(r.steps_done);
    EXPECT_EQ(r.out, banner + lines("0xff53 0x000b 0x000b 0x001b")) << "End (HELP) has no data";
    ASSERT_EQ(rename(s.path("ti/z").c_str(), s.path("ti/7a").c_str()), 0);
    const Result hex = run(zqcode_at({"TERM=zqterm", "TERMINFO_DIRS=" + s.path("none") + ":" + s.path("ti")},
                                     {{help_end, "\x1b[201z"}, {line("0xff53"), "\x1b"}}));
    EXPECT_EQ(hex.out, banner + lines("0xff53 0x001b"));
    const Result without = run(zqcode_at({"TERM=zqterm"}, {{help_end, "\x1b[201z"}, {"'0x007a'", "\x1b"}}));
    EXPECT_EQ(without.out, banner + lines("0xff5b 0x0032 0x0030 0x0031 0x007a 0x001b")) << "no entry: bytes";
}

// Without an entry for the terminal the built-in forms serve, the Linux console's by its name.
TEST(Terminfo, BuiltInFormsWithoutAnEntry) {
    Scratch s;
    const std::vector<Step> keys = {{help_end, "\x1b[[A"}, {line("0xff53"), "\x1bOA"}, {line("0x000b"), "\x1b[23~"},
                                    {line("0xff53"), "\x1b[4~"}, {"", "\x1b"}};
    const Result linux_console = run(zqcode_at({"TERM=linux", "TERMINFO=" + s.path("none")}, keys));
    EXPECT_TRUE(linux_console.steps_done);
    EXPECT_EQ(linux_console.out, banner + lines("0xff53 0x000b 0xff53 0x001b")) << "Shift+F1 as F1, End as HELP";
    const Result xterm_like = run(zqcode_at({"TERM=xterm-256color", "TERMINFO=" + s.path("none")},
                                            {{help_end, "\x1b[23~"}, {"'0x007e'", "\x1b"}}));
    EXPECT_EQ(xterm_like.out, banner + lines("0xff5b 0x0032 0x0033 0x007e 0x001b")) << "F11: no PC-98 key";
}

// From a pipe the bytes stay as they are, whatever the key table and the terminal, and an
// unreadable table is not even looked at.
TEST(Pipe, BytesAsTheyAre) {
    Scratch s;
    mkdir(s.path("keytab").c_str(), 0755);
    const Result r = run(zqtest::Run{.program = bin("zqcode"),
                                     .input = "\x1b[D\x1bOP\x1b[6~\x1b",
                                     .env = {"LC_ALL=C", "TERM=xterm-256color", "PADMODE_KEYTAB=" + s.path("keytab")}});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + lines("0xff5b 0x0044 0xff4f 0x0050 0xff5b 0x0036 0x007e 0x001b"));
    EXPECT_EQ(r.err, "");
}

}  // namespace
