/*
 * Loads four registers, calls dos_int21 and takes its carry flag as the error result, which
 * device_info turns into 0.
 */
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

std::uint16_t device_info(std::uint16_t handle) {
    Regs r{0x4400, handle, 0, 0};
    return call(r) ? 0 : r.dx;
}

}  // namespace plat::dos
