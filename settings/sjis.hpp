#pragma once
// Shift-JIS (CP932): the bytes that begin a double-byte character.
#include <cstdint>

namespace settings {

constexpr bool is_lead_byte(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace settings
