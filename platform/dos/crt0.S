# Start-up code of the .COM programs. DOS loads the file at CS:0100h with CS = DS = ES =
# SS = the PSP and gives the program all free memory.
        .code16
        .section .startup, "ax"
        .globl  _start
_start:
        cld
        # The compiled code is i386 code: on an 8086, V30 or 80286 say so instead of crashing.
        # FLAGS bits 12-15 stay set on an 8086 and clear on a 286 in real mode.
        pushf
        popw    %cx
        movw    %cx, %ax
        andw    $0x0fff, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        andw    $0xf000, %ax
        cmpw    $0xf000, %ax
        je      no_386
        movw    %cx, %ax
        orw     $0x7000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax
        pushw   %cx
        popf
        testw   $0x7000, %ax
        jz      no_386
        # Memory from the PSP to the top that DOS gave (PSP:0002h) must hold the program.
        movw    2, %ax
        movw    %cs, %bx
        subw    %bx, %ax
        cmpw    $__paragraphs, %ax
        jb      no_memory
        # The compiled code addresses through the full ESP and EBP.
        movl    $__stack_top, %esp
        xorl    %ebp, %ebp
        # A .COM's bss is whatever the memory held before.
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        # Keep only the program's own paragraphs, so that the rest can be allocated.
        movw    $__paragraphs, %bx
        movb    $0x4a, %ah
        int     $0x21
        calll   dos_main
        movb    $0x4c, %ah
        int     $0x21
no_386:
        movw    $no_386_text, %dx
        jmp     fail
no_memory:
        movw    $no_memory_text, %dx
fail:
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4cff, %ax
        int     $0x21

no_386_text:
        .ascii  "This program needs a 386 or later\r\n$"
no_memory_text:
        .ascii  "Not enough memory\r\n$"
        .section .note.GNU-stack, "", @progbits
