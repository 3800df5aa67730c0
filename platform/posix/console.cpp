// Console streams and key input on a POSIX host.
//
// Output: LF goes out as CR LF. On a terminal every call is written at once; otherwise it
// is gathered and written out at the end (or when the buffer fills). Shift-JIS is shown
// as UTF-8 where the locale is UTF-8: on a terminal, and on a stream for people wherever
// it goes.
//
// Key input is in keyboard.cpp.
#include "platform/console.hpp"

#include <stdlib.h>
#include <unistd.h>

#include "platform/crlf.hpp"
#include "platform/host/cp932.hpp"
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

}  // namespace

namespace host {

void console_open(bool utf8_display) {
    open_stream(out_stream, utf8_display);
    open_stream(err_stream, utf8_display);
}

void console_flush() {
    drain(out_stream, true);
    drain(err_stream, true);
}

void err_host_bytes(const char* text) { plat::err_host_bytes(text, text_length(text)); }

void out_gathered() { drain(out_stream, false); }

}  // namespace host

void out_host_bytes(const char* bytes, std::size_t count) { write_unconverted(out_stream, bytes, count); }

void err_host_bytes(const char* bytes, std::size_t count) { write_unconverted(err_stream, bytes, count); }

void out_bytes(const char* bytes, std::size_t count) { write_text(out_stream, bytes, count); }

void err_bytes(const char* bytes, std::size_t count) { write_text(err_stream, bytes, count); }

bool out_is_terminal() { return out_stream.terminal; }

void for_people(Output stream) {
    Stream& s = stream == Output::out ? out_stream : err_stream;
    s.to_utf8 = host::locale_utf8();
}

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

}  // namespace plat
