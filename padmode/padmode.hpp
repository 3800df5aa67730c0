#pragma once
// PADMODE: gives three PC-98 keys ESC sequences ("ON") or their usual data ("OFF").
#include <array>
#include <cstdint>

#include "platform/keyassign.hpp"

namespace padmode {

struct PadKey {
    std::uint16_t key;
    plat::KeyData on, off;
};

// Sent in this order, every one whatever the one before returned.
inline constexpr std::array<PadKey, 3> pad_keys{{
    {0x1A, {0x1B, 0x01, 0, 0, 0, 0}, {0x08, 0, 0, 0, 0, 0}},
    {0x15, {0x1B, 0x02, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    {0x16, {0x1B, 0x03, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
}};

// PADMODE's exit statuses.
namespace status {
constexpr int switched = 0;
constexpr int table_failed = 1;  // on a host: the key table cannot be read or written
constexpr int usage = 255;       // no word, or not ON, on, OFF or off
constexpr int no_service = 255;  // no key assignment service to call
}  // namespace status

enum class Mode { on, off, unknown };

// "ON" or "on", "OFF" or "off", exactly.
Mode parse_mode(const char* word);

int run(int argc, char** argv);

}  // namespace padmode
