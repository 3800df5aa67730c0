#pragma once
// Text in Shift-JIS (CP932) and UTF-8 for tests, converted by the system's iconv, so that the
// tests write Japanese as readable UTF-8 and hand the programs the bytes they read.
#include <optional>
#include <string>

namespace zqtest {

// The bytes in the other encoding; none when some byte does not convert.
std::optional<std::string> convert(const std::string& bytes, const char* to, const char* from);

// Japanese written in UTF-8, as CP932 bytes; the tests' own texts always convert.
std::string sjis(const std::string& utf8);

}  // namespace zqtest
