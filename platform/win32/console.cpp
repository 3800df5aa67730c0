// Console streams and key input on Windows.
//
// Output: LF goes out as CR LF. A console is written at once, as UTF-16 converted from
// CP932 with the project's tables (the console's code page is never changed: that would
// outlive the program). A file or pipe gets the Shift-JIS bytes unchanged, gathered and
// written out at the end (or when the buffer fills).
//
// Input: from a console, key events read raw, each press turned into the bytes that the
// matching PC-98 key gives (platform/host/pc98keys.hpp, under the key table) or the CP932
// bytes of its character. From a file
// or pipe, bytes unchanged, one by one; a pipe that cannot be looked into (one from a Unix
// process under Wine) is read in chunks, and what a chunk brings beyond the first byte is
// what is "already waiting".
#include "platform/console.hpp"

#include "platform/crlf.hpp"
#include "platform/host/cp932.hpp"
#include "platform/host/locale.hpp"
#include "platform/win32/virtualkeys.hpp"
#include "platform/win32/win.hpp"

namespace plat {
namespace {

int error_or(DWORD error, int otherwise) { return error != 0 ? static_cast<int>(error) : otherwise; }

struct Stream {
    DWORD which;
    HANDLE h;
    bool console;
    bool to_utf8;    // a file or pipe that people read, in UTF-8; else bytes go out unchanged
    bool immediate;  // a console, or standard error
    char pending;    // a lead byte whose trail byte has not been written yet
    bool has_pending;
    char buf[4096];
    std::size_t used;
    int error;  // of the first write that failed
};

Stream out_stream{STD_OUTPUT_HANDLE, nullptr, false, false, false, 0, false, {}, 0, 0};
Stream err_stream{STD_ERROR_HANDLE, nullptr, false, false, true, 0, false, {}, 0, 0};

void write_bytes(Stream& s, const char* bytes, std::size_t count) {
    while (count > 0) {
        const DWORD want = count < (1u << 20) ? static_cast<DWORD>(count) : 1u << 20;
        DWORD n = 0;
        const BOOL written = WriteFile(s.h, bytes, want, &n, nullptr);
        if (!written || n == 0) {
            // No progress without an error: the disk took nothing more.
            const int error = written ? ERROR_DISK_FULL : error_or(GetLastError(), ERROR_WRITE_FAULT);
            if (s.error == 0) s.error = error;
            return;
        }
        bytes += n;
        count -= n;
    }
}

void write_wide(Stream& s, const wchar_t* text, std::size_t count) {
    while (count > 0) {
        DWORD n = 0;
        if (!WriteConsoleW(s.h, text, static_cast<DWORD>(count), &n, nullptr) || n == 0) {
            if (s.error == 0) s.error = error_or(GetLastError(), ERROR_WRITE_FAULT);
            return;
        }
        text += n;
        count -= n;
    }
}

// Shift-JIS to characters: emit(c) for each, raw(b) for a byte that is no CP932 character;
// the byte after a lead byte that makes no character with it is read afresh.
template <typename Emit, typename Raw>
void convert(Stream& s, bool last, Emit emit, Raw raw) {
    for (std::size_t i = 0; i < s.used; ++i) {
        const auto b = static_cast<std::uint8_t>(s.buf[i]);
        if (s.has_pending) {
            s.has_pending = false;
            if (const std::uint16_t c = host::cp932_pair(static_cast<std::uint8_t>(s.pending), b)) {
                emit(c);
                continue;
            }
            raw(static_cast<std::uint8_t>(s.pending));
        }
        const std::uint16_t c = b < 0x80 ? b : host::cp932_single[b];
        if (c == host::cp932_lead) {
            s.pending = static_cast<char>(b);
            s.has_pending = true;
        } else if (c == host::cp932_none) {
            raw(b);
        } else {
            emit(c);
        }
    }
    if (last && s.has_pending) {
        raw(static_cast<std::uint8_t>(s.pending));
        s.has_pending = false;
    }
}

// To a console as UTF-16, U+FFFD for a byte that is no character.
void write_to_console(Stream& s, bool last) {
    static wchar_t out[sizeof s.buf + 1];
    std::size_t n = 0;
    const auto emit = [&](std::uint16_t c) { out[n++] = static_cast<wchar_t>(c); };
    convert(s, last, emit, [&](std::uint8_t) { out[n++] = 0xFFFD; });
    write_wide(s, out, n);
}

// To a file or pipe as UTF-8, a byte that is no character as it is, as on the other hosts.
void write_utf8(Stream& s, bool last) {
    static char out[3 * (sizeof s.buf + 1)];
    std::size_t n = 0;
    const auto emit = [&](std::uint16_t c) { n += host::put_utf8(c, out + n); };
    convert(s, last, emit, [&](std::uint8_t b) { out[n++] = static_cast<char>(b); });
    write_bytes(s, out, n);
}

void drain(Stream& s, bool last) {
    if (s.console) write_to_console(s, last);
    else if (s.to_utf8) write_utf8(s, last);
    else if (s.used > 0) write_bytes(s, s.buf, s.used);
    s.used = 0;
}

void put(Stream& s, char c) {
    if (s.used == sizeof s.buf) drain(s, false);
    s.buf[s.used++] = c;
}

void write_text(Stream& s, const char* bytes, std::size_t count) {
    put_crlf(bytes, count, [&s](char c) { put(s, c); });
    if (s.immediate) drain(s, false);
}

bool is_console(HANDLE h) {
    DWORD mode;
    return h && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

void open_stream(Stream& s) {
    s.h = GetStdHandle(s.which);
    s.console = is_console(s.h);
    s.immediate = s.immediate || s.console;
}

// Key input.
enum class Source { none, console, file, peekable_pipe, unpeekable_pipe, device };

struct Keyboard {
    HANDLE h;
    Source source;
    bool ended;
    DWORD saved_mode;
    volatile LONG raw;
    // console: the bytes of the press being taken, and how many more times it repeats
    std::uint8_t press[8];
    int press_size, press_at;
    WORD repeats;
    // a file or pipe: bytes read and not yet taken
    std::uint8_t chunk[4096];
    DWORD chunk_at, chunk_size;
};
Keyboard keyboard{};
pc98::KeyMap key_map;

// Whether a byte can be read now without waiting.
bool stream_ready() {
    switch (keyboard.source) {
    case Source::file:
        return true;
    case Source::peekable_pipe: {
        DWORD available = 0;
        if (PeekNamedPipe(keyboard.h, nullptr, 0, nullptr, &available, nullptr)) return available > 0;
        return GetLastError() == ERROR_BROKEN_PIPE;  // the read finds the end at once
    }
    default:
        return false;
    }
}

int stream_byte(bool wait) {
    if (keyboard.chunk_at < keyboard.chunk_size) return keyboard.chunk[keyboard.chunk_at++];
    if (keyboard.ended || (!wait && !stream_ready())) return no_key;
    // Byte by byte where it can be, so that what the program does not take stays for the
    // next reader of the same input.
    const DWORD want = keyboard.source == Source::unpeekable_pipe ? sizeof keyboard.chunk : 1;
    for (;;) {
        DWORD n = 0;
        if (ReadFile(keyboard.h, keyboard.chunk, want, &n, nullptr) && n > 0) {
            keyboard.chunk_at = 1;
            keyboard.chunk_size = n;
            return keyboard.chunk[0];
        }
        // A pipe left in no-wait mode by whoever shares it: no byte yet means wait.
        if (n == 0 && GetLastError() == ERROR_NO_DATA && keyboard.source != Source::file) {
            if (!wait) return no_key;
            Sleep(10);
            continue;
        }
        keyboard.ended = true;
        return no_key;
    }
}

// The bytes of one key event: a PC-98 key's data for the keys that stand for one, ESC, or
// the CP932 bytes of the character (none where CP932 lacks it). Alt and a number typed on
// the keypad give their character when Alt is let go.
int press_bytes(const KEY_EVENT_RECORD& k, std::uint8_t* out) {
    const wchar_t c = k.uChar.UnicodeChar;
    if (!k.bKeyDown) {
        if (k.wVirtualKeyCode != VK_MENU || c == 0) return 0;
    } else {
        const bool shift = (k.dwControlKeyState & SHIFT_PRESSED) != 0;
        std::uint8_t number;
        if (win::pc98_key_of(k.wVirtualKeyCode, &number))
            return static_cast<int>(pc98::key_bytes(key_map, number, shift, std::span<std::uint8_t, 6>(out, 6)));
        if (k.wVirtualKeyCode == VK_ESCAPE) {
            out[0] = 0x1B;
            return 1;
        }
    }
    if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    const std::uint16_t code = c < 0x80 ? c : host::cp932_encode(c);
    if (code == 0) return 0;
    if (code > 0xFF) {
        out[0] = static_cast<std::uint8_t>(code >> 8);
        out[1] = static_cast<std::uint8_t>(code);
        return 2;
    }
    out[0] = static_cast<std::uint8_t>(code);
    return 1;
}

// The next byte of the console's keys; with wait false, only of a press already made.
int console_byte(bool wait) {
    for (;;) {
        if (keyboard.press_at < keyboard.press_size) return keyboard.press[keyboard.press_at++];
        if (keyboard.repeats > 0) {
            --keyboard.repeats;
            keyboard.press_at = 0;
            continue;
        }
        if (keyboard.ended) return no_key;
        DWORD waiting = 0;
        if (!wait && (!GetNumberOfConsoleInputEvents(keyboard.h, &waiting) || waiting == 0)) return no_key;
        INPUT_RECORD r;
        DWORD got = 0;
        if (!ReadConsoleInputW(keyboard.h, &r, 1, &got)) {
            keyboard.ended = true;
            return no_key;
        }
        if (got == 0 || r.EventType != KEY_EVENT) continue;
        keyboard.press_size = press_bytes(r.Event.KeyEvent, keyboard.press);
        keyboard.press_at = 0;
        const WORD count = r.Event.KeyEvent.wRepeatCount;
        keyboard.repeats = keyboard.press_size > 0 && count > 1 ? count - 1 : 0;
    }
}

Source source_of(HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE) return Source::none;
    if (is_console(h)) return Source::console;
    switch (GetFileType(h)) {
    case FILE_TYPE_DISK:
        return Source::file;
    case FILE_TYPE_CHAR:
        return Source::device;
    case FILE_TYPE_PIPE: {
        DWORD available;
        if (PeekNamedPipe(h, nullptr, 0, nullptr, &available, nullptr) || GetLastError() == ERROR_BROKEN_PIPE)
            return Source::peekable_pipe;
        return Source::unpeekable_pipe;
    }
    default:
        return Source::none;
    }
}

}  // namespace

namespace win {

bool people_read_utf8() {
    constexpr const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    static char value[256];
    for (const char* name : names) {
        const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
        if (n > 0) return n < sizeof value && host::names_utf8(value);
    }
    const UINT console = GetConsoleOutputCP();
    return (console != 0 ? console : GetACP()) == CP_UTF8;
}

// Raw: no line editing, no echo, Ctrl-C an ordinary key, and the keys that send escape
// sequences in the virtual terminal mode as key events of their own.
void console_open(Keys keys, const char* program) {
    open_stream(out_stream);
    open_stream(err_stream);
    if (keys != Keys::raw) return;
    keyboard.h = GetStdHandle(STD_INPUT_HANDLE);
    keyboard.source = source_of(keyboard.h);
    keyboard.ended = keyboard.source == Source::none;
    if (keyboard.source != Source::console || !GetConsoleMode(keyboard.h, &keyboard.saved_mode)) return;
    load_key_map(key_map, program);
    constexpr DWORD cooked =
        ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
    if (SetConsoleMode(keyboard.h, keyboard.saved_mode & ~cooked)) keyboard.raw = 1;
}

void console_restore() {
    if (InterlockedExchange(&keyboard.raw, 0)) SetConsoleMode(keyboard.h, keyboard.saved_mode);
}

void console_end_keys() {
    if (keyboard.source == Source::console && keyboard.raw) FlushConsoleInputBuffer(keyboard.h);
    console_restore();
    keyboard.ended = true;
}

void console_flush() {
    drain(out_stream, true);
    drain(err_stream, true);
}

}  // namespace win

void out_bytes(const char* bytes, std::size_t count) { write_text(out_stream, bytes, count); }

// The names and the system's words that the layer hands out are CP932 already.
void out_host_bytes(const char* bytes, std::size_t count) { write_text(out_stream, bytes, count); }
void err_host_bytes(const char* bytes, std::size_t count) { write_text(err_stream, bytes, count); }

void err_bytes(const char* bytes, std::size_t count) { write_text(err_stream, bytes, count); }

bool out_is_terminal() { return out_stream.console; }

// A console shows every text as it is; a file or pipe that people read gets the character
// set that its reader uses: the one that LC_ALL, LC_CTYPE or LANG names (a terminal
// emulator's users set it), else the console's code page, else the system's.
void for_people(Output stream) {
    Stream& s = stream == Output::out ? out_stream : err_stream;
    s.to_utf8 = !s.console && win::people_read_utf8();
}

int out_flush() {
    drain(out_stream, true);
    return out_stream.error;
}

// LANG and LC_ALL as on the other hosts, so that a user or a test can choose; otherwise the
// language of the user's Windows.
bool user_is_japanese() {
    constexpr const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    static char value[32768];
    for (const char* name : names) {
        const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
        if (n > 0 && n < sizeof value) return value[0] == 'j' && value[1] == 'a';
    }
    return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

// What standard output has gathered goes out before a wait, so that a question is seen
// before its answer is waited for.
int key_wait() {
    if (!keyboard.ended && keyboard.press_at == keyboard.press_size && keyboard.repeats == 0 &&
        keyboard.chunk_at == keyboard.chunk_size)
        drain(out_stream, false);
    return keyboard.source == Source::console ? console_byte(true) : stream_byte(true);
}

int key_waiting() {
    return keyboard.source == Source::console ? console_byte(false) : stream_byte(false);
}

}  // namespace plat
