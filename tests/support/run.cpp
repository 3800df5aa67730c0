#include "tests/support/run.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

namespace zqtest {
namespace {

long long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

[[noreturn]] void exec_child(const Run& r) {
    if (chdir(r.dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv{const_cast<char*>(r.program.c_str())};
    for (const auto& a : r.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : r.env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (r.nonblocking_input) fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);
    if (r.on_stop) setpgid(0, 0);  // a group of its own is never orphaned: a stop is taken
    execve(r.program.c_str(), argv.data(), envp.data());
    _exit(127);
}

void set_nonblocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Reads what is there; returns false once the descriptor has nothing more to give.
bool drain(int fd, std::string& into) {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        return false;  // end of file, or EIO once a terminal has no process left
    }
}

void finish_status(Result& res, int st) {
    if (WIFEXITED(st)) res.status = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) res.signal = WTERMSIG(st);
}

bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool is_raw(int terminal) {
    termios mode;
    return tcgetattr(terminal, &mode) == 0 && (mode.c_lflag & (ICANON | ECHO)) == 0;
}

struct Child {
    const Run& run;
    Result& res;
    pid_t pid = -1;
    bool exited = false;
    int status = 0;
    int terminal = -1;  // pty: the slave, and its mode before the run
    termios before{};
    bool poll_exit() {
        if (exited || waitpid(pid, &status, WNOHANG | WUNTRACED) != pid) return exited;
        if (!WIFSTOPPED(status)) return exited = true;
        res.stopped_by = WSTOPSIG(status);
        ++res.stops;
        termios now;
        if (terminal >= 0 && tcgetattr(terminal, &now) == 0 && !same_mode(before, now))
            res.restored_while_stopped = false;
        if (!run.on_stop) {
            kill_and_reap();
            return true;
        }
        run.on_stop(terminal);
        kill(pid, SIGCONT);
        return false;
    }
    void kill_and_reap() {
        if (exited) return;
        kill(pid, SIGKILL);
        while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        }
        exited = true;
    }
};

// A helper process that idles until its parent ends. A parent that ended before the
// death signal was asked for is seen by the parent's pid; and the helper holds none of the
// test's own output, so that whoever reads that output is never kept waiting by it.
[[noreturn]] void idle(pid_t parent, std::initializer_list<int> fds_to_close, int ready = -1) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(0);
    for (int fd : fds_to_close) close(fd);
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {0, 1, 2}) dup2(null, fd);
    if (null > 2) close(null);
    if (ready >= 0 && write(ready, "", 1) != 1) _exit(126);
    for (;;) pause();
}

// The program leads the terminal's session. As for a job under a shell, its process group
// gets a member whose parent is in another group of the session: a group that is not
// orphaned is stopped by SIGTSTP, SIGTTIN and SIGTTOU, where an orphaned one drops them
// and gets EIO for terminal access. With background, another group takes the foreground,
// as a shell does for a job started with &.
void act_as_a_job(int terminal, bool background, std::initializer_list<int> fds) {
    const pid_t group = getpid();
    int joined[2];
    if (pipe(joined) != 0) _exit(126);
    if (fork() == 0) {
        setpgid(0, 0);
        const pid_t helper = getpid();
        if (fork() == 0) {
            setpgid(0, group);
            idle(helper, fds, joined[1]);
        }
        idle(group, fds);
    }
    char c;
    if (read(joined[0], &c, 1) != 1) _exit(126);
    close(joined[0]);
    close(joined[1]);
    if (!background) return;
    const pid_t foreground = fork();
    if (foreground == 0) {
        setpgid(0, 0);
        idle(group, fds);
    }
    setpgid(foreground, foreground);
    tcsetpgrp(terminal, foreground);
}

Result run_pipe(const Run& r) {
    Result res;
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) return res;
    if (r.output_unread) close(out[0]);
    Child c{r, res};
    c.pid = fork();
    if (c.pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        exec_child(r);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    set_nonblocking(in[1]);
    if (!r.output_unread) set_nonblocking(out[0]);
    set_nonblocking(err[0]);
    size_t sent = 0;
    if (r.input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    bool out_open = !r.output_unread, err_open = true;
    const long long deadline = now_ms() + r.timeout_ms;
    // The exit is looked for on every round, so that a stop is seen while output is open.
    while (!c.poll_exit() || out_open || err_open) {
        if (now_ms() > deadline) {
            res.timed_out = true;
            break;
        }
        pollfd p[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                       {err_open ? err[0] : -1, POLLIN, 0},
                       {in[1], POLLOUT, 0}};
        poll(p, 3, 20);
        if (out_open) out_open = drain(out[0], res.out);
        if (err_open) err_open = drain(err[0], res.err);
        if (in[1] >= 0 && (p[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t w = write(in[1], r.input.data() + sent, r.input.size() - sent);
            if (w > 0) sent += static_cast<size_t>(w);
            if (sent == r.input.size() || (w < 0 && errno == EPIPE)) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    c.kill_and_reap();
    if (in[1] >= 0) close(in[1]);
    if (!r.output_unread) close(out[0]);
    close(err[0]);
    if (!res.timed_out) finish_status(res, c.status);
    return res;
}

Result run_pty(const Run& r) {
    Result res;
    int master, slave, err[2];
    winsize ws{24, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0 || pipe(err) != 0) return res;
    termios before;
    tcgetattr(slave, &before);
    before.c_oflag = (before.c_oflag | r.oflag_on) & ~static_cast<tcflag_t>(r.oflag_off);
    tcsetattr(slave, TCSANOW, &before);
    Child c{r, res};
    c.terminal = slave;
    c.before = before;
    c.pid = fork();
    if (c.pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        act_as_a_job(slave, r.background, {master, slave, err[0], err[1]});
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(r.err_at_terminal ? slave : err[1], 2);
        for (int fd : {master, slave, err[0], err[1]}) close(fd);
        exec_child(r);
    }
    close(err[1]);
    set_nonblocking(master);
    set_nonblocking(err[0]);
    size_t step = 0, searched_from = 0;
    bool err_open = true;
    const long long deadline = now_ms() + r.timeout_ms;
    for (;;) {
        if (now_ms() > deadline) {
            res.timed_out = true;
            break;
        }
        pollfd p[2] = {{master, POLLIN, 0}, {err_open ? err[0] : -1, POLLIN, 0}};
        poll(p, 2, 20);
        drain(master, res.out);
        if (err_open) err_open = drain(err[0], res.err);
        while (step < r.steps.size() && res.stops >= r.steps[step].after_stops &&
               (!r.steps[step].when_raw || is_raw(slave))) {
            const size_t at = res.out.find(r.steps[step].wait_for, searched_from);
            if (at == std::string::npos) break;
            searched_from = at + r.steps[step].wait_for.size();
            if (r.steps[step].delay_ms > 0) usleep(static_cast<useconds_t>(r.steps[step].delay_ms) * 1000);
            if (r.steps[step].signal != 0) {
                const pid_t foreground = tcgetpgrp(master);
                kill(foreground > 0 ? -foreground : c.pid, r.steps[step].signal);
            }
            const std::string& s = r.steps[step].send;
            if (!s.empty() && write(master, s.data(), s.size()) != static_cast<ssize_t>(s.size()))
                break;
            ++step;
            // Each step is a separate key press: let the program take it before the next.
            if (step < r.steps.size()) usleep(20000);
        }
        if (c.poll_exit()) {
            drain(master, res.out);
            break;
        }
    }
    res.steps_done = step == r.steps.size();
    c.kill_and_reap();
    for (int i = 0; err_open && i < 100; ++i) err_open = drain(err[0], res.err);
    termios after;
    tcgetattr(slave, &after);
    res.terminal_restored = same_mode(before, after);
    ioctl(slave, FIONREAD, &res.unread_input);
    close(master);
    close(slave);
    close(err[0]);
    if (!res.timed_out) finish_status(res, c.status);
    return res;
}

}  // namespace

// A program that ends without reading all of its input must not end the test with SIGPIPE:
// the write then fails with EPIPE instead. The program itself starts with the default.
Result run(const Run& r) {
    signal(SIGPIPE, SIG_IGN);
    return r.via == Via::pipe ? run_pipe(r) : run_pty(r);
}

Run at_terminal(const std::string& program, const std::string& dir, std::vector<Step> steps) {
    return Run{.program = program, .dir = dir, .via = Via::pty, .steps = std::move(steps)};
}

bool strace_works() { return system("strace -o /dev/null true >/dev/null 2>&1") == 0; }

std::string find_program(const std::string& name) {
    const char* path = getenv("PATH");
    const std::string dirs = std::string(path ? path : "/usr/bin:/bin") + ":/usr/sbin:/sbin";
    size_t from = 0;
    while (from <= dirs.size()) {
        size_t to = dirs.find(':', from);
        if (to == std::string::npos) to = dirs.size();
        const std::string candidate = dirs.substr(from, to - from) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        from = to + 1;
    }
    return "";
}

std::string without_strace_notes(const std::string& err) {
    const std::string note = "/usr/bin/strace: ";
    std::string kept;
    for (size_t from = 0; from < err.size();) {
        const size_t to = std::min(err.find('\n', from), err.size() - 1) + 1;
        if (err.compare(from, note.size(), note) != 0) kept += err.substr(from, to - from);
        from = to;
    }
    return kept;
}

std::string bin(const std::string& name) { return std::string(ZQ_BIN_DIR) + "/" + name; }
std::string lib(const std::string& name) { return std::string(ZQ_LIB_DIR) + "/" + name; }
std::string preloadable(const std::string& name) { return lib("dynamic/" + name); }

}  // namespace zqtest
