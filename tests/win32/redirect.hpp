#pragma once
// Windows runs with standard handles on files, as `prog <keys.txt >out.txt` at a prompt.
#include <string>

#include "tests/support/run.hpp"

namespace zqtest {

struct Redirect {
    std::string input;   // a file for standard input, "NUL" for the null device; "" a pipe
    std::string output;  // the same for standard output
    long long* input_left_at = nullptr;  // where the input file stands after the run
};

Result run_redirected(const Run& r, const Redirect& io);

}  // namespace zqtest
