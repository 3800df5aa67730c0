// Program start on Windows. The console's input mode goes back on every way out: the end
// of the program, Ctrl-Break (Ctrl-C too where it is no key), closing the console window,
// logging off, and a crash. Windows does not put it back by itself.
#include "platform/start.hpp"

#include "platform/win32/win.hpp"

namespace plat {
namespace {

// Manual-reset, set while nothing is held: a console event that comes meanwhile waits on it.
HANDLE released;

// Runs on a thread of its own, once what is held has been written. Ctrl-C and Ctrl-Break end
// the program as Windows' own handler does, with STATUS_CONTROL_C_EXIT; for the others
// (the window closed, logging off) that handler ends it.
BOOL WINAPI on_console_event(DWORD event) {
    if (released) WaitForSingleObject(released, INFINITE);
    win::console_restore();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
    return FALSE;
}

// The name that the program's lines begin with: its file's name without the folder and
// ".exe".
const char* program_name(const char* path) {
    static char name[64];
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    std::size_t n = 0;
    while (base[n] && n + 1 < sizeof name) name[n] = base[n], ++n;
    name[n] = 0;
    if (n > 4 && (name[n - 4] == '.') && (name[n - 3] | 32) == 'e' && (name[n - 2] | 32) == 'x' &&
        (name[n - 1] | 32) == 'e')
        name[n - 4] = 0;
    return name;
}

LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    win::console_restore();
    return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void interrupts_hold() {
    if (released) ResetEvent(released);
}

void interrupts_release() {
    if (released) SetEvent(released);
}

// Ctrl-C is an event again, and keys typed meanwhile are not left for the next program.
void keys_end() { win::console_end_keys(); }

int start(int argc, char** argv, Keys keys, ProgramMain program) {
    // A drive that is not ready or a write-protected disk fails the call, as INT 24h is
    // answered with Fail on DOS, instead of a dialog that waits for someone to click it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    win::read_command_line(&argc, &argv);
    released = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    SetUnhandledExceptionFilter(on_crash);
    win::console_open(keys, program_name(argc > 0 ? argv[0] : ""));
    const int status = program(argc, argv);
    win::console_flush();
    win::console_restore();
    return status & 0xFF;
}

}  // namespace plat
