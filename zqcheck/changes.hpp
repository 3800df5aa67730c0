#pragma once
// What ZQSET would change in ZQ.EXE: the fields of the two blocks whose bytes in the file
// differ from those of the patched image, one line each, in offset order.
#include <cstdint>

namespace zqcheck {

// Both blocks as the file holds them and as ZQSET would write them. Returns the number of
// lines written.
std::uint32_t report_changes(const char* name, const std::uint8_t* file_attr, const std::uint8_t* new_attr,
                             const std::uint8_t* file_user, const std::uint8_t* new_user);

}  // namespace zqcheck
