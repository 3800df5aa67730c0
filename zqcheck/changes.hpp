#pragma once
// What ZQSET would change in ZQ.EXE: the fields of the two blocks whose bytes in the file
// differ from those of the patched image, one line each, in offset order.
#include <cstdint>

#include "messages/messages.hpp"

namespace zqcheck {

// The name of the attribute block's field that begins at `at`, as the lines below write it.
messages::Arg field_name(std::uint16_t at);

// Both blocks as the file holds them and as ZQSET would write them. Returns the number of
// lines written.
std::uint32_t report_changes(const char* name, const std::uint8_t* file_attr, const std::uint8_t* new_attr,
                             const std::uint8_t* file_user, const std::uint8_t* new_user);

}  // namespace zqcheck
