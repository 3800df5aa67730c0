#include "platform/start.hpp"

#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/host.hpp"

namespace plat {
namespace {

void finish() {
    host::console_flush();
    host::terminal_restore();
}

// A signal that ends the program must not leave the terminal in raw mode.
void on_fatal_signal(int sig) {
    host::terminal_restore();
    signal(sig, SIG_DFL);
    raise(sig);
}

void catch_fatal_signals() {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_fatal_signal;
    sigemptyset(&sa.sa_mask);
    constexpr int fatal[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};
    for (int sig : fatal) sigaction(sig, &sa, nullptr);
}

}  // namespace

void hold_interrupts(bool held) {
    sigset_t set;
    sigemptyset(&set);
    constexpr int held_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
    for (int sig : held_signals) sigaddset(&set, sig);
    sigprocmask(held ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

int start(int argc, char** argv, Keys keys, ProgramMain program) {
    // The character set is all that the console takes from the locale: a locale for the
    // messages' language that the system lacks must not leave a UTF-8 terminal without it.
    setlocale(LC_CTYPE, "");
    const bool utf8 = strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    catch_fatal_signals();
    host::terminal_open(keys);
    host::console_open(utf8);
    const int status = program(argc, argv);
    finish();
    return status & 0xFF;
}

}  // namespace plat
