/*
 * Turns a Windows virtual-key code into a PC-98 key number: function keys by offset, editing keys
 * by table search.
 */
#include "platform/win32/virtualkeys.hpp"

#include <windows.h>

#include "platform/host/pc98keys.hpp"

namespace plat::win {

bool pc98_key_of(unsigned virtual_key, std::uint8_t* number) {
    // Both ranges must run consecutively: VK_F3 is VK_F1 + 2, so it gives pc98::f1 + 2.
    if (virtual_key >= VK_F1 && virtual_key <= VK_F10) {
        *number = static_cast<std::uint8_t>(pc98::f1 + (virtual_key - VK_F1));
        return true;
    }
    struct Pair {
        unsigned vk;
        std::uint8_t number;
    };
    // ROLL UP names the way the text moves, hence Page Down.
    constexpr Pair editing[] = {
        {VK_NEXT, pc98::roll_up}, {VK_PRIOR, pc98::roll_down}, {VK_INSERT, pc98::ins}, {VK_DELETE, pc98::del},
        {VK_UP, pc98::up},        {VK_LEFT, pc98::left},       {VK_RIGHT, pc98::right}, {VK_DOWN, pc98::down},
        {VK_HOME, pc98::home_clr}, {VK_END, pc98::help},
    };
    for (const Pair& p : editing)
        if (p.vk == virtual_key) {
            *number = p.number;
            return true;
        }
    // *number stays unwritten here, so callers must test the result first.
    return false;
}

}  // namespace plat::win
