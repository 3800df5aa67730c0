// The tests' CP932 on Windows: the tables of the programs themselves, which the build made
// from the build machine's iconv, so that the texts are the bytes the tests on Linux expect.
#include <cstdint>
#include <string>

#include "platform/host/cp932.hpp"
#include "tests/cases/texts.hpp"

namespace zqtest::texts {

std::string sjis(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t c = n == 1 ? lead : lead & (0x7F >> n);
        for (size_t k = 1; k < n && i + k < utf8.size(); ++k)
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        const std::uint16_t code = c < 0x80 ? static_cast<std::uint16_t>(c) : plat::host::cp932_encode(c);
        if (code == 0 && c != 0) return "(not CP932: " + utf8 + ")";
        if (code > 0xFF) out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
    }
    return out;
}

}  // namespace zqtest::texts
