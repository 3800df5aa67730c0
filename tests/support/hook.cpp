// LD_PRELOAD shim for tests: runs a shell command once, at a chosen point of the program's
// run, so that a test can act between two of its steps without depending on timing.
//   ZQHOOK_AT   open_rw  before the first open for reading and writing (ZQSET's store)
//               pwrite   after the first positioned write (between ZQSET's two blocks)
//               stat     before the first stat of a path (ZQDISK: the store's open of a file
//                        inside the image, after the load)
//   ZQHOOK_RUN  the command, run by sh -c in the program's directory; $PPID is the
//               program. It runs without the shim, so that a program it starts is plain.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {

bool done = false;

void run_at(const char* point) {
    const char* at = getenv("ZQHOOK_AT");
    const char* command = getenv("ZQHOOK_RUN");
    if (done || !at || !command || strcmp(at, point) != 0) return;
    done = true;
    unsetenv("LD_PRELOAD");
    if (system(command) != 0) abort();  // a test's action that fails must not pass unseen
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

mode_t mode_of(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

}  // namespace

extern "C" int open(const char* name, int flags, ...) {
    static auto real = next<int (*)(const char*, int, ...)>("open");
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if ((flags & O_ACCMODE) == O_RDWR) run_at("open_rw");
    return real(name, flags, mode);
}

extern "C" int open64(const char* name, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    return open(name, flags, mode);
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    const ssize_t w = real(fd, buf, n, at);
    const int error = errno;
    run_at("pwrite");
    errno = error;
    return w;
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) { return pwrite64(fd, buf, n, at); }

extern "C" int stat(const char* name, struct stat* st) {
    static auto real = next<int (*)(const char*, struct stat*)>("stat");
    run_at("stat");
    return real(name, st);
}
