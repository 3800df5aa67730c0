#pragma once
// Runs a built program the way a user does: in a directory of its own, keys from a pipe or
// from a pseudo-terminal, every byte of its output kept.
#include <functional>
#include <string>
#include <vector>

namespace zqtest {

enum class Via { pipe, pty };

// On a terminal the keys are sent in steps: each step waits until the program has stopped
// after_stops times in all and the output holds the given text (searched from where the step
// before found its own), with when_raw until the terminal is in raw mode (no echo, no line
// editing: a continued program has put it back), and delay_ms more, then sends the signal,
// if any, to the terminal's foreground process group, and its bytes.
struct Step {
    std::string wait_for;
    std::string send;
    int signal = 0;
    int after_stops = 0;
    int delay_ms = 0;
    bool when_raw = false;
};

struct Run {
    std::string program;  // path of the binary
    std::vector<std::string> args;
    std::string dir = ".";
    Via via = Via::pipe;
    std::string input;          // pipe: written at once, then closed
    std::vector<Step> steps;    // pty: sent in order
    std::vector<std::string> env = {"LC_ALL=C"};
    int timeout_ms = 10000;
    // pty: the program runs as a job under a shell would (a process group that SIGTSTP
    // stops), in the foreground or, with background, not.
    bool background = false;
    bool output_unread = false;      // pipe: standard output is a pipe that nobody reads
    bool nonblocking_input = false;  // standard input shared with O_NONBLOCK set
    bool err_at_terminal = false;    // pty: standard error on the terminal too (its bytes in out)
    unsigned oflag_on = 0, oflag_off = 0;  // pty: output flags set and cleared before the run
    // Called each time the program stops, before it is continued, with the terminal (pty) or
    // -1; without it a stop ends the run (the program is killed). With it, a program on
    // pipes has a process group of its own.
    std::function<void(int terminal)> on_stop = nullptr;
};

struct Result {
    std::string out;  // standard output (on a terminal: what the terminal received)
    std::string err;  // standard error
    int status = -1;  // exit status, or -1 when the program did not exit by itself
    int signal = 0;
    int stopped_by = 0;  // the signal of the program's last stop
    int stops = 0;
    bool restored_while_stopped = true;  // pty: at every stop, the terminal's settings as before
    bool timed_out = false;
    bool steps_done = false;             // pty: every step's text appeared and was answered
    bool terminal_restored = true;       // pty: the terminal's settings equal those before
    int unread_input = 0;                // pty: bytes sent that the terminal still holds
};

Result run(const Run& r);

// A program run in dir at a pseudo-terminal, typed at in steps.
Run at_terminal(const std::string& program, const std::string& dir, std::vector<Step> steps);

// Whether strace can trace here (a container may forbid it): tests that need it skip.
bool strace_works();
// The path of a program on the PATH (or in /usr/sbin and /sbin, where tools such as fsck.fat
// lie), or "" when there is none.
std::string find_program(const std::string& name);

// Standard error without the lines in which strace says how it resolved a traced path.
std::string without_strace_notes(const std::string& err);

// Paths in the build tree: programs, and test libraries such as zq_shortio.so.
std::string bin(const std::string& name);
std::string lib(const std::string& name);
// A program linked dynamically, for a test that preloads a library into it; the programs
// themselves are linked statically.
std::string preloadable(const std::string& name);

}  // namespace zqtest
