#pragma once
// Runs DOS programs in headless DOSBox the way a user runs them from the prompt: each case in
// a folder of its own, standard input and output redirected to files, the exit status read
// through ERRORLEVEL. Cases are spread over several sessions that run in parallel.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zqtest::dos {

struct Case {
    std::string program;  // a .COM of the DOS build, e.g. "ZQSET.COM"
    std::string args;     // the command tail after the program's name
    std::string input;    // standard input, when it is redirected
    std::function<void(const std::string& dir)> setup = nullptr;  // the files it starts with
    bool console_input = false;  // standard input is the console: keys come from before
    std::string before = "";     // a command run first in the case's folder
    std::string drive_a = "";    // a floppy image on the host, mounted as A: for the case
                                 // (IMGMOUNT); the program is then run from A:\.
    std::string input_device = "";  // standard input redirected from this device (NUL)
    bool console_output = false;    // standard output left on the console: out stays empty
};

struct Result {
    bool ran = false;  // the session ended in time and the exit status was recorded
    std::string dir;   // the case's folder on the host, with every file left in it
    std::string out;   // standard output
    int status = -1;
    std::string log;   // what DOSBox printed in the case's session, for a failure message
};

// A command that puts the bytes into the BIOS keyboard buffer as key presses (KEYS.COM),
// for a program reading the console; none when the buffer cannot hold them or a byte
// sequence has no key press that delivers it. A key with character 0 delivers 00 and its
// scan code, so 00 b is one key.
std::optional<std::string> keys_command(const std::string& bytes);

// Why the DOS tests cannot run on this machine, or "" when they can: DOSBox or one of the
// named .COM programs is missing.
std::string unavailable(const std::vector<std::string>& programs);

// Runs every case; the folders live under root, which must exist and stay while the
// results are used.
std::vector<Result> run_all(const std::vector<Case>& cases, const std::string& root);

// The same, each case under a name, and its result found by that name.
using NamedCases = std::vector<std::pair<std::string, Case>>;
std::map<std::string, Result> run_named(const NamedCases& cases, const std::string& root);

}  // namespace zqtest::dos
