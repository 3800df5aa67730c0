// Whole-process time of ZQSET on a synthetic ZQ.EXE next to two baselines run side by side,
// median of several runs, and ZQSET's peak memory:
//   dd     a plain rewrite of the same file that flushes it too (dd onto itself)
//   true   /bin/true, process start alone
//   floor  bench_floor: process start and one flush of the two block ranges written back,
//          the least that a run which writes ZQ.EXE safely can cost
//   bench_process ZQSET ZQ_CFG SIZE FILLER RUNS  (bench_floor beside bench_process)
// Each run gets a fresh, flushed copy of the image; only the program run is timed.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/fillers.hpp"

namespace {

struct Result {
    double ms;
    long max_rss_kib;
    int status;
};

bool write_all(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t w = write(fd, bytes.data() + done, bytes.size() - done);
        if (w <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    const bool ok = fsync(fd) == 0;
    return close(fd) == 0 && ok;
}

// A small buffer: a child's peak memory counts what the parent had mapped when it forked,
// so the parent never holds the image.
bool copy_file(const std::string& from, const std::string& to) {
    const int in = open(from.c_str(), O_RDONLY);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    bool ok = in >= 0 && out >= 0;
    static char buf[1 << 16];
    while (ok) {
        const ssize_t r = read(in, buf, sizeof buf);
        if (r <= 0) {
            ok = r == 0;
            break;
        }
        ok = write(out, buf, static_cast<std::size_t>(r)) == r;
    }
    ok = ok && fsync(out) == 0;
    if (in >= 0) close(in);
    if (out >= 0 && close(out) != 0) ok = false;
    return ok;
}

double now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs argv in dir with stdin fed from `input` and stdout/stderr to /dev/null.
Result run(const std::string& dir, const std::vector<std::string>& args, const char* input) {
    int in[2];
    if (pipe(in) != 0) return {0, 0, -1};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const double start = now_ms();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (chdir(dir.c_str()) != 0 || null < 0) _exit(127);
        dup2(in[0], 0);
        dup2(null, 1);
        dup2(null, 2);
        close(in[0]);
        close(in[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    if (pid > 0 && write(in[1], input, strlen(input)) < 0) {
    }
    close(in[1]);
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) return {0, 0, -1};
    const double ms = now_ms() - start;
    return {ms, ru.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool parse_size(const char* s, std::size_t* v) {
    char* end;
    const unsigned long long n = strtoull(s, &end, 10);
    if (end == s) return false;
    unsigned long long mul = 1;
    if (*end == 'K') mul = 1024, ++end;
    else if (*end == 'M') mul = 1024 * 1024, ++end;
    if (*end) return false;
    *v = static_cast<std::size_t>(n * mul);
    return *v > 8192;
}

}  // namespace

int main(int argc, char** argv) {
    zqbench::Filler filler;
    std::size_t size = 0;
    const int runs = argc == 6 ? atoi(argv[5]) : 0;
    if (argc != 6 || !parse_size(argv[3], &size) || !zqbench::parse_filler(argv[4], &filler) ||
        runs < 1) {
        fprintf(stderr, "usage: bench_process ZQSET ZQ_CFG SIZE(K|M) random|firstbytes|prefixes|nearmiss|firstlast RUNS\n");
        return 2;
    }
    char* absolute = realpath(argv[1], nullptr);  // the runs start in the scratch directory
    if (!absolute) {
        fprintf(stderr, "bench_process: no program %s\n", argv[1]);
        return 2;
    }
    const std::string zqset = absolute;
    free(absolute);
    std::string cfg;
    {
        FILE* f = fopen(argv[2], "rb");
        if (!f) {
            fprintf(stderr, "bench_process: cannot read %s\n", argv[2]);
            return 2;
        }
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) cfg.append(buf, n);
        fclose(f);
    }
    const char* tmp = getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/zqbench.XXXXXX";
    if (!mkdtemp(dir.data())) {
        fprintf(stderr, "bench_process: cannot make a scratch directory\n");
        return 2;
    }
    const std::string exe_path = dir + "/ZQ.EXE";
    const std::string master_path = dir + "/image";
    if (!write_all(master_path, zqbench::make_image(size, filler))) return 2;
    if (!write_all(dir + "/zq.cfg", cfg)) return 2;

    char* self = realpath("/proc/self/exe", nullptr);
    if (!self) return 2;
    const std::string self_path = self;
    free(self);
    const std::vector<std::string> floor = {self_path.substr(0, self_path.rfind('/') + 1) + "bench_floor", "ZQ.EXE"};
    std::vector<double> zq_ms, dd_ms, true_ms, floor_ms;
    long zq_rss = 0, dd_rss = 0;
    int failed = 0;
    const std::vector<std::string> dd = {"/bin/dd", "if=ZQ.EXE", "of=ZQ.EXE", "bs=1M",
                                         "conv=notrunc,fsync", "status=none"};
    // Alternate them so that noise from elsewhere falls on both alike.
    for (int i = 0; i < runs; ++i) {
        if (!copy_file(master_path, exe_path)) return 2;
        const Result z = run(dir, {zqset}, "y");
        if (z.status != 0) ++failed;
        zq_ms.push_back(z.ms);
        zq_rss = std::max(zq_rss, z.max_rss_kib);
        if (!copy_file(master_path, exe_path)) return 2;
        const Result d = run(dir, dd, "");
        if (d.status != 0) ++failed;
        dd_ms.push_back(d.ms);
        dd_rss = std::max(dd_rss, d.max_rss_kib);
        const Result t = run(dir, {"/bin/true"}, "");
        if (t.status != 0) ++failed;
        true_ms.push_back(t.ms);
        if (!copy_file(master_path, exe_path)) return 2;
        const Result f = run(dir, floor, "");
        if (f.status != 0) ++failed;
        floor_ms.push_back(f.ms);
    }
    unlink(exe_path.c_str());
    unlink(master_path.c_str());
    unlink((dir + "/zq.cfg").c_str());
    rmdir(dir.c_str());

    const double zq = median(zq_ms), d = median(dd_ms), t = median(true_ms), f = median(floor_ms);
    const long file_kib = static_cast<long>(size / 1024);
    printf("%-10s %8zu %7.2f %7.2f %5.2f %7.2f %5.2f %7.2f %5.2f %8ld %8ld\n", zqbench::filler_name(filler),
           size / 1024, zq, d, zq / d, t, zq / t, f, f / t, zq_rss, file_kib + 4096);
    if (failed) {
        fprintf(stderr, "bench_process: %d run(s) did not end with status 0\n", failed);
        return 1;
    }
    return 0;
}
