#pragma once
// Bytes from one encoding to another by the system's iconv, for tests that check ZQCHECK's
// reading of encodings against iconv's.
#include <optional>
#include <string>

namespace zqtest {

// The bytes in the other encoding; none when some byte does not convert.
std::optional<std::string> convert(const std::string& bytes, const char* to, const char* from);

}  // namespace zqtest
