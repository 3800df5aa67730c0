#include "platform/posix/termkeys.hpp"

#include <algorithm>

#include "platform/host/pc98keys.hpp"

namespace plat::host {
namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t function_keys = 10;

bool starts_with(const char* name, const char* prefix) {
    while (*prefix && *name == *prefix) ++name, ++prefix;
    return *prefix == 0;
}

// Compiled terminfo: a header of six little-endian 16-bit numbers, the names, the flags,
// the numbers (16 or 32 bits each), the string offsets and the string table.
constexpr std::uint16_t legacy_magic = 0432, wide_numbers_magic = 01036;

struct Terminfo {
    std::span<const std::uint8_t> bytes;
    std::size_t offsets, strings, table, table_size;
};

int word(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::int16_t>(b[at] | b[at + 1] << 8);
}

// The string capability of that index, if the entry has it.
std::span<const std::uint8_t> capability(const Terminfo& t, std::size_t index) {
    if (index >= t.strings) return {};
    const int at = word(t.bytes, t.offsets + 2 * index);
    if (at < 0 || static_cast<std::size_t>(at) >= t.table_size) return {};
    const auto start = static_cast<std::size_t>(at);
    const auto text = t.bytes.subspan(t.table + start, t.table_size - start);
    const auto end = std::find(text.begin(), text.end(), 0);
    if (end == text.end()) return {};
    return text.first(static_cast<std::size_t>(end - text.begin()));
}

// The index of the string capability kf<n>, n = 1 to 63.
std::size_t function_key_index(int n) {
    if (n == 1) return 66;
    if (n == 10) return 67;
    if (n < 10) return 66 + static_cast<std::size_t>(n);  // kf2 is 68
    return 216 + static_cast<std::size_t>(n - 11);
}

void add(TermKeys& keys, std::span<const std::uint8_t> sequence, TermKey key) {
    if (keys.count == keys.entries.size() || sequence.size() < 2 || sequence.size() >= sequence_max ||
        sequence[0] != esc)
        return;
    for (std::size_t i = 1; i < sequence.size(); ++i)
        if (sequence[i] < 0x20 || sequence[i] > 0x7E) return;
    TermKeys::Entry& e = keys.entries[keys.count++];
    std::copy(sequence.begin(), sequence.end(), e.bytes.begin());
    e.length = static_cast<std::uint8_t>(sequence.size());
    e.key = key;
}

bool equal(const TermKeys::Entry& e, std::span<const std::uint8_t> bytes) {
    return e.length == bytes.size() && std::equal(bytes.begin(), bytes.end(), e.bytes.begin());
}

bool begins(const TermKeys::Entry& e, std::span<const std::uint8_t> bytes) {
    return e.length > bytes.size() && std::equal(bytes.begin(), bytes.end(), e.bytes.begin());
}

// The grammar of the sequences that keys send: ESC [ or ESC O, parameter bytes (digits and
// ';'), one final byte. rxvt ends some with '$', a byte that stands before the final in the
// general grammar.
bool is_parameter(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
bool is_final(std::uint8_t introducer, std::uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (introducer == '[' && b >= 0x20 && b <= 0x2F);
}

struct Parameters {
    int value[4];
    int count;
    bool private_form;  // holds < = > ? or ':': no key's sequence
};

Parameters parameters(std::span<const std::uint8_t> bytes) {
    Parameters p{{0, 0, 0, 0}, bytes.empty() ? 0 : 1, false};
    for (const std::uint8_t b : bytes) {
        if (b == ';') {
            if (p.count == 4) return {{}, 0, true};
            p.value[p.count++] = 0;
        } else if (b >= '0' && b <= '9' && p.value[p.count - 1] < 1000) {
            p.value[p.count - 1] = p.value[p.count - 1] * 10 + (b - '0');
        } else {
            p.private_form = true;
        }
    }
    return p;
}

// xterm's modifier parameter: 1 + the sum of Shift 1, Alt 2, Ctrl 4, Meta 8.
bool shift_in(int modifier) { return modifier >= 2 && ((modifier - 1) & 1); }

// A key by the final byte of its sequence (both introducers), or 0.
std::uint8_t key_by_final(std::uint8_t final) {
    switch (final) {
    case 'A': case 'a': return pc98::up;  // a to d: rxvt's Shift (CSI) and Ctrl (SS3) forms
    case 'B': case 'b': return pc98::down;
    case 'C': case 'c': return pc98::right;
    case 'D': case 'd': return pc98::left;
    case 'H': return pc98::home_clr;
    case 'F': return pc98::help;
    case 'P': case 'Q': case 'R': case 'S': return static_cast<std::uint8_t>(pc98::f1 + (final - 'P'));
    default: return 0;
    }
}

// A key by the number of a CSI n ~ sequence (VT220 codes, as xterm, the Linux console,
// screen and tmux send them; 7 and 8 are rxvt's Home and End), or 0.
TermKey key_by_code(const TermKeys& keys, int code) {
    constexpr std::uint8_t editing[9] = {0, pc98::home_clr, pc98::ins, pc98::del, pc98::help,
                                         pc98::roll_down, pc98::roll_up, pc98::home_clr, pc98::help};
    // F1 to F10 skip 16 and 22; F11 to F20 (23 to 34) skip 27 and 30.
    constexpr int function_codes[20] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                        23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    if (code >= 1 && code <= 8) return {editing[code], false};
    for (int i = 0; i < 20; ++i) {
        if (function_codes[i] != code) continue;
        if (i < function_keys) return {static_cast<std::uint8_t>(pc98::f1 + i), false};
        if (!keys.shift_adds_ten) return {0, false};  // F11 and above: no PC-98 key
        return {static_cast<std::uint8_t>(pc98::f1 + i - function_keys), true};
    }
    return {0, false};
}

TermKey decode(const TermKeys& keys, std::uint8_t introducer, std::span<const std::uint8_t> params,
               std::uint8_t final) {
    const Parameters p = parameters(params);
    if (p.private_form) return {0, false};
    if (introducer == '[' && (final == '~' || final == '$' || final == '^' || final == '@')) {
        TermKey key = key_by_code(keys, p.value[0]);
        const int modifier = final == '$' ? 2 : final == '@' ? 6 : p.count >= 2 ? p.value[1] : 1;
        key.shift = key.shift || shift_in(modifier);
        return key;
    }
    // CSI 1 ; m A, and SS3 with the modifier alone (ESC O 2 P, older xterms).
    const int modifier = introducer == '[' ? (p.count >= 2 ? p.value[1] : 1)
                                           : (p.count >= 1 ? p.value[p.count - 1] : 1);
    return {key_by_final(final), shift_in(modifier)};
}

Match match_grammar(const TermKeys& keys, std::span<const std::uint8_t> bytes, TermKey& key) {
    if (bytes.size() == 1) return Match::more;
    const std::uint8_t introducer = bytes[1];
    if (introducer != '[' && introducer != 'O') return Match::broken;
    // The Linux console's F1 to F5: ESC [ [ A to E.
    if (introducer == '[' && bytes.size() >= 3 && bytes[2] == '[') {
        if (bytes.size() == 3) return Match::more;
        const std::uint8_t final = bytes[3];
        if (bytes.size() > 4 || !is_final(introducer, final)) return Match::broken;
        if (final < 'A' || final > 'E') return Match::unnamed;
        key = {static_cast<std::uint8_t>(pc98::f1 + (final - 'A')), false};
        return Match::key;
    }
    std::size_t i = 2;
    while (i < bytes.size() && is_parameter(bytes[i])) ++i;
    if (i == bytes.size()) return bytes.size() < sequence_max ? Match::more : Match::broken;
    if (i + 1 != bytes.size() || !is_final(introducer, bytes[i])) return Match::broken;
    TermKey k = decode(keys, introducer, bytes.subspan(2, i - 2), bytes[i]);
    if (k.number == 0) return Match::unnamed;
    if (k.number < pc98::f1 || k.number >= pc98::shift_f1) k.shift = false;  // Shift counts for F keys only
    key = k;
    return Match::key;
}

}  // namespace

void use_terminal_name(TermKeys& keys, const char* name) {
    keys.shift_adds_ten = name && (starts_with(name, "linux") || starts_with(name, "rxvt"));
}

bool use_terminfo(TermKeys& keys, std::span<const std::uint8_t> entry) {
    if (entry.size() < 12) return false;
    const int magic = word(entry, 0);
    if (magic != legacy_magic && magic != wide_numbers_magic) return false;
    int sizes[5];
    for (int i = 0; i < 5; ++i)
        if ((sizes[i] = word(entry, 2 + 2 * static_cast<std::size_t>(i))) < 0) return false;
    const auto [names, flags, numbers, strings, table_size] = sizes;
    std::size_t at = 12 + static_cast<std::size_t>(names + flags);
    at += at % 2;
    at += static_cast<std::size_t>(numbers) * (magic == legacy_magic ? 2 : 4);
    const Terminfo t{entry, at, static_cast<std::size_t>(strings), at + 2 * static_cast<std::size_t>(strings),
                     static_cast<std::size_t>(table_size)};
    if (t.table + t.table_size > entry.size()) return false;

    // Function keys first, then those with Shift: kf13 to kf22 where the entry goes on past
    // kf20 (xterm), else kf11 to kf20 where it has them (the Linux console, rxvt).
    for (int n = 1; n <= function_keys; ++n)
        add(keys, capability(t, function_key_index(n)), {static_cast<std::uint8_t>(pc98::f1 + n - 1), false});
    const int shifted = !capability(t, function_key_index(21)).empty()   ? 13
                        : !capability(t, function_key_index(20)).empty() ? 11
                                                                          : 0;
    for (int n = 1; shifted != 0 && n <= function_keys; ++n)
        add(keys, capability(t, function_key_index(shifted + n - 1)),
            {static_cast<std::uint8_t>(pc98::f1 + n - 1), true});
    constexpr struct {
        std::size_t index;
        std::uint8_t key;
    } editing[] = {
        {87, pc98::up},       {61, pc98::down},      {83, pc98::right},   // kcuu1, kcud1, kcuf1
        {79, pc98::left},     {77, pc98::ins},       {59, pc98::del},     // kcub1, kich1, kdch1
        {76, pc98::home_clr}, {164, pc98::help},                          // khome, kend
        {81, pc98::roll_up},  {82, pc98::roll_down},                      // knp, kpp
    };
    for (const auto& e : editing) add(keys, capability(t, e.index), {e.key, false});
    return true;
}

Match match_sequence(const TermKeys& keys, std::span<const std::uint8_t> bytes, TermKey& key) {
    bool beginning = false;
    for (std::size_t i = 0; i < keys.count; ++i) {
        const TermKeys::Entry& e = keys.entries[i];
        if (equal(e, bytes)) {
            key = e.key;
            return Match::key;
        }
        beginning = beginning || begins(e, bytes);
    }
    const Match m = match_grammar(keys, bytes, key);
    return m == Match::broken && beginning ? Match::more : m;
}

}  // namespace plat::host
