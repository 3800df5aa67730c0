#pragma once
// Pieces of the POSIX layer that share state across its files.
#include <stddef.h>

#include <cstdint>
#include <span>

#include "platform/start.hpp"

namespace plat::host {

// Writes all count bytes, through short writes, interruptions and a descriptor left
// non-blocking; 0 or the error number (ENOSPC when the system takes nothing more).
int write_all(int fd, const void* bytes, size_t count);

// Whether the locale's character set is UTF-8; read at the first call.
bool locale_utf8();

void console_open(bool utf8_display);
void console_flush();  // writes out buffered output
void out_gathered();   // writes out what standard output holds, before a wait for a key
// Key input: at a UTF-8 terminal typed characters become Shift-JIS; with terminal_keys (the
// keys are read from a terminal, in raw mode) they are read as the PC-98 keyboard's, under
// the key table, whose failure program's line names.
void keyboard_open(bool utf8_display, bool terminal_keys, const char* program);
// Reads the compiled terminfo entry of the terminal name from where terminfo keeps it;
// returns its length, or 0 when there is none that fits entry.
size_t read_terminfo(const char* name, std::span<std::uint8_t> entry);
// A line of the host's own bytes (a path, a system message) to standard error: LF as CR LF,
// never converted as Shift-JIS.
void err_host_bytes(const char* text);

// The terminal that keys are read from: whether there is one, when keys are read raw. It
// is taken when the program is in the foreground, and so is left alone by a program started
// in the background until it is brought to the foreground. All but open async-signal-safe.
bool terminal_open(Keys keys);
void terminal_resume();   // raw, when in the foreground
void terminal_suspend();  // its mode as found, while the program is stopped
void terminal_restore();  // its mode as found, for good

// Whether the terminal at fd turns each LF it is sent into CR LF now.
bool terminal_adds_cr(int fd);

}  // namespace plat::host
