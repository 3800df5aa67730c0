#pragma once
// Pieces of the Windows layer that share state across its files.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/handle.hpp"
#include "platform/host/pc98keys.hpp"
#include "platform/start.hpp"

namespace plat::win {

// Handles fit the File number: Windows keeps kernel handles within 32 bits, so that 32-bit
// and 64-bit processes can share them.
inline HANDLE handle_of(File f) { return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(f)); }
inline File file_of(HANDLE h) { return static_cast<File>(reinterpret_cast<std::intptr_t>(h)); }

// CP932 <-> UTF-16 with the project's tables. to_wide fails (false) on bytes that are no
// CP932 character; to_cp932 writes '?' for a character that CP932 lacks and tells whether
// any did. Both cut at cap - 1 and end the result with 0.
bool to_wide(const char* bytes, std::size_t count, wchar_t* out, std::size_t cap);
std::size_t to_cp932(const wchar_t* text, std::size_t count, char* out, std::size_t cap, bool* lossy = nullptr);

// The command line, read as UTF-16 and split as the C runtime splits it, handed to the
// programs in CP932. A name given on it is opened by its UTF-16 original, so that a name
// with characters that CP932 lacks still opens.
void read_command_line(int* argc, char*** argv);
const wchar_t* original_argument(const char* arg);  // nullptr for any other text

// A file name for the wide calls: a program's name (CP932, or one of its arguments), made
// absolute with the \\?\ prefix when it is too long for the plain form. False when the
// name is no CP932 text or too long even so.
constexpr std::size_t path_room = 32768;
struct WidePath {
    wchar_t text[path_room];
};
bool wide_path(const char* name, WidePath* out);
bool long_form(const wchar_t* name, WidePath* out);  // the same for a UTF-16 name

// The Windows error numbers that the layer gives its own findings: a folder, or a device,
// where a disk file must be.
constexpr int error_is_directory = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
constexpr int error_not_disk_file = ERROR_NOT_SUPPORTED;

// The system's words for an error, in the user's language where the system has them, as
// CP932 without the line end and final full stop.
void system_words(int error, char* text, std::size_t cap);
std::size_t system_words_wide(int error, wchar_t* text, std::size_t cap);  // the same in UTF-16

// Console. open: the three standard handles, the input raw for Keys::raw when it is a
// console, whose keys are then read as the PC-98 keyboard's under the key table (a line
// that names program when the table cannot be read). restore puts the input mode back; it
// may run on any thread, also more than once.
void console_open(Keys keys, const char* program);
void console_flush();
void console_restore();
void console_end_keys();  // restored, the keys typed and not read discarded
// Whether text for people that does not go to a console is to be UTF-8: the codeset of the
// first of LC_ALL, LC_CTYPE and LANG that is set, else the console's or the system's code
// page is UTF-8.
bool people_read_utf8();

// PC-98 MS-DOS's keys under the key table's, for the key reader.
void load_key_map(pc98::KeyMap& map, const char* program);

}  // namespace plat::win
