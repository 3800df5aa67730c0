#pragma once
// Pieces of the POSIX layer that share state across its files.
#include <stddef.h>
#include <stdint.h>

#include <cstdint>
#include <span>

#include "platform/file.hpp"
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

// file_reserve for bytes [pos, pos + count) of a descriptor's file, of any size.
int reserve(int fd, uint64_t pos, uint64_t count);

// Whether the terminal at fd turns each LF it is sent into CR LF now.
bool terminal_adds_cr(int fd);

// A second kind of file behind the calls of platform/file.hpp and image.hpp: the files of a
// directory inside a disk image (zqdisk). While a program has set it, every name is looked
// up there, and its handles are told from descriptors by owns().
struct OtherFiles {
    bool (*owns)(File file);
    int (*open)(const char* name, bool update, File* file);
    void (*resolve)(const char* name, char* found, size_t cap);
    int (*read)(File file, uint8_t* bytes, size_t count, size_t* got);  // from its position on
    int (*read_at)(File file, uint32_t pos, uint8_t* bytes, size_t count, size_t* got);
    int (*write_at)(File file, uint32_t pos, const uint8_t* bytes, size_t count);
    int (*size)(File file, uint32_t* size);
    int (*id)(File file, FileId* id);
    int (*lock)(File file, void (*waiting)(), Lock* lock);  // released by lock_release
    int (*reserve)(File file, uint32_t pos, uint32_t count);
    int (*flush)(File file);
    int (*close)(File file);
};
extern const OtherFiles* other_files;

}  // namespace plat::host
