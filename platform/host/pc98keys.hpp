#pragma once
// The PC-98 keyboard that a host's key reader stands in for: the programmable keys by the
// numbers of the key assignment service, the data PC-98 MS-DOS gives them, and a key
// table's records over those. Each host layer tells which of its keys stands for which
// PC-98 key; this part gives the bytes of a press.
//
//   host key           PC-98 key        number  data without a key table
//   F1 ... F10         f.1 ... f.10     01-0A   ESC S, T, U, V, W, E, J, P, Q, Z
//   Shift+F1 ... F10   SHIFT+f.1 ...    0B-14   (as f.1 ... f.10 unless the table sets them)
//   Page Down          ROLL UP          15      none
//   Page Up            ROLL DOWN        16      none
//   Insert             INS              17      ESC P
//   Delete             DEL              18      ESC D
//   Up, Left           cursor keys      19, 1A  0B, 08
//   Right, Down                         1B, 1C  0C, 0A
//   Home               HOME/CLR         1D      1A
//   End                HELP             1E      none
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/keyassign.hpp"

namespace plat::pc98 {

constexpr std::uint8_t f1 = 0x01, shift_f1 = 0x0B;  // the ten function keys from each
constexpr std::uint8_t roll_up = 0x15, roll_down = 0x16, ins = 0x17, del = 0x18;
constexpr std::uint8_t up = 0x19, left = 0x1A, right = 0x1B, down = 0x1C, home_clr = 0x1D, help = 0x1E;
constexpr std::size_t key_count = 0x1F;  // the numbers above, and 0, which names no key

struct KeyMap {
    std::array<KeyData, key_count> data;
    std::array<bool, key_count> from_table;  // set by a key line of the table
};

// The keys as PC-98 MS-DOS assigns them, with no key table.
KeyMap default_keys();

// Every key line of a key table's text for one of the keys above takes that key's place.
void apply_table(KeyMap& keys, std::span<const char> table);

// The bytes that pressing a key gives, none to six: its record up to the first zero byte.
// number is a key of the table above; shift, for a function key, is Shift held: that
// gives the SHIFT+f key's data when the table sets it, else the key's own. A function
// key's record that begins with FE holds five bytes for the display only, and no data.
std::size_t key_bytes(const KeyMap& keys, std::uint8_t number, bool shift, std::span<std::uint8_t, 6> out);

}  // namespace plat::pc98
