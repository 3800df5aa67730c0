#pragma once
// Pieces of the POSIX layer that share state across its files.
#include "platform/start.hpp"

namespace plat::host {

void console_open(bool utf8_display);
void console_flush();  // writes out buffered output

void terminal_open(Keys keys);
void terminal_restore();  // async-signal-safe

}  // namespace plat::host
