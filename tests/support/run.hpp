#pragma once
// Runs a built program the way a user does: in a directory of its own, keys from a pipe or
// from a pseudo-terminal, every byte of its output kept.
#include <string>
#include <vector>

namespace zqtest {

enum class Via { pipe, pty };

// On a terminal the keys are sent in steps: each step waits until the output holds the
// given text (from the start of the output), then sends its bytes.
struct Step {
    std::string wait_for;
    std::string send;
};

struct Run {
    std::string program;  // path of the binary
    std::vector<std::string> args;
    std::string dir = ".";
    Via via = Via::pipe;
    std::string input;          // pipe: written at once, then closed
    std::vector<Step> steps;    // pty: sent in order
    int signal_after_steps = 0;  // pty: sent to the program once every step is done
    std::vector<std::string> env = {"LC_ALL=C"};
    int timeout_ms = 10000;
};

struct Result {
    std::string out;  // standard output (on a terminal: what the terminal received)
    std::string err;  // standard error
    int status = -1;  // exit status, or -1 when the program did not exit by itself
    int signal = 0;
    bool timed_out = false;
    bool steps_done = false;             // pty: every step's text appeared and was answered
    bool terminal_restored = true;       // pty: the terminal's settings equal those before
};

Result run(const Run& r);

// A program run in dir at a pseudo-terminal, typed at in steps.
Run at_terminal(const std::string& program, const std::string& dir, std::vector<Step> steps);

// Whether strace can trace here (a container may forbid it): tests that need it skip.
bool strace_works();

// Paths in the build tree: programs, and test libraries such as zq_shortio.so.
std::string bin(const std::string& name);
std::string lib(const std::string& name);

}  // namespace zqtest
