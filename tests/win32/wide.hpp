/*
 * Converts by explicit length into a buffer sized for the worst case, then cuts it to what was
 * written; an empty string or a failed call gives an empty string.
 */
#pragma once
// UTF-8 in the tests, UTF-16 for Windows' calls.
#include <windows.h>

#include <string>

namespace zqtest {

inline std::wstring wide(const std::string& utf8) {
    std::wstring w(utf8.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(),
                                      static_cast<int>(w.size()));
    w.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return w;
}

inline std::string narrow(const std::wstring& w) {
    // One UTF-16 unit takes at most three UTF-8 bytes, a surrogate pair four for its two units.
    std::string s(w.size() * 3 + 1, '\0');
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(),
                                      static_cast<int>(s.size()), nullptr, nullptr);
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

}  // namespace zqtest
