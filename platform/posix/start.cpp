#include "platform/start.hpp"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/host/locale.hpp"
#include "platform/posix/host.hpp"

namespace plat {
namespace {

sigset_t mask_before_hold;

void finish() {
    host::console_flush();
    host::terminal_restore();
}

void handle(int sig, void (*handler)(int)) {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = handler;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
}

// The terminal goes back to its mode first, then the signal's default action ends the
// program.
void on_fatal_signal(int sig) {
    host::terminal_restore();
    signal(sig, SIG_DFL);
    raise(sig);
}

// The terminal goes back to its mode while the program is stopped, and raw again when it
// continues in the foreground.
void on_stop(int sig) {
    const int saved_errno = errno;
    host::terminal_suspend();
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    handle(sig, on_stop);
    host::terminal_resume();  // also when the stop was not taken (an orphaned process group)
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    host::terminal_resume();
    errno = saved_errno;
}

bool ends_program(int sig) {
    switch (sig) {
    case SIGKILL: case SIGSTOP: case SIGTSTP: case SIGTTIN: case SIGTTOU:
    case SIGCONT: case SIGCHLD: case SIGURG: case SIGWINCH:
        return false;
    default:
        return true;
    }
}

// Output failures are not examined, so a closed pipe must not end the program; a file size
// limit gives a write error instead of an end without a message.
void ignore_output_signals() {
    handle(SIGPIPE, SIG_IGN);
    handle(SIGXFSZ, SIG_IGN);
}

// While the terminal is raw, every signal that ends or stops the program puts it back
// first. A signal that the caller left ignored (nohup, trap '' INT) stays ignored.
void catch_terminal_signals() {
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
        struct sigaction old;
        if (sig == SIGPIPE || sig == SIGXFSZ || sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        if (sig == SIGTSTP) handle(sig, on_stop);
        else if (sig == SIGCONT) handle(sig, on_continue);
        else if (ends_program(sig)) handle(sig, on_fatal_signal);
    }
}

// The locale that decides the character set: the first of LC_ALL, LC_CTYPE and LANG that
// is set and not empty.
const char* ctype_locale_name() {
    constexpr const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* name : names) {
        const char* v = getenv(name);
        if (v && *v) return v;
    }
    return "";
}

// The character set of the display matters only at a terminal, or for a text that is for
// people (for_people).
bool utf8_terminal() {
    if (!isatty(0) && !isatty(1) && !isatty(2)) return false;
    return host::locale_utf8();
}

}  // namespace

// Every signal but those that a fault raises, which cannot wait.
void interrupts_hold() {
    sigset_t set;
    sigfillset(&set);
    constexpr int faults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
    for (int sig : faults) sigdelset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &mask_before_hold);
}

void interrupts_release() { sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr); }

void keys_end() { host::terminal_restore(); }

// A program linked statically loads the locale's files to learn its character set: only
// when it is needed. A locale that is named but not installed (common over ssh) cannot be
// loaded: its name tells then.
bool host::locale_utf8() {
    static int utf8 = -1;
    if (utf8 < 0) {
        if (setlocale(LC_CTYPE, "")) utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
        else utf8 = host::names_utf8(ctype_locale_name());
    }
    return utf8 == 1;
}

int start(int argc, char** argv, Keys keys, ProgramMain program) {
    ignore_output_signals();
    const bool terminal = host::terminal_open(keys);
    if (terminal) {
        catch_terminal_signals();
        host::terminal_resume();
    }
    const bool utf8 = utf8_terminal();
    host::console_open(utf8);
    host::keyboard_open(utf8, terminal, argc > 0 ? argv[0] : "");
    const int status = program(argc, argv);
    finish();
    return status & 0xFF;
}

}  // namespace plat
