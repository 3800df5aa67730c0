#pragma once
// ZQCODE end-to-end cases, one table for both platforms: keys as the bytes that reach
// standard input at once, and the key codes the program must show for them.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zqtest {

struct ZqcodeCase {
    std::string name;
    std::string keys;
    std::vector<std::uint16_t> codes;  // one line each, in order
};

const std::vector<ZqcodeCase>& zqcode_cases();

inline void PrintTo(const ZqcodeCase& c, std::ostream* os) { *os << c.name; }

// The banner, then one line per code, LF line ends.
std::string zqcode_output(const std::vector<std::uint16_t>& codes);

}  // namespace zqtest
