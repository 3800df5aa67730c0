# The executable image (platform/image.hpp) in one DOS memory block outside the program's
# segment. Byte pos of the block is at segment base + pos / 16, offset pos % 16, so that a
# window of up to 32 KiB from any position stays inside one segment, with the byte behind
# it. In assembly because the compiler's 32-bit code for this segment arithmetic and these
# string instructions took about twice the bytes.
#
# The compiled code calls in by the functions' C names (extern "C" in the header), with calll
# under -mregparm=3: arguments in EAX, EDX, ECX, a fourth on the stack; EBX, ESI, EDI, EBP,
# DS and ES are kept; the result is in EAX (AL for a bool or a byte). Each function has a
# section of its own, so that a program links only what it calls.
        .code16

        .section .bss
base:   .skip   2                           # the block's segment; 0: no block

# bool image_alloc(std::uint32_t size)
        .section .text.image_alloc, "ax"
        .globl  image_alloc
image_alloc:
        pushl   %ebx
        movl    %eax, %ebx
        calll   image_release
        xorl    %eax, %eax
        cmpl    $0xffff0, %ebx              # more than 65,535 paragraphs
        ja      2f
        addl    $15, %ebx
        shrl    $4, %ebx
        jnz     1f
        incw    %bx                         # an empty image still gets a block
1:      movb    $0x48, %ah
        int     $0x21
        setnc   %cl
        jc      1f
        movw    %ax, base
1:      movb    %cl, %al
2:      popl    %ebx
        retl

# void image_release()
        .section .text.image_release, "ax"
        .globl  image_release
image_release:
        xorw    %ax, %ax
        xchgw   %ax, base
        testw   %ax, %ax
        jz      1f
        pushw   %es
        movw    %ax, %es
        movb    $0x49, %ah
        int     $0x21
        popw    %es
1:      retl

# int image_read(File file, std::uint32_t size, std::uint32_t* got)
        .section .text.image_read, "ax"
        .globl  image_read
image_read:
        calll   save
        pushl   %ecx
        movw    %ax, %bx
        xorl    %esi, %esi
        movl    %edx, %edi
        movw    $0x3f00, %bp
        calll   transfer
        popl    %ecx
        testw   %ax, %ax
        jnz     1f
        movl    %esi, (%ecx)
1:      jmp     restore

# int image_store(File file, std::uint32_t pos, std::uint32_t count)
        .section .text.image_store, "ax"
        .globl  image_store
image_store:
        calll   save
        movw    %ax, %bx
        movl    %edx, %esi
        leal    (%edx,%ecx), %edi
        movl    %edx, %ecx
        shrl    $16, %ecx
        movw    $0x4200, %ax                # to pos, CX:DX
        calll   dos_int21
        movzwl  %ax, %eax
        jc      1f
        movw    $0x4000, %bp
        calll   transfer
1:      jmp     restore

# Moves the image bytes [ESI, EDI) from or to the file BX at its position, a window at a
# time: BP = 3F00h reads up to the file's end, BP = 4000h writes all or fails. Returns EAX
# = 0 or the error number, ESI = where it stopped. A write that moves fewer bytes than
# asked is DOS's way of saying that the disk is full (27h).
        .section .text.image_transfer, "ax"
transfer:
        movl    %edi, %ecx
        subl    %esi, %ecx
        jz      2f
        cmpl    $0x8000, %ecx
        jbe     1f
        movl    $0x8000, %ecx
1:      movl    %esi, %edx
        shrl    $4, %edx
        addw    base, %dx
        pushw   %ds
        movw    %dx, %ds
        movw    %si, %dx
        andw    $15, %dx
        movw    %bp, %ax
        calll   dos_int21
        popw    %ds
        jc      3f
        movzwl  %ax, %edx
        addl    %edx, %esi
        cmpw    %cx, %ax
        je      transfer
        movw    $0x27, %ax
        cmpw    $0x4000, %bp
        je      3f
2:      xorw    %ax, %ax
3:      movzwl  %ax, %eax
        retl

# void image_copy_in(std::uint32_t pos, const std::uint8_t* bytes, std::size_t count)
        .section .text.image_copy_in, "ax"
        .globl  image_copy_in
image_copy_in:
        calll   save
        calll   run_start
1:      testl   %ebp, %ebp
        jz      restore
        calll   next_window
        pushw   %es
        movw    %dx, %es
        rep movsb
        popw    %es
        jmp     1b

# void image_copy_out(std::uint32_t pos, std::uint8_t* bytes, std::size_t count)
        .section .text.image_copy_out, "ax"
        .globl  image_copy_out
image_copy_out:
        calll   save
        calll   run_start
1:      testl   %ebp, %ebp
        jz      restore
        calll   next_window
        xchgw   %si, %di                    # DS:SI the image, ES:DI the bytes
        pushw   %ds
        movw    %dx, %ds
        rep movsb
        popw    %ds
        xchgw   %si, %di
        jmp     1b

# A run of count bytes at an image position and near bytes, for next_window: EBX = the
# position (from EAX), SI = the bytes (from EDX), EBP = the count (from ECX).
        .section .text.image_run, "ax"
run_start:
        movl    %eax, %ebx
        movl    %edx, %esi
        movl    %ecx, %ebp
        retl

# The next window of a run: DX = its segment, DI = its offset (0 to 15), CX = its length
# (1 to 32 KiB); EBX and EBP moved past it. EBP must not be 0.
        .section .text.image_window, "ax"
next_window:
        movl    %ebp, %ecx
        cmpl    $0x8000, %ecx
        jbe     1f
        movl    $0x8000, %ecx
1:      movl    %ebx, %edx
        shrl    $4, %edx
        addw    base, %dx
        movw    %bx, %di
        andw    $15, %di
        addl    %ecx, %ebx
        subl    %ecx, %ebp
        retl

# std::uint32_t image_find(std::uint32_t from, std::uint32_t end, const std::uint8_t* bytes,
#                          std::size_t count)
# Per window, REPNE SCASB finds each next first byte, and only there are the other bytes
# compared. A window's last candidates compare bytes beyond it, in the same segment.
        .section .text.image_find, "ax"
        .globl  image_find
image_find:
        calll   save
        movl    %ecx, %esi                  # SI: the bytes
        movl    20(%esp), %ecx              # count, behind the return address and save's registers
        pushl   %edx                        # end: the answer when the bytes are not found
        movl    %eax, %ebx                  # EBX: the next window's first position
        subl    %ecx, %edx                  # the last position
        jb      3f
        subl    %eax, %edx
        jb      3f
        leal    1(%edx), %ebp               # EBP: the positions left
        movb    (%si), %al                  # AL: the first byte
        movb    %cl, %ah
        decb    %ah                         # AH: the count of the others
2:      testl   %ebp, %ebp
        jz      3f
        pushl   %ebx
        calll   next_window
        pushw   %es
        movw    %dx, %es
        movw    %di, %dx                    # the window's first offset
1:      repne scasb
        jne     4f
        pushw   %cx
        pushw   %di
        pushw   %si
        leaw    1(%si), %si
        movzbw  %ah, %cx
        repe cmpsb                          # no bytes to compare leave ZF set by the match
        popw    %si
        popw    %di
        popw    %cx
        jne     1b                          # with CX = 0 the scan stops at once
        popw    %es
        popl    %eax                        # the window's first position
        decw    %di
        subw    %dx, %di
        movzwl  %di, %edi
        addl    %edi, %eax
        popl    %edx
        jmp     restore
4:      popw    %es
        popl    %ecx
        jmp     2b
3:      popl    %eax
        jmp     restore

# The functions that need EBX, ESI, EDI and EBP begin with calll save, which keeps them
# under the caller's return address, and end with jmp restore.
        .section .text.image_save, "ax"
save:
        xchgl   %ebx, (%esp)                # EBX kept, the return address taken
        pushl   %esi
        pushl   %edi
        pushl   %ebp
        jmp     *%bx
restore:
        popl    %ebp
        popl    %edi
        popl    %esi
        popl    %ebx
        retl
        .section .note.GNU-stack, "", @progbits
