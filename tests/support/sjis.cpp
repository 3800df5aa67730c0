/*
 * Converts text between encodings through iconv, where convert reports failure to its caller and
 * sjis ends the test program instead.
 */
#include "tests/support/sjis.hpp"

#include <iconv.h>

#include <cstdio>
#include <cstdlib>

namespace zqtest {

std::optional<std::string> convert(const std::string& bytes, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Four output bytes for each input byte, and four spare, so even an empty input has a buffer
    // to write to.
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

std::string sjis(const std::string& utf8) {
    const std::optional<std::string> s = convert(utf8, "CP932", "UTF-8");
    if (!s) {
        fprintf(stderr, "test support: no CP932 form for %s\n", utf8.c_str());
        abort();
    }
    return *s;
}

}  // namespace zqtest
