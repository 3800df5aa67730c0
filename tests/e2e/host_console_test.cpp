// ZQSET and ZQCODE at a host's terminal and pipes: every signal that ends them, signals the
// caller left ignored, job control, a closed output pipe and a non-blocking standard input.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <termios.h>

#include <string>
#include <vector>

#include "tests/cases/texts.hpp"
#include "tests/cases/zqset_cases.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace {

using namespace zqtest;
using texts::crlf;

struct Program {
    const char* name;
    std::string ready;  // the output once it waits for the first key
    std::string stop;   // a key that ends it
    int stop_status;
};

const Program zqset{"zqset", "( Y / N )\r\n", "n", 78};
const Program zqcode{"zqcode", "\r\n\r\n", "\x1b", 0};

std::string line(const char* code) { return std::string("key code is '") + code + "'\r\n"; }

struct SignalCase {
    const Program* program;
    int signal;
    std::string name;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

// Every signal whose default action ends the program, SIGKILL aside.
std::vector<SignalCase> ending_signals() {
    const int signals[] = {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE,
                           SIGUSR1, SIGSEGV, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                           SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSYS, SIGRTMIN, SIGRTMAX};
    std::vector<SignalCase> cases;
    for (const Program* p : {&zqset, &zqcode})
        for (int sig : signals) {
            const char* abbrev = sigabbrev_np(sig);
            cases.push_back({p, sig, std::string(p->name) + "_" + (abbrev ? abbrev : std::to_string(sig))});
        }
    return cases;
}

class EndingSignal : public testing::TestWithParam<SignalCase> {};

TEST_P(EndingSignal, RestoresTheTerminalThenEndsAsTheSignalDoes) {
    const SignalCase& c = GetParam();
    Scratch s;
    const Result r = run(at_terminal(bin(c.program->name), s.dir(), {{c.program->ready, "", c.signal}}));
    ASSERT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, c.signal);
    EXPECT_TRUE(r.terminal_restored);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal, testing::ValuesIn(ending_signals()),
                         [](const auto& info) { return info.param.name; });

void PrintTo(const Program* p, std::ostream* os) { *os << p->name; }

class Shared : public testing::TestWithParam<const Program*> {};

// Signals that the caller left ignored stay ignored (nohup, trap '' INT); SIGPIPE and
// SIGXFSZ never end a run.
TEST_P(Shared, IgnoredSignalsStayIgnored) {
    const Program& p = *GetParam();
    Scratch s;
    zqtest::Run r = at_terminal("/bin/sh", s.dir(), {{p.ready, "", SIGHUP}});
    r.args = {"-c", "trap '' HUP INT QUIT TERM TSTP USR1; exec \"$0\"", bin(p.name)};
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGUSR1, SIGPIPE, SIGXFSZ}) r.steps.push_back({"", "", sig});
    r.steps.push_back({"", p.stop});
    const Result res = run(r);
    ASSERT_FALSE(res.timed_out);
    EXPECT_TRUE(res.steps_done);
    EXPECT_EQ(res.stopped_by, 0);
    EXPECT_EQ(res.status, p.stop_status);
    EXPECT_TRUE(res.terminal_restored);
}

INSTANTIATE_TEST_SUITE_P(Programs, Shared, testing::Values(&zqset, &zqcode),
                         [](const auto& info) { return std::string(info.param->name); });

// Whoever shares standard input may have set O_NONBLOCK on it: no key yet means wait, not
// the end of input. Each program is already waiting when its key comes.
TEST(NonBlockingInput, ZqsetWaitsForTheAnswer) {
    Scratch s;
    zqtest::Run r = at_terminal(bin("zqset"), s.dir(), {{zqset.ready, ""}, {"", "y"}});
    r.nonblocking_input = true;
    const Result res = run(r);
    EXPECT_EQ(res.status, 1) << "no zq.cfg: the answer was yes";
    EXPECT_EQ(res.out, crlf(texts::zqset_banner + texts::updating));
}

TEST(NonBlockingInput, ZqcodeWaitsForKeys) {
    Scratch s;
    zqtest::Run r = at_terminal(bin("zqcode"), s.dir(), {{zqcode.ready, ""}, {"", "a"}, {line("0x0061"), "\x1b"}});
    r.nonblocking_input = true;
    const Result res = run(r);
    EXPECT_TRUE(res.steps_done);
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, crlf(texts::zqcode_banner) + line("0x0061") + line("0x001b"));
}

// Output failures are not examined: `printf y | zqset | true` updates ZQ.EXE and ends with 0.
TEST(ClosedOutput, ZqsetStillUpdates) {
    const ZqsetCase& c = patched_case();
    Scratch s;
    make_case_files(c, s.dir());
    const Result r = run({.program = bin("zqset"), .dir = s.dir(), .input = c.keys, .output_unread = true});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(s.read("ZQ.EXE") == expected_exe(c));
}

TEST(ClosedOutput, ZqcodeEndsWithZero) {
    const Result r = run({.program = bin("zqcode"), .input = "ab\x1b", .output_unread = true});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 0);
}

// Keys that a terminal in its usual mode would take for itself (signals, flow control,
// line editing, CR to LF) reach the program as bytes.
TEST(RawKeys, ControlKeysArriveAsBytes) {
    const std::vector<std::pair<const char*, const char*>> keys = {
        {"\x13", "0x0013"}, {"\x11", "0x0011"}, {"\x03", "0x0003"}, {"\x1a", "0x001a"},
        {"\x1c", "0x001c"}, {"\x04", "0x0004"}, {"\x7f", "0x007f"}, {"\x15", "0x0015"},
        {"\x17", "0x0017"}, {"\x12", "0x0012"}, {"\x16", "0x0016"}, {"\x0f", "0x000f"},
        {"\r", "0x000d"}, {"\x0a", "0x000a"}};
    Scratch s;
    std::vector<Step> steps;
    std::string expected = crlf(texts::zqcode_banner);
    std::string after = zqcode.ready;
    for (const auto& [key, code] : keys) {
        steps.push_back({after, key});
        after = line(code);
        expected += after;
    }
    steps.push_back({after, "\x1b"});
    zqtest::Run r = at_terminal(bin("zqcode"), s.dir(), steps);
    r.timeout_ms = 5000;
    const Result res = run(r);
    EXPECT_TRUE(res.steps_done) << "stuck after: " << res.out.substr(res.out.size() > 40 ? res.out.size() - 40 : 0);
    EXPECT_EQ(res.out, expected + line("0x001b"));
    EXPECT_TRUE(res.terminal_restored);
}

// At a UTF-8 terminal: CP932's mapping (U+FF5E is 0x8160, where strict Shift-JIS has
// none), and invalid or cut sequences handed on as their bytes, the byte that cut one
// read afresh as the next key.
TEST(Utf8Keys, Cp932AndBrokenSequences) {
    struct Key {
        const char* typed;
        std::vector<const char*> codes;
    };
    const std::vector<Key> keys = {
        {"\xef\xbd\x9e", {"0x8160"}},             // U+FF5E FULLWIDTH TILDE
        {"\xc3" "a", {"0x00c3", "0x0061"}},       // cut by an ASCII byte
        {"\xff", {"0x00ff"}},                     // starts no sequence
        {"\xed\xa0" "b", {"0xeda0", "0x0062"}},   // a surrogate: invalid from its second byte
        {"\xe3\x81\x1b", {"0xe381", "0x001b"}},   // cut by ESC, which then ends the program
    };
    Scratch s;
    std::vector<Step> steps;
    std::string expected, after = zqcode.ready;
    for (const Key& k : keys) {
        steps.push_back({after, k.typed});
        after = "";
        for (const char* code : k.codes) after += line(code);
        expected += after;
    }
    zqtest::Run r = at_terminal(bin("zqcode"), s.dir(), steps);
    r.env = {"LC_ALL=C.UTF-8"};
    r.timeout_ms = 5000;
    const Result res = run(r);
    EXPECT_TRUE(res.steps_done);
    EXPECT_EQ(res.status, 0);
    const size_t banner_end = res.out.find(zqcode.ready);
    ASSERT_NE(banner_end, std::string::npos);
    EXPECT_EQ(res.out.substr(banner_end + zqcode.ready.size()), expected);
}

// Started with & at an interactive shell, a program that reads no keys from the terminal
// leaves it alone and is not stopped for it; one that reads keys there stops when it first
// reads (SIGTTIN), not for a change of the terminal's settings (SIGTTOU), its banner shown.
TEST(Background, TerminalLeftAloneFromTheBackground) {
    Scratch s;
    struct Case {
        zqtest::Run run;
        int stopped_by, status;
    };
    const std::vector<Case> cases = {
        {{.program = bin("padmode"), .args = {"ON"}, .env = {"LC_ALL=C", "PADMODE_KEYTAB=" + s.path("keytab")}}, 0, 0},
        {{.program = "/bin/sh", .args = {"-c", "exec \"$0\" </dev/null", bin("zqcode")}}, 0, 0},
        {{.program = "/bin/sh", .args = {"-c", "exec \"$0\" </dev/null", bin("zqset")}, .dir = s.dir()}, 0, 78},
        {{.program = bin("zqcode")}, SIGTTIN, -1},
    };
    for (const Case& c : cases) {
        zqtest::Run r = c.run;
        r.via = Via::pty;
        r.background = true;
        const Result res = run(r);
        const std::string name = r.args.empty() ? r.program : r.args.back();
        EXPECT_FALSE(res.timed_out) << name;
        EXPECT_EQ(res.stopped_by, c.stopped_by) << name;
        EXPECT_EQ(res.status, c.status) << name;
        EXPECT_TRUE(res.terminal_restored) << name;
        if (c.stopped_by == SIGTTIN) {
            EXPECT_EQ(res.out.find("ZQSET.EXE key code display"), 0u) << name;
        }
    }
    EXPECT_EQ(s.read("keytab").substr(0, 5), "0x15 ");
}

// SIGTSTP puts the terminal's settings back while the program is stopped; on SIGCONT it
// reads raw keys again: no echo, and ESC alone ends it.
TEST(JobControl, StopRestoresAndContinueMakesRawAgain) {
    for (const Program* p : {&zqcode, &zqset}) {
        Scratch s;
        zqtest::Run r = at_terminal(bin(p->name), s.dir(),
                                    {{p->ready, "", SIGTSTP},
                                     {.send = p->stop, .after_stops = 1, .when_raw = true}});
        r.on_stop = [](int) {};
        r.timeout_ms = 5000;
        const Result res = run(r);
        EXPECT_TRUE(res.steps_done) << p->name;
        EXPECT_EQ(res.stopped_by, SIGTSTP) << p->name;
        EXPECT_TRUE(res.restored_while_stopped) << p->name;
        EXPECT_EQ(res.status, p->stop_status) << p->name;
        const std::string tail = p == &zqcode ? line("0x001b") : "";
        EXPECT_EQ(res.out.substr(res.out.find(p->ready) + p->ready.size()), tail) << p->name << ": no echo";
        EXPECT_TRUE(res.terminal_restored) << p->name;
    }
}

// SIGSTOP leaves no chance to restore; while the program is stopped a shell puts the
// terminal back to its usual mode; on SIGCONT the program makes it raw again.
TEST(JobControl, ContinueAfterStopSignalMakesRawAgain) {
    Scratch s;
    zqtest::Run r = at_terminal(bin("zqcode"), s.dir(),
                                {{zqcode.ready, "", SIGSTOP},
                                 {.send = "a", .after_stops = 1, .when_raw = true},
                                 {line("0x0061"), "\x1b"}});
    r.on_stop = [](int terminal) {
        termios mode;
        tcgetattr(terminal, &mode);
        mode.c_lflag |= ICANON | ECHO | ISIG;
        mode.c_oflag |= OPOST;
        tcsetattr(terminal, TCSANOW, &mode);
    };
    r.timeout_ms = 5000;
    const Result res = run(r);
    EXPECT_TRUE(res.steps_done);
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, crlf(texts::zqcode_banner) + line("0x0061") + line("0x001b"));
}

}  // namespace
