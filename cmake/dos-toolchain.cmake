# Real-mode DOS .COM programs: g++ -m16 emits i386 code that runs in real mode. The programs
# are optimised across files at link time (-flto); the driver links them with no library
# and no start-up code of its own, through platform/dos/link.ld (cmake/dos.cmake).
# For size, where every 32-bit operation carries a prefix byte: an 8-byte stack boundary, so
# that no function realigns its frame for an 8-byte local; data aligned only as the ABI
# asks; no value-range propagation and no hoisting of loop invariants, whose copies and
# spilled registers cost more bytes than they save here.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(CMAKE_CXX_FLAGS_INIT
  "-m16 -march=i386 -mregparm=3 -mpreferred-stack-boundary=3 -ffreestanding -fno-exceptions \
-fno-rtti -fno-pie -fno-asynchronous-unwind-tables -fno-stack-protector -fno-threadsafe-statics \
-fno-delete-null-pointer-checks -ffunction-sections -fdata-sections --param=min-pagesize=0 \
-flto -fomit-frame-pointer -malign-data=abi -fno-tree-vrp -fno-move-loop-invariants")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-Os")
set(CMAKE_CXX_FLAGS_DEBUG_INIT "-Os")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO_INIT "-Os")

find_program(DOS_AS as REQUIRED)
find_program(DOS_LD ld REQUIRED)
find_program(DOS_OBJCOPY objcopy REQUIRED)
