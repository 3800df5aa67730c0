#pragma once
// The keys of a Windows keyboard that stand for the PC-98's programmable keys (the table of
// platform/host/pc98keys.hpp), by their virtual-key codes.
#include <cstdint>

namespace plat::win {

// The PC-98 key number of a virtual-key code; false for a key that stands for none.
bool pc98_key_of(unsigned virtual_key, std::uint8_t* number);

}  // namespace plat::win
