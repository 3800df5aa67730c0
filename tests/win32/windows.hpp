#pragma once
// What the Windows tests share beside the host's support: Windows' own words for an error,
// and files under names that only the wide calls reach.
#include <windows.h>

#include <string>

namespace zqtest {

// What FormatMessage says for an error, in English, without its line end and full stop:
// the reason the programs give.
std::string system_words(DWORD error);

// The \\?\ form of a path, which has no length limit.
std::wstring long_path(const std::string& utf8);
void write_wide_named(const std::string& utf8_path, const std::string& bytes);
std::string read_wide_named(const std::string& utf8_path);

}  // namespace zqtest
