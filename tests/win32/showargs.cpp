// A test program: the arguments that the Windows layer hands a program, one line each, as
// hexadecimal bytes, and whether the file calls reach each one's file by its original name.
#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/start.hpp"

namespace {

int show(int argc, char** argv) {
    constexpr char digits[] = "0123456789abcdef";
    for (int i = 1; i < argc; ++i) {
        for (const char* p = argv[i]; *p; ++p) {
            const auto b = static_cast<unsigned char>(*p);
            const char hex[3] = {digits[b >> 4], digits[b & 15], 0};
            plat::out(hex);
        }
        plat::File f;
        const bool opens = plat::file_open_read(argv[i], &f) == 0;
        if (opens) plat::file_close_unwritten(f);
        plat::out(opens ? " opens\n" : "\n");
    }
    return argc - 1;
}

}  // namespace

int main(int argc, char** argv) { return plat::start(argc, argv, plat::Keys::none, show); }
