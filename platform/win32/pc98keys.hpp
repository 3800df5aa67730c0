#pragma once
// The keys of a Windows keyboard that stand for PC-98 keys: arrows, Insert, Delete, Home,
// End, Page Up and Down and F1 to F10 (with Shift, the PC-98's Shift+f-1 to f-10).
#include <cstdint>

namespace plat::win {

// The PC-98 key number of a virtual-key code; false for a key that stands for none.
bool pc98_key_of(unsigned virtual_key, bool shift, std::uint16_t* key);

}  // namespace plat::win
