/*
 * Turns error numbers into text, and reads or writes whole files through the wide calls. Both file
 * helpers pass their name through long_path, so relative names and forward slashes work too. A
 * failed write aborts the test program, while a file that cannot be opened reads as an empty
 * string.
 */
#include "tests/win32/windows.hpp"

#include <cstdio>
#include <cstdlib>

#include "tests/win32/wide.hpp"

namespace zqtest {

std::string system_words(DWORD error) {
    wchar_t words[512];
    // Inserts such as %1 stay as they are, since no arguments are passed for them.
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                             MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), words, 512, nullptr);
    // Cut from the back, so "Access is denied.\r\n" gives "Access is denied"; with nothing left,
    // the number stands in.
    while (n > 0 && (words[n - 1] == L'\r' || words[n - 1] == L'\n' || words[n - 1] == L' ' || words[n - 1] == L'.'))
        --n;
    return n > 0 ? narrow(std::wstring(words, n)) : "error " + std::to_string(error);
}

std::wstring long_path(const std::string& utf8) {
    std::wstring w = wide(utf8);
    for (wchar_t& c : w)
        if (c == L'/') c = L'\\';
    wchar_t full[32768];
    const DWORD n = GetFullPathNameW(w.c_str(), 32768, full, nullptr);
    return L"\\\\?\\" + std::wstring(full, n);
}

void write_wide_named(const std::string& utf8_path, const std::string& bytes) {
    const HANDLE h = CreateFileW(long_path(utf8_path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = 0;
    if (h == INVALID_HANDLE_VALUE || !WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) ||
        n != bytes.size()) {
        fprintf(stderr, "test support: cannot write %s (%lu)\n", utf8_path.c_str(), GetLastError());
        abort();
    }
    CloseHandle(h);
}

std::string read_wide_named(const std::string& utf8_path) {
    const HANDLE h = CreateFileW(long_path(utf8_path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    std::string s;
    char buf[4096];
    DWORD n;
    while (h != INVALID_HANDLE_VALUE && ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0) s.append(buf, n);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    return s;
}

}  // namespace zqtest
