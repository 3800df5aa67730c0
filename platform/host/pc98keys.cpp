/*
 * Keeps a record for each PC-98 key and looks up the bytes of a press. A KeyMap starts from
 * default_keys, apply_table lays a table's records over it, and key_bytes reads the result.
 */
#include "platform/host/pc98keys.hpp"

#include "platform/host/keytab.hpp"

namespace plat::pc98 {
namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t function_keys = 10;
constexpr std::uint8_t display_only = 0xFE;  // a function key's record: 5 bytes to show first

bool is_function_key(std::uint8_t number) { return number >= f1 && number < shift_f1 + function_keys; }

}  // namespace

KeyMap default_keys() {
    KeyMap keys{};
    constexpr std::uint8_t function_data[function_keys] = {'S', 'T', 'U', 'V', 'W', 'E', 'J', 'P', 'Q', 'Z'};
    // The shifted keys' records stay zero, since key_bytes uses the plain key until a table sets
    // the shifted one.
    for (std::uint8_t i = 0; i < function_keys; ++i) keys.data[f1 + i] = {esc, function_data[i], 0, 0, 0, 0};
    keys.data[ins] = {esc, 'P', 0, 0, 0, 0};
    keys.data[del] = {esc, 'D', 0, 0, 0, 0};
    keys.data[up] = {0x0B, 0, 0, 0, 0, 0};
    keys.data[left] = {0x08, 0, 0, 0, 0, 0};
    keys.data[right] = {0x0C, 0, 0, 0, 0, 0};
    keys.data[down] = {0x0A, 0, 0, 0, 0, 0};
    keys.data[home_clr] = {0x1A, 0, 0, 0, 0, 0};
    return keys;
}

void apply_table(KeyMap& keys, std::span<const char> table) {
    keytab::for_each_key_line(table, [&keys](std::uint16_t key, const KeyData& data) {
        // A table may name numbers up to 0xffff, far beyond these arrays.
        if (key == 0 || key >= key_count) return;
        keys.data[key] = data;
        keys.from_table[key] = true;
    });
}

std::size_t key_bytes(const KeyMap& keys, std::uint8_t number, bool shift, std::span<std::uint8_t, 6> out) {
    if (number == 0 || number >= key_count) return 0;
    // Shift with f.1 turns 0x01 into 0x0B. An all-zero record from the table counts as set, so the
    // press then gives nothing.
    if (shift && number >= f1 && number < f1 + function_keys && keys.from_table[number + function_keys])
        number = static_cast<std::uint8_t>(number + function_keys);
    const KeyData& data = keys.data[number];
    // Tested after the shift step, on the record in use. For other keys FE is ordinary data.
    if (is_function_key(number) && data[0] == display_only) return 0;
    std::size_t n = 0;
    while (n < data.size() && data[n] != 0) {
        out[n] = data[n];
        ++n;
    }
    return n;
}

}  // namespace plat::pc98
