#pragma once
// PADMODE run on a key table of the test's, for the tests of every host: the table that each
// word leaves.
#include <string>
#include <vector>

#include "tests/support/files.hpp"
#include "tests/support/run.hpp"

namespace zqtest {

inline const std::string on_table =
    "0x15 1b 02 00 00 00 00\n"
    "0x16 1b 03 00 00 00 00\n"
    "0x1a 1b 01 00 00 00 00\n";
inline const std::string off_table =
    "0x15 00 00 00 00 00 00\n"
    "0x16 00 00 00 00 00 00\n"
    "0x1a 08 00 00 00 00 00\n";

inline Result padmode(const std::vector<std::string>& args, std::vector<std::string> env) {
    env.push_back("LC_ALL=C");
    return run(Run{.program = bin("padmode"), .args = args, .env = env});
}

inline Result padmode_at(const Scratch& s, const std::vector<std::string>& args) {
    return padmode(args, {"PADMODE_KEYTAB=" + s.path("keytab")});
}

}  // namespace zqtest
