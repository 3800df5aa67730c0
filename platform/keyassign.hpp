#pragma once
// The key assignment service: what one key of the PC-98 keyboard produces.
#include <array>
#include <cstdint>

namespace plat {

using KeyData = std::array<std::uint8_t, 6>;

// Whether the service is there to be called at all.
bool key_service_present();

// Sets the data of one key number. The service reports nothing back; where the platform
// keeps the keys in one place (a host's key table), the setting waits for the commit.
void key_assign(std::uint16_t key, const KeyData& data);

// What became of the settings: where a failure happened and why. The reasons beside the
// system's error numbers are the platform's own findings about the key table.
enum class KeyAction : std::uint8_t { none, name, lock, read, write };
enum class KeyReason : std::uint8_t { system, no_place, name_too_long, not_regular, too_large };
struct KeyResult {
    KeyAction action;  // none: every setting took effect
    KeyReason reason;
    int error;         // the system's error number, for KeyReason::system
};

// Makes the settings of the calls before take effect where the platform keeps them in one
// place: all of them together, or none.
[[nodiscard]] KeyResult key_assign_commit();

// Writes the one line that explains a failed commit.
void key_assign_report(const KeyResult& result);

}  // namespace plat
