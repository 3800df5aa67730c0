// ZQDUMP as its users run it: the built program on a ZQ.EXE in a scratch directory, its
// output fed back to the built ZQSET, files compared byte for byte.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "settings/directives.hpp"
#include "tests/cases/texts.hpp"
#include "tests/cases/zqdump_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;

Result zqdump(const std::string& dir, std::vector<std::string> args = {},
              std::vector<std::string> env = {"LC_ALL=C"}) {
    return run({.program = bin("zqdump"), .args = std::move(args), .dir = dir, .env = std::move(env)});
}

std::string patched(const std::string& cfg, const ExeSpec& exe, const std::string& keys = "y") {
    const std::optional<std::string> file = zqset_patched(cfg, exe, keys);
    EXPECT_TRUE(file) << "zqset failed on\n" << cfg;
    return file.value_or("");
}

void expect_round_trip(const RoundTrip& c) {
    const std::string e1 = patched(c.cfg, c.exe, c.keys);
    Scratch s;
    s.write(c.exe.name, e1);
    const Result d = zqdump(s.dir());
    ASSERT_FALSE(d.timed_out);
    EXPECT_EQ(d.status, 0) << c.name << "\n" << testing::PrintToString(c.cfg) << "\n" << d.out;
    EXPECT_EQ(d.err, "");
    const std::string e2 = patched(d.out, c.exe);
    EXPECT_TRUE(e2 == e1) << c.name << ": " << first_difference(e2, e1) << "\n"
                          << testing::PrintToString(c.cfg) << "\n" << d.out;
}

class ZqdumpTable : public testing::TestWithParam<RoundTrip> {};

TEST_P(ZqdumpTable, RoundTrip) { expect_round_trip(GetParam()); }

INSTANTIATE_TEST_SUITE_P(ZqsetCases, ZqdumpTable, testing::ValuesIn(table_round_trips()),
                         [](const auto& info) { return info.param.name; });

// The corpus in chunks, so that ctest runs them side by side.
constexpr size_t corpus_size = 400, chunk = 20;

class ZqdumpCorpus : public testing::TestWithParam<size_t> {};

TEST_P(ZqdumpCorpus, RoundTrip) {
    static const std::vector<RoundTrip> corpus = zqdump_corpus(corpus_size);
    for (size_t i = GetParam(); i < GetParam() + chunk; ++i) expect_round_trip(corpus[i]);
}

INSTANTIATE_TEST_SUITE_P(Seeded, ZqdumpCorpus, testing::Range<size_t>(0, corpus_size, chunk));

// The whole text for a zq.cfg that uses the ordering rules: HA after HL, an XS text cut
// without its LF, a slot keeping bytes behind a later, shorter text.
TEST(ZqdumpText, AsWritten) {
    const std::string cfg = "HL 300\nHA 5\nKX FF01\nCH 70000\nXS" + std::string(72, ' ') +
                            "lha x\nXE cmd $F\nAA lha32\nEH [>1h\nUP\nabcdefghijklmnop\nsecond line\n" +
                            std::string(18, '\n') + "UP\nabc\n";
    const ExeSpec exe{8192, {{Marker::attr, 1000}, {Marker::user, 3000}}};
    Scratch s;
    s.write("ZQ.EXE", patched(cfg, exe));
    const Result d = zqdump(s.dir());
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.err, "");
    const std::string fields =
        ";SA 1\n;SH 0\n;HB 0\nHL 300\nHA 5\n;FP 0\n;FE 0\n;DF 0\n;DH 0\n;DC 0\n;DP 0\n;CR 32\nCH 4464\n"
        ";CS 31\n;CD 33\n;CN 37\n;CG 36\n;CW 36\nKX 0xff01\n;KE 0x000b\n;KD 0x000c\n;KS 0x0008\n"
        ";KO 0xff50\n;KG 0xff44\n;KC 0x006e\n;KR 0x0062\n;KH 0x001a\n;TS 0\nEH [>1h\n;ED [>5l\n"
        "XS" + std::string(72, ' ') + "lha x\nXE cmd $F\nAA lha32\n;AZ unzip\n";
    const std::string expected =
        "; zq.cfg for ZQSET, written by ZQDUMP from ZQ.EXE\n"
        "; attribute block at 1000, user program block at 3000\n"
        "; a line ';XX value' is a field at its default: delete the ';' to set it\n" + fields +
        "; 2 UP sections (all but the last of 20 lines) leave the slots as they are\n"
        "UP\n....efghijklmnop\nsecond line\n" + std::string(18, '\n') + "UP\nabc\n";
    EXPECT_EQ(d.out, texts::crlf(expected));
}

// Every field of the table has one line. Deleting the ';' of one that is a comment gives the
// same ZQ.EXE: the default it names, and nothing else changed, whichever of HA and HL decides
// the H product. XS and XE, empty, say instead what a line of the code alone stores, and that
// is what ZQSET stores.
struct Defaults {
    const char* name;
    std::string cfg;
};

void PrintTo(const Defaults& d, std::ostream* os) { *os << d.name; }

const Defaults default_cases[] = {
    {"all_defaults", ""},
    {"ha_set", "HA 3\n"},
    {"hl_set", "HL 10\n"},
    {"hl_then_ha", "HL 10\nHA 3\n"},
    {"ha_then_hl", "HA 5\nHL 7\n"},
    {"texts_keys_and_slots_set", "XS cmd\nXE\nAA lha\nEH [>1h\nSA 14\nKX 0xff01\nUP\nedit\n"},
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> v;
    for (size_t from = 0; from < text.size();) {
        const size_t to = std::min(text.find('\n', from), text.size() - 1) + 1;
        v.push_back(text.substr(from, to - from));
        from = to;
    }
    return v;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l;
    return s;
}

class ZqdumpDefaults : public testing::TestWithParam<Defaults> {};

TEST_P(ZqdumpDefaults, DeletingTheSemicolonChangesNothing) {
    const ExeSpec exe{8192, {{Marker::attr, 1000}, {Marker::user, 3000}}};
    const std::string e1 = patched(GetParam().cfg, exe);
    Scratch s;
    s.write("ZQ.EXE", e1);
    const Result d = zqdump(s.dir());
    ASSERT_EQ(d.status, 0) << d.out;
    const std::vector<std::string> lines = lines_of(d.out);
    size_t comments = 0;
    for (const settings::Directive& row : settings::directives) {
        const std::string code(row.code, 2);
        std::vector<size_t> at;
        for (size_t i = 0; i < lines.size(); ++i)
            for (const std::string& head : {code, ";" + code, "; " + code + " "})
                if (lines[i].rfind(head, 0) == 0) at.push_back(i);
        ASSERT_EQ(at.size(), 1u) << code << "\n" << d.out;
        const std::string& line = lines[at[0]];
        if (line[0] != ';') continue;
        ++comments;
        std::vector<std::string> edited = lines;
        edited[at[0]] = line.substr(1);
        EXPECT_TRUE(patched(joined(edited), exe) == e1) << code << ": " << line;
        if (line[1] != ' ') continue;
        EXPECT_NE(line.find("a line of " + code + " alone stores an LF"), std::string::npos) << line;
        edited[at[0]] = code + "\r\n";
        const std::string stored = patched(joined(edited), exe).substr(1000 + row.at, row.width);
        EXPECT_EQ(stored, "\n" + std::string(row.width - 1, '\0')) << code;
    }
    EXPECT_GT(comments, 25u);
}

INSTANTIATE_TEST_SUITE_P(Table, ZqdumpDefaults, testing::ValuesIn(default_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each case changes one field so that no zq.cfg gives it: the text comes nearest, names that
// field alone with the values of both, and the status is 1.
class ZqdumpUnmakeable : public testing::TestWithParam<Unmakeable> {};

TEST_P(ZqdumpUnmakeable, NamesTheField) {
    const Unmakeable& u = GetParam();
    Scratch s;
    s.write("ZQ.EXE", with_edits(patched(unmakeable_cfg, unmakeable_exe()), unmakeable_exe(), u));
    const Result d = zqdump(s.dir());
    EXPECT_EQ(d.status, 1) << d.out;
    EXPECT_EQ(d.err, "");
    const std::string intro = "; no zq.cfg gives these fields as ZQ.EXE holds them; this one comes nearest:\r\n";
    const size_t at = d.out.find(intro);
    ASSERT_NE(at, std::string::npos) << d.out;
    const size_t named = at + intro.size();
    const std::string line = d.out.substr(named, d.out.find('\n', named) + 1 - named);
    EXPECT_EQ(line, "; " + u.field + u.values + "\r\n");
    EXPECT_NE(d.out.substr(named + line.size(), 2), "; ") << "only " << u.field << " differs\n" << d.out;
}

INSTANTIATE_TEST_SUITE_P(Table, ZqdumpUnmakeable, testing::ValuesIn(unmakeable_cases()),
                         [](const auto& info) { return info.param.name; });

// A file that cannot be read, markers that are missing, a wrong command line.
struct Failure {
    const char* name;
    std::vector<std::string> args;
    void (*setup)(const Scratch&);
    std::vector<std::string> env;
    int status;
    std::string err;  // LF line ends
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

void plain_exe(const Scratch& s) { s.write("ZQ.EXE", case_exe(unmakeable_exe())); }

const std::string japanese_open_error = texts::sjis("zqdump: ZQ.EXE: そのようなファイルやディレクトリはありません\n");

const Failure failures[] = {
    {"missing_exe", {}, [](const Scratch&) {}, {"LC_ALL=C"}, 2, "zqdump: ZQ.EXE: No such file or directory\n"},
    {"missing_exe_in_japanese", {}, [](const Scratch&) {}, {"LANG=ja_JP.SJIS"}, 2, japanese_open_error},
    {"missing_named_exe", {"OTHER.EXE"}, plain_exe, {"LC_ALL=C"}, 2, "zqdump: OTHER.EXE: No such file or directory\n"},
    {"exe_is_directory", {}, [](const Scratch& s) { ASSERT_EQ(mkdir(s.path("ZQ.EXE").c_str(), 0755), 0); },
     {"LC_ALL=C"}, 2, "zqdump: ZQ.EXE: Is a directory\n"},
    {"no_markers", {}, [](const Scratch& s) { s.write("ZQ.EXE", make_exe(5000, {})); }, {"LC_ALL=C"}, 3,
     texts::attr_missing + texts::user_missing},
    {"no_user_marker", {}, [](const Scratch& s) { s.write("ZQ.EXE", make_exe(5000, {{Marker::attr, 10}})); },
     {"LC_ALL=C"}, 3, texts::user_missing},
    {"empty_exe", {}, [](const Scratch& s) { s.write("ZQ.EXE", ""); }, {"LC_ALL=C"}, 3,
     texts::attr_missing + texts::user_missing},
    {"two_arguments", {"ZQ.EXE", "X"}, plain_exe, {"LC_ALL=C"}, 255, "usage: ZQDUMP [EXE] > zq.cfg\n"},
};

class ZqdumpFailures : public testing::TestWithParam<Failure> {};

TEST_P(ZqdumpFailures, OneLineAndStatus) {
    const Failure& f = GetParam();
    Scratch s;
    f.setup(s);
    const Result d = zqdump(s.dir(), f.args, f.env);
    EXPECT_EQ(d.status, f.status);
    EXPECT_EQ(d.err, texts::crlf(f.err));
    EXPECT_EQ(d.out, "");
}

INSTANTIATE_TEST_SUITE_P(Table, ZqdumpFailures, testing::ValuesIn(failures),
                         [](const auto& info) { return std::string(info.param.name); });

// The EXE is looked up as ZQSET does, or named on the command line; the text names the file
// found.
TEST(ZqdumpNames, FoundAndNamed) {
    Scratch s;
    s.write("zq.exe", patched("", unmakeable_exe()));
    s.write("OTHER.EXE", patched("", ExeSpec{9000, {{Marker::user, 10}, {Marker::attr, 5000}}}));
    const Result found = zqdump(s.dir());
    EXPECT_EQ(found.status, 0);
    EXPECT_EQ(found.out.find("from zq.exe\r\n; attribute block at 1000, user program block at 3000\r\n"),
              std::string("; zq.cfg for ZQSET, written by ZQDUMP ").size()) << found.out;
    const Result named = zqdump(s.dir(), {"OTHER.EXE"});
    EXPECT_EQ(named.status, 0);
    EXPECT_NE(named.out.find("from OTHER.EXE\r\n; attribute block at 5000, user program block at 10\r\n"),
              std::string::npos) << named.out;
}

// A name that is given is used as named, and shown as the host's bytes, whole.
TEST(ZqdumpNames, GivenNamesAreTheHostsBytesWhole) {
    Scratch s;
    s.write("ZQ.EXE", patched("", unmakeable_exe()));
    const Result lower = zqdump(s.dir(), {"zq.exe"});
    EXPECT_EQ(lower.status, 2);
    EXPECT_EQ(lower.err, "zqdump: zq.exe: No such file or directory\r\n");
    const std::string long_name = std::string(200, 'x') + ".exe";
    EXPECT_EQ(zqdump(s.dir(), {long_name}).err, "zqdump: " + long_name + ": No such file or directory\r\n");
    zqtest::Run at = at_terminal(bin("zqdump"), s.dir(), {});
    at.args = {"設定.exe"};
    at.env = {"LC_ALL=C.UTF-8"};
    at.err_at_terminal = true;
    const Result utf8 = run(at);
    EXPECT_EQ(utf8.status, 2);
    EXPECT_EQ(utf8.out, "zqdump: 設定.exe: No such file or directory\r\n");
}

// At a terminal a text's control bytes are shown as \xNN, with a comment that says so; they
// would act on the terminal (an OSC sequence sets the window's title). Redirected, the text
// holds them as they are.
TEST(ZqdumpText, ControlBytesVisibleAtATerminal) {
    Scratch s;
    s.write("ZQ.EXE", patched("XS \x1b]0;title\x07ls\tx\n", unmakeable_exe()));
    const Result redirected = zqdump(s.dir());
    EXPECT_NE(redirected.out.find("XS \x1b]0;title\x07ls\tx\r\n"), std::string::npos) << redirected.out;
    EXPECT_EQ(redirected.out.find("\\x"), std::string::npos);
    const Result shown = run(at_terminal(bin("zqdump"), s.dir(), {}));
    EXPECT_EQ(shown.status, redirected.status);
    EXPECT_EQ(shown.out.rfind("; at a terminal, control bytes but TAB are shown as \\xNN (not when redirected)\r\n", 0), 0u)
        << shown.out;
    EXPECT_NE(shown.out.find("XS \\x1b]0;title\\x07ls\tx\r\n"), std::string::npos) << shown.out;
    for (const char c : shown.out)
        EXPECT_TRUE(c >= 0x20 || c == '\t' || c == '\r' || c == '\n') << "control byte " << int(c) << " shown as it is";
}

// Errors of the system while the EXE is read (strace), and too little memory for it.
struct Injected {
    const char* name;
    const char* inject;
    std::string err;
};

void PrintTo(const Injected& f, std::ostream* os) { *os << f.name; }

const Injected injected[] = {
    {"read_fails", "read:error=EIO:when=1", "zqdump: ZQ.EXE: Input/output error\n"},
    {"size_unknown", "lseek:error=EIO:when=1", "zqdump: ZQ.EXE: Input/output error\n"},
    {"open_fails", "openat:error=EACCES:when=1", "zqdump: ZQ.EXE: Permission denied\n"},
};

// strace says on standard error how it resolved the traced path.
std::string without_strace_notes(const std::string& err) {
    const std::string note = "/usr/bin/strace: ";
    std::string kept;
    for (size_t from = 0; from < err.size();) {
        const size_t to = std::min(err.find('\n', from), err.size() - 1) + 1;
        if (err.compare(from, note.size(), note) != 0) kept += err.substr(from, to - from);
        from = to;
    }
    return kept;
}

class ZqdumpInjected : public testing::TestWithParam<Injected> {};

TEST_P(ZqdumpInjected, CannotRead) {
    if (!strace_works()) GTEST_SKIP() << "strace is not available";
    const Injected& f = GetParam();
    Scratch s;
    plain_exe(s);
    const Result d = run({.program = "/usr/bin/strace",
                          .args = {"-f", "-qq", "-o", s.path("trace"), "-P", "ZQ.EXE", "-e",
                                   std::string("inject=") + f.inject, bin("zqdump")},
                          .dir = s.dir(),
                          .timeout_ms = 30000});
    ASSERT_NE(s.read("trace").find("INJECTED"), std::string::npos) << s.read("trace");
    EXPECT_EQ(d.status, 2);
    EXPECT_EQ(without_strace_notes(d.err), texts::crlf(f.err));
    EXPECT_EQ(d.out, "");
}

INSTANTIATE_TEST_SUITE_P(Strace, ZqdumpInjected, testing::ValuesIn(injected),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZqdumpMemory, NoRoomForTheImage) {
    Scratch s;
    write_file(s.path("ZQ.EXE"), "");
    ASSERT_EQ(truncate(s.path("ZQ.EXE").c_str(), 1LL << 30), 0);
    const Result d = run({.program = "/usr/bin/prlimit", .args = {"--as=268435456", bin("zqdump")}, .dir = s.dir()});
    EXPECT_EQ(d.status, 2);
    EXPECT_EQ(d.err, texts::crlf("zqdump: ZQ.EXE: not enough memory to read it\n"));
}

// A text that does not reach its file is no success: a zq.cfg cut short would give another
// ZQ.EXE.
TEST(ZqdumpOutput, FullDiskIsAFailure) {
    Scratch s;
    s.write("ZQ.EXE", patched("UP\nx\n", unmakeable_exe()));
    const Result d = run({.program = "/bin/sh", .args = {"-c", "exec \"$0\" > /dev/full", bin("zqdump")}, .dir = s.dir()});
    EXPECT_EQ(d.status, 4);
    EXPECT_EQ(d.err, texts::crlf("zqdump: standard output: No space left on device\n"));
}

}  // namespace
