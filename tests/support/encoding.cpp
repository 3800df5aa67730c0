/*
 * Converts a whole string with iconv in one call and gives nothing back if the conversion cannot
 * be opened, fails, or leaves input over.
 */
#include "tests/support/encoding.hpp"

#include <iconv.h>

namespace zqtest {

std::optional<std::string> convert(const std::string& bytes, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Room for four bytes per input byte and four more; the unused rest is cut off below.
    std::string in = bytes, out(4 * bytes.size() + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && il == 0;
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(out.size() - ol);
    return out;
}

}  // namespace zqtest
