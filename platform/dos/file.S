# Files through INT 21h handles (platform/file.hpp; the rest is in file.cpp). Errors are DOS
# error numbers. In assembly for the same reason as image.S, and called the same way.
        .code16

# int file_open_read(const char* name, File* file): for reading; nobody may write meanwhile.
        .section .text.file_open_read, "ax"
        .globl  file_open_read
file_open_read:
        movw    $0x3d20, %cx
        jmp     open_file

# int file_open_update(const char* name, File* file): for reading and writing; nobody else
# may open it meanwhile.
        .section .text.file_open_update, "ax"
        .globl  file_open_update
file_open_update:
        movw    $0x3d12, %cx

# CX = 3Dh and the mode (3Dh never creates or truncates), EAX = the name, EDX = where the
# handle goes. A DOS that knows no sharing modes, or one without SHARE, may refuse the
# sharing bits ("invalid function" or "invalid access"): then the file is opened again in
# compatibility mode, with the access bits alone.
        .section .text.file_open, "ax"
open_file:
        pushl   %ebx
        movl    %edx, %ebx
        movl    %eax, %edx
        movw    %cx, %ax
        calll   dos_int21
        jnc     2f
        cmpw    $1, %ax
        je      1f
        cmpw    $12, %ax
        je      1f
        stc
        jmp     result
1:      movw    %cx, %ax
        andb    $3, %al
        calll   dos_int21
        jc      result
2:      movzwl  %ax, %eax
        movl    %eax, (%ebx)
        clc

# The end of a function that began with pushl %ebx: EAX = AX if CF is set, else 0.
result:
        jc      1f
        xorw    %ax, %ax
1:      movzwl  %ax, %eax
        popl    %ebx
        retl

# int file_close(File file)
        .section .text.file_close, "ax"
        .globl  file_close
file_close:
        pushl   %ebx
        movw    %ax, %bx
        movb    $0x3e, %ah
        calll   dos_int21
        jmp     result

# int file_flush(File file): commit (68h) needs DOS 3.3; an older DOS says "invalid
# function" (1), and there the close that follows writes the file's buffers out.
        .section .text.file_flush, "ax"
        .globl  file_flush
file_flush:
        pushl   %ebx
        movw    %ax, %bx
        movb    $0x68, %ah
        calll   dos_int21
        jnc     result
        cmpw    $1, %ax
        stc
        jne     result
        clc
        jmp     result

# int file_size(File file, std::uint32_t* size): the end's position, and the file back at 0.
        .section .text.file_size, "ax"
        .globl  file_size
file_size:
        pushl   %ebx
        pushl   %edx
        movw    %ax, %bx
        movw    $0x4202, %ax
        calll   seek_zero
        jc      1f
        pushw   %dx
        pushw   %ax
        movw    $0x4200, %ax
        calll   seek_zero
        popl    %ecx
        jc      1f
        popl    %edx
        movl    %ecx, (%edx)
        jmp     result
1:      popl    %edx
        jmp     result

# Seek 42h of handle BX with AX = 4200h or 4202h, to 0.
        .section .text.file_size, "ax"
seek_zero:
        xorw    %cx, %cx
        xorw    %dx, %dx
        jmp     dos_int21

# int file_read_at(File file, std::uint32_t pos, std::uint8_t* bytes, std::size_t count,
#                  std::size_t* got)
        .section .text.file_read_at, "ax"
        .globl  file_read_at
file_read_at:
        pushl   %ebx
        movl    %eax, %ebx
        pushl   %ecx
        movl    %edx, %ecx
        shrl    $16, %ecx
        movw    $0x4200, %ax                # to pos, CX:DX
        calll   dos_int21
        popl    %edx
        jc      result
        movl    %ebx, %eax
        popl    %ebx
        movl    4(%esp), %ecx
        pushl   8(%esp)
        calll   file_read
        popl    %edx
        retl

# int file_read(File file, std::uint8_t* bytes, std::size_t count, std::size_t* got): up to
# count bytes, fewer only at the end of the file (a device may deliver a few at a time).
        .section .text.file_read, "ax"
        .globl  file_read
file_read:
        pushl   %esi
        pushl   %edi
        pushl   %edx                        # the start
        movl    %edx, %esi                  # where the next bytes go
        leal    (%edx,%ecx), %edi           # the end
        pushl   %ebx
        movw    %ax, %bx
1:      movl    %edi, %ecx
        subl    %esi, %ecx
        jz      2f
        cmpl    $0xfff0, %ecx
        jbe     3f
        movl    $0xfff0, %ecx
3:      movw    %si, %dx
        movw    $0x3f00, %ax
        calll   dos_int21
        jc      4f
        movzwl  %ax, %eax
        addl    %eax, %esi
        testw   %ax, %ax
        jnz     1b
2:      popl    %ebx
        popl    %edx
        subl    %edx, %esi
        movl    12(%esp), %eax
        movl    %esi, (%eax)
        xorl    %eax, %eax
        jmp     5f
4:      movzwl  %ax, %eax
        popl    %ebx
        popl    %edx
5:      popl    %edi
        popl    %esi
        retl
        .section .note.GNU-stack, "", @progbits
