// Program start and end on DOS. crt0 calls dos_main, which splits the command tail into
// words and runs the program's main.
#include "platform/start.hpp"

#include <cstdint>

#include "platform/dos/dos.hpp"

int main(int argc, char** argv);

// PSP:0080h: the tail's length, its text (redirections already removed by the shell), 0Dh.
extern "C" const std::uint8_t psp_tail[128];

namespace plat {
namespace {

constexpr int max_args = 64;
char words[128];
char* args[max_args + 1];
char no_name[1];

bool is_blank(char c) { return c == ' ' || c == '\t'; }

int split_tail() {
    std::uint16_t length = psp_tail[0];
    if (length > 126) length = 126;
    for (std::uint16_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(psp_tail[1 + i]);
        if (c == '\r') break;
        words[i] = c;
    }
    int argc = 0;
    args[argc++] = no_name;
    for (std::uint16_t i = 0; words[i] != 0 && argc < max_args; ) {
        while (is_blank(words[i])) words[i++] = 0;
        if (words[i] == 0) break;
        args[argc++] = &words[i];
        while (words[i] != 0 && !is_blank(words[i])) ++i;
    }
    args[argc] = nullptr;
    return argc;
}

bool raw_keys = false;

void finish() {
    dos::console_flush();
    if (raw_keys) dos::console_raw(false);
}

}  // namespace

// BREAK is off for the whole run: nothing interrupts a write.
void hold_interrupts(bool) {}

int start(int argc, char** argv, Keys keys, ProgramMain program) {
    dos::console_open();
    raw_keys = keys == Keys::raw;
    if (raw_keys) dos::console_raw(true);
    const int status = program(argc, argv);
    finish();
    return status & 0xFF;
}

}  // namespace plat

extern "C" int dos_main() {
    const int argc = plat::split_tail();
    return main(argc, plat::args);
}
