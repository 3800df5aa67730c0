// LD_PRELOAD shim for tests: every read and positioned write moves at most SHORTIO_MAX bytes,
// as a slow device or a signal might make it, so that callers must loop for the rest. It
// says on standard error that it is loaded, so that a test sees it at work.
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

[[gnu::constructor]] void announce() {
    constexpr char text[] = "zq_shortio loaded\n";
    if (write(2, text, sizeof text - 1) < 0) abort();
}

size_t limit(size_t n) {
    static const char* max = getenv("SHORTIO_MAX");
    const size_t m = max ? static_cast<size_t>(atol(max)) : 0;
    return m && n > m ? m : n;
}

template <class F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" ssize_t read(int fd, void* buf, size_t n) {
    static auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    return real(fd, buf, limit(n));
}

extern "C" ssize_t pwrite64(int fd, const void* buf, size_t n, off_t at) {
    static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    return real(fd, buf, limit(n), at);
}

extern "C" ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) { return pwrite64(fd, buf, n, at); }
