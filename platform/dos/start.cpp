// Program start and end on DOS. crt0 turns BREAK off and installs the run's INT 23h and
// INT 24h handlers, then calls dos_main, which splits the command tail into words and runs
// the program's main.
#include "platform/start.hpp"

#include <cstdint>

#include "platform/dos/dos.hpp"

int main(int argc, char** argv);

// PSP:0080h: the tail's length, its text (redirections already removed by the shell), 0Dh.
extern "C" const std::uint8_t psp_tail[128];

namespace plat {
namespace {

constexpr int max_args = 64;
char* args[max_args + 1];
char no_name[1];

bool is_blank(std::uint8_t c) { return c == ' ' || c == '\t'; }

// The words of the tail, each ended by a 0 in words. Only the tail is read, so that for a
// program that never looks at argv the link-time optimisation drops all of this.
int split_tail(char* words) {
    std::uint16_t length = psp_tail[0];
    if (length > 126) length = 126;
    int argc = 0;
    args[argc++] = no_name;
    bool in_word = false;
    for (std::uint16_t i = 0; i < length; ++i) {
        const std::uint8_t c = psp_tail[1 + i];
        if (c == '\r') break;
        const bool blank = is_blank(c);
        if (!blank && !in_word && argc < max_args) args[argc++] = &words[i];
        in_word = !blank;
        words[i] = blank ? 0 : static_cast<char>(c);
    }
    args[argc] = nullptr;
    return argc;
}

}  // namespace

// BREAK is off for the whole run (crt0): nothing interrupts a write.
void interrupts_hold() {}
void interrupts_release() {}

// Binary mode stays on for the run: DOS would otherwise check for Ctrl-C while it writes to
// the console. Nothing waits after the last key (an open that is refused fails at once).
void keys_end() {}

int start(int argc, char** argv, Keys keys, ProgramMain program) {
    const bool raw = keys == Keys::raw;
    dos::console_open();
    if (raw) dos::console_raw(true);
    const int status = program(argc, argv);
    dos::console_flush();
    if (raw) dos::console_raw(false);
    return status & 0xFF;
}

}  // namespace plat

extern "C" int dos_main() {
    char words[128] = {};
    const int argc = plat::split_tail(words);
    return main(argc, plat::args);
}
