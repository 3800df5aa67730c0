// Console streams and key input on DOS.
//
// Output: LF goes out as CR LF through the handle. A device (the console) gets every call
// at once; a file gets the output gathered and written at the end.
//
// Input: from the console, fn 07h waits for a byte and fn 06h takes one only if it waits.
// Anything else on standard input (a redirected file, NUL) is read through the handle,
// where a read of nothing is the end of input: the console functions would never say so.
#include "platform/console.hpp"

#include "platform/crlf.hpp"
#include "platform/dos/dos.hpp"

namespace plat {
namespace {

struct Stream {
    std::uint16_t handle;
    bool immediate;
    std::uint16_t used;
    std::uint16_t size;
    char* buf;
    int error;  // of the first write that failed
};

char out_buf[1024];
char err_buf[128];
Stream out_stream{1, false, 0, sizeof out_buf, out_buf, 0};
Stream err_stream{2, true, 0, sizeof err_buf, err_buf, 0};

// A failed write ends the attempt; a write that takes nothing is a full disk. The count is
// never 0, which DOS would take as "truncate here".
int write_handle(std::uint16_t handle, const char* p, std::uint16_t n) {
    while (n > 0) {
        dos::Regs r{0x4000, handle, n, dos::offset_of(p)};
        if (dos::call(r)) return r.ax;
        if (r.ax == 0 || r.ax > n) return dos::disk_full;
        p += r.ax;
        n = static_cast<std::uint16_t>(n - r.ax);
    }
    return 0;
}

void drain(Stream& s) {
    const int error = write_handle(s.handle, s.buf, s.used);
    if (s.error == 0) s.error = error;
    s.used = 0;
}

// Called twice for a line end: not inlined, its buffer check is not copied.
__attribute__((noinline)) void put(Stream& s, char c) {
    if (s.used == s.size) drain(s);
    s.buf[s.used++] = c;
}

void write_text(Stream& s, const char* bytes, std::size_t count) {
    put_crlf(bytes, count, [&s](char c) { put(s, c); });
    if (s.immediate) drain(s);
}

enum class Input : std::uint8_t { unknown, console, handle };
Input input = Input::unknown;
bool input_ended = false;

void open_input() {
    if (input != Input::unknown) return;
    const std::uint16_t info = dos::device_info(0);
    const bool console = (info & dos::is_device) && (info & dos::is_console_in);
    input = console ? Input::console : Input::handle;
}

int read_handle_byte() {
    std::uint8_t b;
    dos::Regs r{0x3F00, 0, 1, dos::offset_of(&b)};
    if (dos::call(r) || r.ax != 1) {
        input_ended = true;
        return no_key;
    }
    return b;
}

// fn 06h with DL = FFh: ZF set when no byte waits.
int direct_input() {
    std::uint16_t ax = 0x0600;
    bool none;
    asm volatile("int $0x21" : "+a"(ax), "=@ccz"(none) : "d"(0x00FF) : "memory");
    return none ? no_key : (ax & 0xFF);
}

// Device information of the console handles before the run changed it; 0: unchanged.
std::uint16_t saved_info[2];

bool set_info(std::uint16_t handle, std::uint16_t info) {
    dos::Regs r{0x4401, handle, 0, static_cast<std::uint16_t>(info & 0xFF)};
    return !dos::call(r);
}

}  // namespace

namespace dos {

void console_open() { out_stream.immediate = (device_info(1) & is_device) != 0; }

void console_flush() {
    drain(out_stream);
    drain(err_stream);
}

// DOS checks for Ctrl-C while it writes to a console in cooked mode and would end the
// program there; in binary mode 0x03 stays an ordinary key byte. Restored in reverse order:
// handles that share one console entry end with its first saved mode.
void console_raw(bool on) {
    if (!on) {
        for (std::uint16_t h = 2; h-- > 0;)
            if (saved_info[h] != 0) set_info(h, saved_info[h]);
        return;
    }
    for (std::uint16_t h = 0; h < 2; ++h) {
        const std::uint16_t info = device_info(h);
        if (!(info & is_device) || !(info & (is_console_in | is_console_out))) continue;
        if (set_info(h, info | raw_mode)) saved_info[h] = info;
    }
}

}  // namespace dos

void out_bytes(const char* bytes, std::size_t count) { write_text(out_stream, bytes, count); }

void err_bytes(const char* bytes, std::size_t count) { write_text(err_stream, bytes, count); }

void out_host_bytes(const char* bytes, std::size_t count) { write_text(out_stream, bytes, count); }

void err_host_bytes(const char* bytes, std::size_t count) { write_text(err_stream, bytes, count); }

bool out_is_terminal() {
    const std::uint16_t info = dos::device_info(1);
    return (info & dos::is_device) && (info & dos::is_console_out);
}

// The console shows Shift-JIS, and so does whatever reads redirected output.
void for_people(Output) {}

int out_flush() {
    drain(out_stream);
    return out_stream.error;
}

// Get country information (3800h) leaves the country code in BX; the 34 bytes of the
// information (34 bytes, more on some versions) go to a buffer that is not looked at.
bool user_is_japanese() {
    std::uint8_t info[48];
    dos::Regs r{0x3800, 0, 0, dos::offset_of(info)};
    return !dos::call(r) && r.bx == 81;
}

int key_wait() {
    open_input();
    if (input_ended) return no_key;
    if (input == Input::handle) return read_handle_byte();
    dos::Regs r{0x0700, 0, 0, 0};
    dos::call(r);
    return r.ax & 0xFF;
}

int key_waiting() {
    open_input();
    if (input_ended) return no_key;
    if (input == Input::console) return direct_input();
    // IOCTL 4406h: AL = 0 when nothing more can be read now (for a file: its end).
    dos::Regs r{0x4406, 0, 0, 0};
    if (dos::call(r) || (r.ax & 0xFF) == 0) return no_key;
    return read_handle_byte();
}

}  // namespace plat
