# Start-up code of the .COM programs. DOS loads the file at CS:0100h with CS = DS = ES =
# SS = the PSP and gives the program all free memory.
        .code16
        .section .startup, "ax"
        .globl  _start
_start:
        cld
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
no_memory:
        movw    $no_memory_text, %dx
        movb    $0x09, %ah
        int     $0x21
        movw    $0x4cff, %ax
        int     $0x21

no_memory_text:
        .ascii  "Not enough memory\r\n$"
        .section .note.GNU-stack, "", @progbits
