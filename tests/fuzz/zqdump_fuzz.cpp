// ZQDUMP's logic over any pair of blocks (byte 0 odd) and over the blocks that any zq.cfg
// makes (byte 0 even): it reads nothing outside the blocks and the name, every line it
// writes is read by ZQSET as it stands, it says exact exactly when its text brings the
// reader back to the blocks, and for blocks that a zq.cfg made it is always exact.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/blocks.hpp"
#include "tests/cases/texts.hpp"
#include "tests/support/memsource.hpp"
#include "zqdump/dump.hpp"

namespace {

using namespace settings;

void check(bool ok) {
    if (!ok) std::abort();
}

void keep(void* context, const char* bytes, std::size_t count) {
    static_cast<std::string*>(context)->append(bytes, count);
}

// At most 79 bytes before each LF, and nothing that the reader drops or stops at.
void check_lines(const std::string& text) {
    std::size_t from = 0;
    while (from < text.size()) {
        const std::size_t lf = text.find('\n', from);
        check(lf != std::string::npos && lf - from <= 79);
        for (std::size_t i = from; i < lf; ++i) check(text[i] != '\r' && text[i] != 0x1A && text[i] != 0);
        from = lf + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool from_cfg = (data[0] & 1) == 0;
    ++data, --size;
    static Blocks source;
    if (from_cfg) {
        std::string cfg;
        for (std::size_t i = 0; i < size; ++i)
            if (data[i] != 0) cfg += static_cast<char>(data[i]);
        check(zqtest::apply_text(cfg, source) == 0);
    } else {
        reset(source);
        for (std::size_t i = 0; i < user_marker.size(); ++i) source.user[i] = user_marker[i];
        for (std::size_t i = 0; i < size && i < attr_size + user_size; ++i)
            (i < attr_size ? source.attr[i] : source.user[i - attr_size]) = data[i];
    }
    // Blocks and name of their exact sizes on the heap: a read past them is an ASan report.
    auto* attr = new AttrBlock(source.attr);
    auto* user = new UserBlock(source.user);
    const std::size_t skip = from_cfg || size < attr_size + user_size ? size : attr_size + user_size;
    std::string tail(reinterpret_cast<const char*>(data) + skip, size - skip);
    char* name = new char[tail.size() + 1];
    for (std::size_t i = 0; i <= tail.size(); ++i) name[i] = i < tail.size() ? tail[i] : 0;

    std::string text;
    const bool exact = zqdump::dump(*attr, *user, {name, 0, 0xFFFFFFFF}, {keep, &text});
    check_lines(text);
    static Blocks again;
    check(zqtest::apply_text(zqtest::texts::crlf(text), again) == 0);
    check(exact == (again.attr == source.attr && again.user == source.user));
    if (from_cfg) check(exact);
    delete[] name;
    delete user;
    delete attr;
    return 0;
}
