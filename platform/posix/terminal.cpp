// The terminal that keys are read from, in raw mode for the run: no echo, no line editing,
// no signals or flow control from keys, no CR-to-LF translation. Output post-processing
// goes off too when the programs write to that terminal, since they write CR LF
// themselves. No other terminal is touched, and none from a background process group.
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "platform/posix/host.hpp"

namespace plat::host {
namespace {

termios saved, raw;
volatile sig_atomic_t keys_fd = -1;  // -1: no terminal of ours
volatile sig_atomic_t is_raw = 0;
bool output_here;  // the programs write to the same terminal

bool in_foreground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

bool same_terminal(int a, int b) {
    struct stat sa, sb;
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && S_ISCHR(sa.st_mode) && sa.st_rdev == sb.st_rdev;
}

// With SIGTTOU held, a process that has been put into the background meanwhile can still
// put back the mode it changed, instead of being stopped.
void set_mode(int fd, const termios& mode, int when) {
    sigset_t ttou, before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetattr(fd, when, &mode);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace

bool terminal_open(Keys keys) {
    if (keys != Keys::raw || !isatty(0)) return false;
    output_here = same_terminal(0, 1) || same_terminal(0, 2);
    keys_fd = 0;
    return true;
}

// The mode to put back is taken each time the terminal is ours again: the shell may have
// changed it while the program was stopped. Raw mode is set again also when it ought to be
// on already (after SIGSTOP, which leaves no chance to restore).
void terminal_resume() {
    const int fd = keys_fd;
    if (fd < 0 || !in_foreground(fd)) return;
    if (!is_raw) {
        if (tcgetattr(fd, &saved) != 0) return;
        raw = saved;
        raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
        raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (output_here) raw.c_oflag &= ~OPOST;
    }
    set_mode(fd, raw, TCSADRAIN);
    is_raw = 1;
}

void terminal_suspend() {
    const int fd = keys_fd;
    if (fd < 0 || !is_raw) return;
    set_mode(fd, saved, TCSADRAIN);  // the keys typed meanwhile are for after the stop
    is_raw = 0;
}

// The terminal is forgotten first, so that a SIGCONT meanwhile cannot make it raw again.
// What was typed and not read is discarded (TCSAFLUSH), so that the rest of a key's bytes
// (an arrow key's "[A") does not reach the shell.
void terminal_restore() {
    const int fd = keys_fd;
    keys_fd = -1;
    if (fd >= 0 && is_raw) set_mode(fd, saved, TCSAFLUSH);
    is_raw = 0;
}

bool terminal_adds_cr(int fd) {
    termios mode;
    return tcgetattr(fd, &mode) == 0 && (mode.c_oflag & OPOST) && (mode.c_oflag & ONLCR);
}

}  // namespace plat::host
