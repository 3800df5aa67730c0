#pragma once
// The key assignment service: what one key of the PC-98 keyboard produces.
#include <array>
#include <cstdint>

namespace plat {

using KeyData = std::array<std::uint8_t, 6>;

// Whether the service is there to be called at all.
bool key_service_present();

// Sets the data of one key number. Returns 0, or an error number where the platform can
// tell that the setting was not kept.
[[nodiscard]] int key_assign(std::uint16_t key, const KeyData& data);

// Makes the settings of the calls before take effect where the platform keeps them in one
// place (a host's key table): all of them together, or none. 0 or an error number as above.
[[nodiscard]] int key_assign_commit();

// Writes the one line that explains a failure returned by key_assign.
void key_assign_report(int error);

}  // namespace plat
