// Console streams and key input on a POSIX host.
//
// Output: LF goes out as CR LF. On a terminal every call is written at once; otherwise it
// is gathered and written out at the end (or when the buffer fills). Shift-JIS is shown
// as UTF-8 only on a terminal whose locale is UTF-8.
//
// Input: byte by byte. On a UTF-8 terminal a typed UTF-8 character is handed on as its
// Shift-JIS bytes, so that the programs always deal in Shift-JIS.
#include "platform/console.hpp"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/crlf.hpp"
#include "platform/posix/cp932.hpp"
#include "platform/posix/host.hpp"

namespace plat {
namespace {

struct Stream {
    int fd;
    bool immediate;   // no buffering: a terminal, or standard error
    bool terminal;
    bool to_utf8;     // else bytes go out unchanged
    char pending;     // a lead byte whose trail byte has not been written yet
    bool has_pending;
    char buf[4096];
    size_t used;
    int error;  // of the first write that failed
};

Stream out_stream{1, false, false, false, 0, false, {}, 0, 0};
Stream err_stream{2, true, false, false, 0, false, {}, 0, 0};

void write_out(Stream& s, const char* bytes, size_t count) {
    const int error = host::write_all(s.fd, bytes, count);
    if (s.error == 0) s.error = error;
}

// Converts Shift-JIS to UTF-8; a byte that does not convert goes out as it is, and the byte
// after a lead byte that makes no character with it is read afresh.
void write_converted(Stream& s, bool last) {
    static char out[3 * (sizeof s.buf + 1)];
    size_t n = 0;
    for (size_t i = 0; i < s.used; ++i) {
        const auto b = static_cast<std::uint8_t>(s.buf[i]);
        if (s.has_pending) {
            s.has_pending = false;
            if (const std::uint16_t c = host::cp932_pair(static_cast<std::uint8_t>(s.pending), b)) {
                n += host::put_utf8(c, out + n);
                continue;
            }
            out[n++] = s.pending;
        }
        const std::uint16_t c = host::cp932_single[b];
        if (c == host::cp932_lead) {
            s.pending = static_cast<char>(b);
            s.has_pending = true;
        } else if (c == host::cp932_none) {
            out[n++] = static_cast<char>(b);
        } else {
            n += host::put_utf8(c, out + n);
        }
    }
    if (last && s.has_pending) {
        out[n++] = s.pending;
        s.has_pending = false;
    }
    write_out(s, out, n);
}

void drain(Stream& s, bool last) {
    if (s.to_utf8) {
        write_converted(s, last);
    } else {
        write_out(s, s.buf, s.used);
    }
    s.used = 0;
}

void put(Stream& s, char c) {
    if (s.used == sizeof s.buf) drain(s, false);
    s.buf[s.used++] = c;
}

// A terminal that is not ours may turn LF into CR LF itself: it then gets the LF alone,
// so that it shows CR LF as every other output does.
void write_text(Stream& s, const char* bytes, size_t count) {
    if (s.terminal && host::terminal_adds_cr(s.fd)) {
        for (size_t i = 0; i < count; ++i) put(s, bytes[i]);
    } else {
        put_crlf(bytes, count, [&s](char c) { put(s, c); });
    }
    if (s.immediate) drain(s, false);
}

// What the stream holds goes out converted first; these bytes then join it as they are.
void write_unconverted(Stream& s, const char* bytes, size_t count) {
    if (!s.to_utf8) return write_text(s, bytes, count);
    drain(s, true);
    s.to_utf8 = false;
    write_text(s, bytes, count);
    drain(s, true);
    s.to_utf8 = true;
}

void open_stream(Stream& s, bool utf8_display) {
    s.terminal = isatty(s.fd);
    s.immediate = s.immediate || s.terminal;
    s.to_utf8 = utf8_display && isatty(s.fd);
}

// Key input.
struct Keyboard {
    bool to_sjis;  // else bytes are handed on unchanged
    unsigned char queue[8];
    int head, tail;
    int next;  // a byte read ahead, decoded afresh as the next key; -1 when none
    bool ended;
};
Keyboard keyboard{false, {}, 0, 0, -1, false};

// Standard input may have been left non-blocking by whoever shares it: then no byte yet
// means wait, not the end.
int read_byte() {
    if (keyboard.next >= 0) {
        const int b = keyboard.next;
        keyboard.next = -1;
        return b;
    }
    unsigned char b;
    for (;;) {
        const ssize_t r = read(0, &b, 1);
        if (r == 1) return b;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{0, POLLIN, 0};
            poll(&p, 1, -1);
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

// Reads one typed character and queues its Shift-JIS bytes. The bytes of an invalid or cut
// sequence are queued as they are, and the byte that cut it starts the next key; a
// character that Shift-JIS lacks yields nothing.
void read_character() {
    const int first = read_byte();
    if (first == no_key) return;
    unsigned char seq[4] = {static_cast<unsigned char>(first)};
    keyboard.head = keyboard.tail = 0;
    const int len = keyboard.to_sjis ? utf8_length(seq[0]) : 1;
    int n = 1;
    while (n < len) {
        const int b = read_byte();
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
        if (code > 0xFF) keyboard.queue[keyboard.tail++] = static_cast<unsigned char>(code >> 8);
        if (code != 0) keyboard.queue[keyboard.tail++] = static_cast<unsigned char>(code);
        return;
    }
    for (int i = 0; i < n; ++i) keyboard.queue[keyboard.tail++] = seq[i];
}

bool input_ready() {
    pollfd p{0, POLLIN, 0};
    int r;
    do r = poll(&p, 1, 0);
    while (r < 0 && errno == EINTR);
    return r > 0;
}

}  // namespace

namespace host {

void console_open(bool utf8_display) {
    open_stream(out_stream, utf8_display);
    open_stream(err_stream, utf8_display);
    keyboard.to_sjis = utf8_display && isatty(0);
}

void console_flush() {
    drain(out_stream, true);
    drain(err_stream, true);
}

void err_host_bytes(const char* text) { plat::err_host_bytes(text, text_length(text)); }

}  // namespace host

void out_host_bytes(const char* bytes, std::size_t count) { write_unconverted(out_stream, bytes, count); }

void err_host_bytes(const char* bytes, std::size_t count) { write_unconverted(err_stream, bytes, count); }

void out_bytes(const char* bytes, std::size_t count) { write_text(out_stream, bytes, count); }

void err_bytes(const char* bytes, std::size_t count) { write_text(err_stream, bytes, count); }

int out_flush() {
    drain(out_stream, true);
    return out_stream.error;
}

bool user_is_japanese() {
    constexpr const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    for (const char* name : names) {
        const char* v = getenv(name);
        if (v && *v) return v[0] == 'j' && v[1] == 'a';
    }
    return false;
}

int key_wait() {
    if (keyboard.head == keyboard.tail && !keyboard.ended) drain(out_stream, false);
    while (keyboard.head == keyboard.tail) {
        if (keyboard.ended) return no_key;
        read_character();
    }
    return keyboard.queue[keyboard.head++];
}

int key_waiting() {
    if (keyboard.head == keyboard.tail) {
        if (keyboard.next < 0 && (keyboard.ended || !input_ready())) return no_key;
        read_character();
        if (keyboard.head == keyboard.tail) return no_key;
    }
    return keyboard.queue[keyboard.head++];
}

}  // namespace plat
