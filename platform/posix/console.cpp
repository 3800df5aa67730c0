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
#include <iconv.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/crlf.hpp"
#include "platform/posix/host.hpp"

namespace plat {
namespace {

const iconv_t no_iconv = reinterpret_cast<iconv_t>(-1);

struct Stream {
    int fd;
    bool immediate;  // a terminal: no buffering
    iconv_t to_utf8;  // no_iconv: bytes go out unchanged
    char pending[2];  // a lead byte whose trail byte has not been written yet
    size_t npending;
    char buf[4096];
    size_t used;
    int error;  // of the first write that failed
};

Stream out_stream{1, false, no_iconv, {}, 0, {}, 0, 0};
Stream err_stream{2, true, no_iconv, {}, 0, {}, 0, 0};

void write_out(Stream& s, const char* bytes, size_t count) {
    const int error = host::write_all(s.fd, bytes, count);
    if (s.error == 0) s.error = error;
}

// Converts Shift-JIS to UTF-8; a byte that does not convert goes out as it is.
void write_converted(Stream& s, bool last) {
    static char in[sizeof s.buf + 2];
    static char out[3 * sizeof in];
    size_t n = 0;
    for (size_t i = 0; i < s.npending; ++i) in[n++] = s.pending[i];
    for (size_t i = 0; i < s.used; ++i) in[n++] = s.buf[i];
    s.npending = 0;
    char* ip = in;
    size_t ileft = n;
    char* op = out;
    size_t oleft = sizeof out;
    while (ileft > 0) {
        if (iconv(s.to_utf8, &ip, &ileft, &op, &oleft) != static_cast<size_t>(-1)) break;
        if (errno == EINVAL && !last) {  // a lead byte at the end: keep it for the next call
            for (; ileft > 0; --ileft) s.pending[s.npending++] = *ip++;
            break;
        }
        *op++ = *ip++;  // not Shift-JIS: unchanged
        --ileft;
        --oleft;
        iconv(s.to_utf8, nullptr, nullptr, nullptr, nullptr);
    }
    write_out(s, out, static_cast<size_t>(op - out));
}

void drain(Stream& s, bool last) {
    if (s.to_utf8 != no_iconv) {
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

void write_text(Stream& s, const char* bytes, size_t count) {
    put_crlf(bytes, count, [&s](char c) { put(s, c); });
    if (s.immediate) drain(s, false);
}

void open_stream(Stream& s, bool utf8_display) {
    s.immediate = s.immediate || isatty(s.fd);
    if (utf8_display && isatty(s.fd)) s.to_utf8 = iconv_open("UTF-8", "CP932");
}

// Key input.
struct Keyboard {
    iconv_t to_sjis;  // no_iconv: bytes are handed on unchanged
    unsigned char queue[8];
    int head, tail;
    bool ended;
};
Keyboard keyboard{no_iconv, {}, 0, 0, false};

int read_byte() {
    unsigned char b;
    for (;;) {
        const ssize_t r = read(0, &b, 1);
        if (r == 1) return b;
        if (r < 0 && errno == EINTR) continue;
        keyboard.ended = true;
        return no_key;
    }
}

int utf8_length(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 1;
}

// Reads one typed character and queues its Shift-JIS bytes. A broken UTF-8 sequence is
// queued as read; a character that Shift-JIS lacks yields nothing.
void read_character() {
    const int first = read_byte();
    if (first == no_key) return;
    unsigned char seq[4] = {static_cast<unsigned char>(first)};
    keyboard.head = keyboard.tail = 0;
    const int len = keyboard.to_sjis == no_iconv ? 1 : utf8_length(seq[0]);
    int n = 1;
    while (n < len) {
        const int b = read_byte();
        if (b == no_key) break;
        seq[n++] = static_cast<unsigned char>(b);
        if ((b & 0xC0) != 0x80) break;
    }
    if (n == len && len > 1) {
        char* ip = reinterpret_cast<char*>(seq);
        size_t ileft = static_cast<size_t>(n);
        char* op = reinterpret_cast<char*>(keyboard.queue);
        size_t oleft = sizeof keyboard.queue;
        const size_t r = iconv(keyboard.to_sjis, &ip, &ileft, &op, &oleft);
        iconv(keyboard.to_sjis, nullptr, nullptr, nullptr, nullptr);
        keyboard.tail = r == static_cast<size_t>(-1) ? 0 : static_cast<int>(op - reinterpret_cast<char*>(keyboard.queue));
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
    if (utf8_display && isatty(0)) keyboard.to_sjis = iconv_open("CP932", "UTF-8");
}

void console_flush() {
    drain(out_stream, true);
    drain(err_stream, true);
}

}  // namespace host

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
    while (keyboard.head == keyboard.tail) {
        if (keyboard.ended) return no_key;
        read_character();
    }
    return keyboard.queue[keyboard.head++];
}

int key_waiting() {
    if (keyboard.head == keyboard.tail) {
        if (keyboard.ended || !input_ready()) return no_key;
        read_character();
        if (keyboard.head == keyboard.tail) return no_key;
    }
    return keyboard.queue[keyboard.head++];
}

}  // namespace plat
