#include "platform/dos/dos.hpp"

namespace plat::dos {

bool call(Regs& r) {
    bool carry;
    asm volatile("calll dos_int21"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "=@ccc"(carry)
                 :
                 : "memory");
    return carry;
}

int seek(int handle, std::uint32_t pos) {
    Regs r{0x4200, static_cast<std::uint16_t>(handle), static_cast<std::uint16_t>(pos >> 16),
           static_cast<std::uint16_t>(pos)};
    return call(r) ? r.ax : 0;
}

std::uint16_t device_info(std::uint16_t handle) {
    Regs r{0x4400, handle, 0, 0};
    return call(r) ? 0 : r.dx;
}

}  // namespace plat::dos
