// Text at the edges of the Windows layer: the command line, file names and the system's
// words are UTF-16 there, and CP932 for the programs.
#include <cwchar>

#include "platform/console.hpp"
#include "platform/host/cp932.hpp"
#include "platform/win32/win.hpp"

namespace plat::win {
namespace {

// The command line: its arguments in UTF-16 one after another, each ended by 0, and the
// same in CP932. An argument takes at least two characters of the line (itself and a
// blank), a CP932 character at most two bytes.
constexpr std::size_t line_room = 32768;
wchar_t wide_args[line_room + 1];
char cp932_args[2 * line_room + 1];
const wchar_t* wide_argv[line_room / 2 + 2];
char* cp932_argv[line_room / 2 + 2];
int arg_count = 0;

bool blank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Splits as the C runtime does: the program's name up to a blank or between quotes, then
// arguments where 2n backslashes and a quote give n backslashes and open or close a quoted
// part, 2n + 1 backslashes and a quote give n backslashes and the quote, two quotes inside
// a quoted part give one, and other backslashes stay as they are.
int split(const wchar_t* line) {
    wchar_t* out = wide_args;
    wchar_t* const end = wide_args + line_room;
    int n = 0;
    const wchar_t* p = line;
    wide_argv[n++] = out;
    if (*p == L'"') {
        for (++p; *p && *p != L'"' && out < end; ++p) *out++ = *p;
        if (*p == L'"') ++p;
    } else {
        for (; *p && !blank(*p) && out < end; ++p) *out++ = *p;
    }
    *out++ = 0;
    for (;;) {
        while (blank(*p)) ++p;
        if (!*p || out >= end) break;
        wide_argv[n++] = out;
        bool quoted = false;
        while (*p && (quoted || !blank(*p)) && out < end) {
            std::size_t slashes = 0;
            while (*p == L'\\') ++slashes, ++p;
            if (*p == L'"') {
                for (std::size_t i = 0; i < slashes / 2 && out < end; ++i) *out++ = L'\\';
                if (slashes % 2 == 1) {
                    *out++ = L'"';
                } else if (quoted && p[1] == L'"') {
                    *out++ = L'"';
                    ++p;
                } else {
                    quoted = !quoted;
                }
                ++p;
            } else {
                for (std::size_t i = 0; i < slashes && out < end; ++i) *out++ = L'\\';
                if (*p && (quoted || !blank(*p)) && out < end) *out++ = *p++;
            }
        }
        if (out >= end) break;
        *out++ = 0;
    }
    *end = 0;
    return n;
}

}  // namespace

bool to_wide(const char* bytes, std::size_t count, wchar_t* out, std::size_t cap) {
    if (cap == 0) return false;
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (n + 1 >= cap) break;
        const auto b = static_cast<std::uint8_t>(bytes[i]);
        std::uint16_t c = b < 0x80 ? b : host::cp932_single[b];
        if (c == host::cp932_lead) {
            c = i + 1 < count ? host::cp932_pair(b, static_cast<std::uint8_t>(bytes[++i])) : 0;
            if (c == 0) return false;
        } else if (c == host::cp932_none) {
            return false;
        }
        out[n++] = static_cast<wchar_t>(c);
    }
    out[n] = 0;
    return true;
}

std::size_t to_cp932(const wchar_t* text, std::size_t count, char* out, std::size_t cap, bool* lossy) {
    if (lossy) *lossy = false;
    if (cap == 0) return 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto c = static_cast<std::uint16_t>(text[i]);
        std::uint16_t code = c < 0x80 ? c : host::cp932_encode(c);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
        if (code == 0 && c != 0) {
            code = '?';
            if (lossy) *lossy = true;
        }
        const std::size_t size = code > 0xFF ? 2 : 1;
        if (n + size >= cap) break;
        if (size == 2) out[n++] = static_cast<char>(code >> 8);
        out[n++] = static_cast<char>(code);
    }
    out[n] = 0;
    return n;
}

void read_command_line(int* argc, char*** argv) {
    const wchar_t* line = GetCommandLineW();
    if (!line) return;
    arg_count = split(line);
    char* out = cp932_args;
    char* const end = cp932_args + sizeof cp932_args;
    for (int i = 0; i < arg_count; ++i) {
        cp932_argv[i] = out;
        const std::size_t n = to_cp932(wide_argv[i], wcslen(wide_argv[i]), out, static_cast<std::size_t>(end - out));
        out += n + 1;
    }
    cp932_argv[arg_count] = nullptr;
    *argc = arg_count;
    *argv = cp932_argv;
}

const wchar_t* original_argument(const char* arg) {
    for (int i = 0; i < arg_count; ++i)
        if (cp932_argv[i] == arg) return wide_argv[i];
    return nullptr;
}

bool long_form(const wchar_t* name, WidePath* out) {
    const std::size_t length = wcslen(name);
    // The plain form holds names up to MAX_PATH, directories 12 characters less.
    if (length < MAX_PATH - 12 || wcsncmp(name, L"\\\\?\\", 4) == 0) {
        if (length >= path_room) return false;
        wmemcpy(out->text, name, length + 1);
        return true;
    }
    static wchar_t full[path_room];
    const DWORD n = GetFullPathNameW(name, path_room, full, nullptr);
    if (n == 0 || n >= path_room - 8) return false;
    const bool unc = full[0] == L'\\' && full[1] == L'\\';
    const wchar_t* prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
    const std::size_t p = wcslen(prefix);
    wmemcpy(out->text, prefix, p);
    wmemcpy(out->text + p, unc ? full + 1 : full, (unc ? n - 1 : n) + 1);
    return true;
}

bool wide_path(const char* name, WidePath* out) {
    if (const wchar_t* original = original_argument(name)) return long_form(original, out);
    static WidePath converted;
    std::size_t length = 0;
    while (name[length]) ++length;
    return to_wide(name, length, converted.text, path_room) && long_form(converted.text, out);
}

std::size_t system_words_wide(int error, wchar_t* words, std::size_t cap) {
    const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD language = user_is_japanese() ? MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT)
                                              : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    const auto room = static_cast<DWORD>(cap);
    DWORD n = FormatMessageW(flags, nullptr, static_cast<DWORD>(error), language, words, room, nullptr);
    if (n == 0) n = FormatMessageW(flags, nullptr, static_cast<DWORD>(error), 0, words, room, nullptr);
    while (n > 0 && (words[n - 1] == L'\r' || words[n - 1] == L'\n' || words[n - 1] == L' ' || words[n - 1] == L'.' ||
                     words[n - 1] == 0x3002))
        --n;
    if (n == 0) {
        const int length = _snwprintf(words, cap, L"error %d", error);
        n = length > 0 ? static_cast<DWORD>(length) : 0;
    }
    words[n < cap ? n : cap - 1] = 0;
    return n;
}

void system_words(int error, char* text, std::size_t cap) {
    wchar_t words[512];
    to_cp932(words, system_words_wide(error, words, 512), text, cap);
}

}  // namespace plat::win
