// Key input on a POSIX host, byte by byte. From a pipe or a file the bytes are handed on as
// they come. At a terminal the keyboard stands in for a PC-98's: a key that stands for one
// of its programmable keys gives that key's data (platform/host/pc98keys.hpp), PC-98
// MS-DOS's own overridden by PADMODE's key table; every other key gives its bytes, and at a
// UTF-8 terminal a typed character its Shift-JIS bytes, so that the programs always deal in
// Shift-JIS.
#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "platform/console.hpp"
#include "platform/host/keytab.hpp"
#include "platform/host/pc98keys.hpp"
#include "platform/host/cp932.hpp"
#include "platform/posix/host.hpp"
#include "platform/posix/keytable.hpp"
#include "platform/posix/termkeys.hpp"

namespace plat {
namespace {

constexpr int esc = 0x1B;
// ESC alone is told from the start of a sequence by the bytes that follow it: a terminal
// sends a key's sequence at once. ESCDELAY (milliseconds), as curses programs take it,
// changes the wait.
constexpr int default_escape_wait_ms = 100, escape_wait_max_ms = 10000;

struct Keyboard {
    bool to_sjis;  // else bytes are handed on unchanged
    bool pc98;     // a terminal's keys are read as the PC-98 keyboard's
    int escape_wait_ms;
    unsigned char queue[host::sequence_max];
    int head, tail;
    int next;  // a byte read ahead, decoded afresh as the next key; -1 when none
    bool ended;
};
Keyboard keyboard{false, false, default_escape_wait_ms, {}, 0, 0, -1, false};
host::TermKeys terminal_keys;
pc98::KeyMap key_map;
char table_text[keytab::size_limit + 1];
std::uint8_t terminfo_entry[32768];  // the largest that terminfo's format allows

void queue_byte(int b) { keyboard.queue[keyboard.tail++] = static_cast<unsigned char>(b); }

long long now_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

// One byte, waited for: for ever when timeout_ms < 0. Standard input may have been left
// non-blocking by whoever shares it: then no byte yet means wait, not the end. no_key when
// none came in time or input ended.
int read_byte(int timeout_ms) {
    if (keyboard.next >= 0) {
        const int b = keyboard.next;
        keyboard.next = -1;
        return b;
    }
    const long long deadline = now_ms() + timeout_ms;
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (timeout_ms >= 0) {
            const long long left = deadline - now_ms();
            const int r = left < 0 ? 0 : poll(&p, 1, static_cast<int>(left));
            if (r == 0) return no_key;
            if (r < 0 && errno == EINTR) continue;  // the time left is worked out again
        }
        unsigned char b;
        const ssize_t r = read(0, &b, 1);
        if (r == 1) return b;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (timeout_ms < 0) poll(&p, 1, -1);
            continue;
        }
        keyboard.ended = true;
        return no_key;
    }
}

// The length of a UTF-8 sequence by its first byte; 1 for a byte that starts none.
int utf8_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// Whether b may stand at index i of a sequence that starts with lead: the second byte's
// range rules out overlong forms, surrogates and code points above U+10FFFF.
bool utf8_continues(unsigned char lead, int i, int b) {
    int low = 0x80, high = 0xBF;
    if (i == 1 && lead == 0xE0) low = 0xA0;
    if (i == 1 && lead == 0xED) high = 0x9F;
    if (i == 1 && lead == 0xF0) low = 0x90;
    if (i == 1 && lead == 0xF4) high = 0x8F;
    return b >= low && b <= high;
}

// Queues the Shift-JIS bytes of the character that begins with first. The bytes of an
// invalid or cut sequence are queued as they are, and the byte that cut it starts the next
// key; a character that Shift-JIS lacks yields nothing.
void read_character(int first) {
    unsigned char seq[4] = {static_cast<unsigned char>(first)};
    const int len = keyboard.to_sjis ? utf8_length(seq[0]) : 1;
    int n = 1;
    while (n < len) {
        const int b = read_byte(-1);
        if (b == no_key) break;
        if (!utf8_continues(seq[0], n, b)) {
            keyboard.next = b;
            break;
        }
        seq[n++] = static_cast<unsigned char>(b);
    }
    if (n == len && len > 1) {
        std::uint32_t c = seq[0] & (0x7F >> len);
        for (int i = 1; i < n; ++i) c = c << 6 | (seq[i] & 0x3F);
        const std::uint16_t code = host::cp932_encode(c);
        if (code > 0xFF) queue_byte(code >> 8);
        if (code != 0) queue_byte(code & 0xFF);
        return;
    }
    for (int i = 0; i < n; ++i) queue_byte(seq[i]);
}

// After an ESC from the terminal: the bytes that follow in time make a key's sequence, whose
// PC-98 key gives its data; any other bytes go on as they came, and a byte that fits no
// sequence starts the next key.
void read_sequence() {
    std::uint8_t seq[host::sequence_max] = {esc};
    std::size_t n = 1;
    while (n < host::sequence_max) {
        const int b = read_byte(keyboard.escape_wait_ms);
        if (b == no_key) break;
        seq[n++] = static_cast<std::uint8_t>(b);
        host::TermKey key;
        const host::Match m = host::match_sequence(terminal_keys, std::span(seq, n), key);
        if (m == host::Match::more) continue;
        if (m == host::Match::key) {
            std::uint8_t data[6];
            const std::size_t count = pc98::key_bytes(key_map, key.number, key.shift, data);
            for (std::size_t i = 0; i < count; ++i) queue_byte(data[i]);
            return;
        }
        if (m == host::Match::broken) keyboard.next = seq[--n];
        break;
    }
    for (std::size_t i = 0; i < n; ++i) queue_byte(seq[i]);
}

// Reads one key into the queue, which may stay empty: a key with no data, a character that
// Shift-JIS lacks, the end of input.
void read_key() {
    const int first = read_byte(-1);
    if (first == no_key) return;
    keyboard.head = keyboard.tail = 0;
    if (first == esc && keyboard.pc98) read_sequence();
    else read_character(first);
}

bool input_ready() {
    pollfd p{0, POLLIN, 0};
    int r;
    do r = poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

int escape_wait() {
    const char* v = getenv("ESCDELAY");
    if (!v || *v == 0) return default_escape_wait_ms;
    int ms = 0;
    for (; *v >= '0' && *v <= '9'; ++v)
        if ((ms = ms * 10 + (*v - '0')) > escape_wait_max_ms) ms = escape_wait_max_ms;
    return *v == 0 ? ms : default_escape_wait_ms;
}

// PC-98 MS-DOS's keys, under the key table's: a missing table means the defaults, one that
// cannot be read a line on standard error and the defaults.
void load_key_table(const char* program) {
    key_map = pc98::default_keys();
    host::TablePath path;
    KeyResult r = host::choose_table_path(path);
    if (r.reason == KeyReason::no_place) return;
    host::TableFile file;
    if (r.action == KeyAction::none) r = host::read_table(path.name, true, table_text, file);
    if (r.action != KeyAction::none) {
        host::report_table(program, r, path, true);
        return;
    }
    pc98::apply_table(key_map, std::span(table_text, file.size));
}

}  // namespace

namespace host {

void keyboard_open(bool utf8_terminal, bool terminal_keys_read, const char* program) {
    keyboard.to_sjis = utf8_terminal && isatty(0);
    if (!terminal_keys_read) return;
    keyboard.pc98 = true;
    keyboard.escape_wait_ms = escape_wait();
    const char* slash = strrchr(program, '/');
    load_key_table(slash ? slash + 1 : program);
    const char* term = getenv("TERM");
    use_terminal_name(terminal_keys, term);
    if (const size_t size = read_terminfo(term, terminfo_entry))
        use_terminfo(terminal_keys, std::span(terminfo_entry, size));
}

}  // namespace host

int key_wait() {
    if (keyboard.head == keyboard.tail && !keyboard.ended) host::out_gathered();
    while (keyboard.head == keyboard.tail) {
        if (keyboard.ended && keyboard.next < 0) return no_key;
        read_key();
    }
    return keyboard.queue[keyboard.head++];
}

int key_waiting() {
    while (keyboard.head == keyboard.tail) {
        if (keyboard.next < 0 && (keyboard.ended || !input_ready())) return no_key;
        read_key();
    }
    return keyboard.queue[keyboard.head++];
}

}  // namespace plat
