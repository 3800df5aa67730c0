// The host keyboard's readers over any bytes: a compiled terminfo entry, a terminal's bytes
// after ESC, and a key table's text. Each stays within its bytes (the sanitizers watch), a
// sequence is judged whole within sequence_max bytes and names a key of the PC-98 keyboard,
// and a table written by an update reads back as the same keys, its other lines in their
// order, and is written the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "platform/host/keytab.hpp"
#include "platform/host/pc98keys.hpp"
#include "platform/posix/termkeys.hpp"

namespace {

using namespace plat;

void check(bool ok) {
    if (!ok) std::abort();
}

// A function key, Shift held or not, or one of the other keys without.
bool valid(const host::TermKey& key) {
    if (key.number >= pc98::f1 && key.number < pc98::shift_f1) return true;
    return key.number >= pc98::roll_up && key.number <= pc98::help && !key.shift;
}

void terminal_bytes(std::span<const std::uint8_t> data) {
    host::TermKeys keys{};
    host::use_terminal_name(keys, data.size() % 2 ? "linux" : "xterm-256color");
    if (host::use_terminfo(keys, data))
        for (std::size_t i = 0; i < keys.count; ++i) {
            check(keys.entries[i].bytes[0] == 0x1B && keys.entries[i].length < host::sequence_max);
            check(valid(keys.entries[i].key));
        }
    // The bytes after ESC, as a terminal would send them, judged as they come.
    std::uint8_t seq[host::sequence_max] = {0x1B};
    std::size_t n = 1;
    for (std::size_t i = 0; i < data.size() && n < host::sequence_max; ++i) {
        seq[n++] = data[i];
        host::TermKey key{};
        const host::Match m = host::match_sequence(keys, std::span(seq, n), key);
        if (m == host::Match::more) continue;
        if (m == host::Match::key) check(valid(key));
        return;
    }
}

keytab::KeySet read_set, reread_set;
char written[3 * 4096 + 64 * keytab::key_line_max], rewritten[sizeof written];

void clear(keytab::KeySet& keys) { std::memset(keys.present.data(), 0, sizeof keys.present); }

// The lines of text that are not key lines, as they stand.
std::string other_lines(std::span<const char> text) {
    std::string others;
    while (!text.empty()) {
        const std::size_t length = keytab::line_length(text);
        std::uint16_t key;
        KeyData data;
        if (!keytab::parse_key_line(text.first(length), key, data)) others.append(text.data(), length);
        text = text.subspan(length);
    }
    return others;
}

void key_table(std::span<const char> text) {
    clear(read_set);
    keytab::read_keys(text, read_set);
    const std::size_t n = keytab::write_table(read_set, text, written);
    check(n != keytab::too_large);
    const std::span<const char> out(written, n);
    clear(reread_set);
    keytab::read_keys(out, reread_set);
    check(read_set.present == reread_set.present);
    for (std::size_t key = 0; key < read_set.data.size(); key += 32)
        for (std::size_t k = key; read_set.present[key / 32] != 0 && k < key + 32; ++k)
            if (keytab::has_key(read_set, static_cast<std::uint16_t>(k)))
                check(read_set.data[k] == reread_set.data[k]);
    check(other_lines(out) == other_lines(text));
    const std::size_t again = keytab::write_table(reread_set, out, rewritten);
    check(again == n && std::memcmp(written, rewritten, n) == 0);

    pc98::KeyMap map = pc98::default_keys();
    pc98::apply_table(map, text);
    for (std::uint8_t number = 0; number < 0x40; ++number)
        for (const bool shift : {false, true}) {
            std::uint8_t bytes[6];
            const std::size_t count = pc98::key_bytes(map, number, shift, bytes);
            check(count <= 6 && (count == 0 || number < pc98::key_count));
            for (std::size_t i = 0; i < count; ++i) check(bytes[i] != 0);
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    terminal_bytes(std::span(data, size));
    key_table(std::span(reinterpret_cast<const char*>(data), size));
    return 0;
}
