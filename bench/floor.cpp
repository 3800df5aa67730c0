// The floor of a ZQSET run on a small file: process start and one flush. Writes the two block
// ranges of the benchmark image back over themselves and flushes the file, nothing else.
// Linked statically, as the programs are.
//   bench_floor FILE
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "bench/fillers.hpp"

namespace {

bool rewrite(int fd, off_t at, std::size_t count) {
    static char bytes[2048];
    return pread(fd, bytes, count, at) == static_cast<ssize_t>(count) &&
           pwrite(fd, bytes, count, at) == static_cast<ssize_t>(count);
}

}  // namespace

int main(int argc, char** argv) {
    const int fd = argc == 2 ? open(argv[1], O_RDWR) : -1;
    const off_t size = fd >= 0 ? lseek(fd, 0, SEEK_END) : -1;
    if (size <= 0) return 2;
    const bool ok = rewrite(fd, zqbench::attr_pos(size), 518) && rewrite(fd, zqbench::user_pos(size), 1260) &&
                    fdatasync(fd) == 0;
    return close(fd) == 0 && ok ? 0 : 1;
}
