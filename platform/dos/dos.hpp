#pragma once
// INT 21h for the DOS layer. The program is a .COM: CS = DS = ES = SS, and every near
// pointer is an offset in that one segment.
#include <cstddef>
#include <cstdint>

namespace plat::dos {

struct Regs {
    std::uint16_t ax, bx, cx, dx;
};

// Calls INT 21h with the registers given and returns them as DOS left them; true when DOS
// reported an error (carry set), its number then in ax. A call that met a critical error
// (the run's handler answers Fail) reports the cause, not DOS's 83 ("fail on INT 24h").
bool call(Regs& r);

inline std::uint16_t offset_of(const void* p) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

// IOCTL 4400h: the device information word of a handle, or 0 when DOS refuses.
std::uint16_t device_info(std::uint16_t handle);
constexpr std::uint16_t is_device = 0x80, is_console_in = 0x01, is_console_out = 0x02;
constexpr std::uint16_t raw_mode = 0x20;

// DOS names the disk-full condition only by a short count; this is its extended error
// number for "insufficient disk space" (image.S answers a short write with it too).
constexpr int disk_full = 0x27;

void console_open();     // decides how standard output is written
void console_raw(bool on);  // binary mode on console handles for the run, and back
void console_flush();

}  // namespace plat::dos
