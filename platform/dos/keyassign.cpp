// The PC-98 key assignment service: INT DCh, CL = 0Dh, AX = key number, DS:DX = the
// 6-byte record. It returns nothing to check.
#include "platform/keyassign.hpp"

#include "platform/console.hpp"

namespace plat {

// Without PC-98 MS-DOS the vector is 0000:0000, and an INT DCh would run whatever sits at
// address 0: the machine hangs. A DOS without the service may also leave the vector at a
// lone IRET, which would take every call and do nothing.
bool key_service_present() {
    std::uint32_t offset;
    std::uint16_t segment;
    asm volatile("xorl %0, %0\n\tmovw %w0, %%fs\n\tmovw %%fs:0x370, %w0\n\tmovw %%fs:0x372, %1"
                 : "=&r"(offset), "=r"(segment)
                 :
                 : "memory");
    if (offset == 0 && segment == 0) return false;
    std::uint8_t first;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0" : "=q"(first) : "r"(segment), "r"(offset) : "memory");
    constexpr std::uint8_t iret = 0xCF;
    return first != iret;
}

void key_assign(std::uint16_t key, const KeyData& data) {
    // The service's register use is not documented: keep every register around it.
    asm volatile("pushw %%ds\n\tpushw %%es\n\tpushal\n\tint $0xdc\n\tpopal\n\tpopw %%es\n\tpopw %%ds"
                 :
                 : "a"(key), "c"(0x0D), "d"(data.data())
                 : "memory", "cc");
}

// Each call has set its key.
KeyResult key_assign_commit() { return {KeyAction::none, KeyReason::system, 0}; }

void key_assign_report(const KeyResult&) { err("the key assignment service failed\n"); }

}  // namespace plat
