#include "platform/win32/pc98keys.hpp"

#include <windows.h>

namespace plat::win {

// Page Down is ROLL UP and Page Up ROLL DOWN, End is HELP, as PC-98 emulators map them.
bool pc98_key_of(unsigned virtual_key, bool shift, std::uint16_t* key) {
    if (virtual_key >= VK_F1 && virtual_key <= VK_F10) {
        *key = static_cast<std::uint16_t>((shift ? 0x0B : 0x01) + (virtual_key - VK_F1));
        return true;
    }
    struct Pair {
        unsigned vk;
        std::uint16_t key;
    };
    constexpr Pair editing[] = {
        {VK_NEXT, 0x15}, {VK_PRIOR, 0x16}, {VK_INSERT, 0x17}, {VK_DELETE, 0x18}, {VK_UP, 0x19},
        {VK_LEFT, 0x1A}, {VK_RIGHT, 0x1B},  {VK_DOWN, 0x1C},   {VK_HOME, 0x1D},   {VK_END, 0x1E},
    };
    for (const Pair& p : editing)
        if (p.vk == virtual_key) {
            *key = p.key;
            return true;
        }
    return false;
}

}  // namespace plat::win
