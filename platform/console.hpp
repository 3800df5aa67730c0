#pragma once
// Console: standard output and error, and key input. Texts are Shift-JIS bytes; the layer
// writes every LF as CR LF and decides buffering and any conversion for the display.
#include <cstddef>
#include <cstdint>

namespace plat {

void out_bytes(const char* bytes, std::size_t count);
void err_bytes(const char* bytes, std::size_t count);

constexpr std::size_t text_length(const char* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}
// Bytes of the host's own, such as a file name as the system holds it: never converted as
// Shift-JIS (a UTF-8 name stays UTF-8). On DOS the same as out_bytes and err_bytes.
void out_host_bytes(const char* bytes, std::size_t count);
void err_host_bytes(const char* bytes, std::size_t count);

inline void out(const char* text) { out_bytes(text, text_length(text)); }
inline void err(const char* text) { err_bytes(text, text_length(text)); }

// Whether standard output is a terminal (on DOS: the console device), where bytes are
// shown rather than kept.
bool out_is_terminal();

// A stream whose texts are for people to read (a report, messages, help), not data for a
// program: on a host they are shown in the locale's character set also where the stream is
// not a terminal. Without it, redirected output keeps the programs' Shift-JIS bytes (a
// terminal shows them in its character set anyway). Called before the stream's first
// text; nothing changes on DOS.
enum class Output { out, err };
void for_people(Output stream);

// Writes out what standard output holds so far. Returns 0, or the error number of the first
// write to standard output in the run that failed (on DOS a short one: the disk is full).
[[nodiscard]] int out_flush();

// Whether the user's messages are to be Japanese: on a host the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty begins with "ja"; on DOS the country code
// is 81.
bool user_is_japanese();

constexpr int no_key = -1;

// Waits for the next key byte (0..255), unechoed. Returns no_key at the end of input. On a
// host, what standard output has gathered is written out before the wait, so that a question
// is seen before its answer is waited for, and not lost when the run is killed meanwhile.
int key_wait();

// Takes a key byte only if one is already waiting; returns no_key when none is.
int key_waiting();

}  // namespace plat
