// LAYER.COM: the DOS layer's file and image calls on DATA.BIN, one line of results each, for
// the DOS tests (tests/dos/layer_dos_test.cpp computes the same lines from the file). The
// positions sit at the 32 KiB windows and 64 KiB segments that the layer must cross.
#include <cstdint>

#include "platform/console.hpp"
#include "platform/file.hpp"
#include "platform/image.hpp"
#include "platform/start.hpp"

namespace {

void put_hex(std::uint32_t v, int digits) {
    char text[9];
    for (int i = 0; i < digits; ++i) text[i] = "0123456789abcdef"[(v >> (4 * (digits - 1 - i))) & 15];
    text[digits] = 0;
    plat::out(text);
}

void line(const char* name, std::uint32_t v) {
    plat::out(name);
    plat::out(" ");
    put_hex(v, 8);
    plat::out("\n");
}

void bytes_line(const char* name, const std::uint8_t* b, std::size_t n) {
    plat::out(name);
    for (std::size_t i = 0; i < n; ++i) {
        plat::out(" ");
        put_hex(b[i], 2);
    }
    plat::out("\n");
}

constexpr std::uint32_t positions[] = {0, 15, 16, 32767, 32768, 65535, 65536, 70000};

// Runs of more than one 32 KiB window.
constexpr std::size_t big_size = 40000;
std::uint8_t big[big_size];

std::uint32_t sum(const std::uint8_t* b, std::size_t n) {
    std::uint32_t s = 0;
    for (std::size_t i = 0; i < n; ++i) s = s * 31 + b[i];
    return s;
}

int run(int, char**) {
    plat::File f;
    std::uint32_t size = 0, got = 0;
    if (plat::file_open_read("DATA.BIN", &f) != 0 || plat::file_size(f, &size) != 0 || !plat::image_alloc(size) ||
        plat::image_read(f, size, &got) != 0)
        return 1;
    line("size", size);
    line("got", got);
    std::uint8_t b[24];
    for (std::uint32_t p : positions) {
        plat::image_copy_out(p, b, 1);
        line("byte", b[0]);
    }

    // Bytes across a window's end, the same with their last byte changed, and cut off by end.
    plat::image_copy_out(32760, b, sizeof b);
    bytes_line("out", b, sizeof b);
    line("find", plat::image_find(0, size, b, sizeof b));
    line("find_cut", plat::image_find(0, 32760 + sizeof b - 1, b, sizeof b));
    b[23] ^= 1;
    line("find_none", plat::image_find(0, size, b, sizeof b));

    const std::uint8_t pattern[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    plat::image_copy_in(65530, pattern, sizeof pattern);
    plat::image_copy_out(65520, b, sizeof b);
    bytes_line("in", b, sizeof b);
    line("find_in", plat::image_find(0, size, pattern, sizeof pattern));

    plat::image_copy_out(10000, big, big_size);
    line("big_out", sum(big, big_size));
    plat::image_copy_in(0, big, big_size);
    plat::image_copy_out(0, big, big_size);
    line("big_in", sum(big, big_size));

    // From a later start, whose windows end elsewhere; a single byte; the last position.
    plat::image_copy_out(72769, b, 8);
    line("find_from", plat::image_find(40001, size, b, 8));
    line("find_byte", plat::image_find(70000, size, b, 1));
    plat::image_copy_out(size - 3, b, 3);
    line("find_last", plat::image_find(size - 3, size, b, 3));
    line("find_empty", plat::image_find(size - 2, size, b, 3));

    std::size_t n = 0;
    line("read_at", plat::file_read_at(f, 65530, b, 20, &n));
    bytes_line("bytes", b, n);
    line("read", plat::file_read(f, b, 10, &n));
    bytes_line("bytes", b, n);
    line("read_end", plat::file_read_at(f, size - 4, b, 10, &n));
    line("count", n);
    line("close", plat::file_close(f));
    plat::image_release();
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return plat::start(argc, argv, plat::Keys::none, run); }
