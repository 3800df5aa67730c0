#pragma once
// Pieces of the POSIX layer that share state across its files.
#include <stddef.h>

#include "platform/start.hpp"

namespace plat::host {

// Writes all count bytes, through short writes and interruptions; 0 or the error number
// (ENOSPC when the system takes nothing more).
int write_all(int fd, const void* bytes, size_t count);

void console_open(bool utf8_display);
void console_flush();  // writes out buffered output

void terminal_open(Keys keys);
void terminal_restore();  // async-signal-safe

}  // namespace plat::host
