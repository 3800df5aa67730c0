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
        # For the run, Ctrl-C is an ordinary key: BREAK off (the caller's setting kept for
        # the end) and a break that DOS still sees ignored. DOS puts the INT 23h and INT 24h
        # vectors back from the PSP when the program ends.
        movw    $0x3300, %ax
        int     $0x21
        movb    %dl, break_state
        movw    $0x3301, %ax
        xorb    %dl, %dl
        int     $0x21
        movw    $0x2523, %ax
        movw    $ignore_break, %dx
        int     $0x21
        # A critical error fails the call that met it, so that the program reports it: DOS
        # understands that answer from 3.10 on.
        movb    $0x30, %ah
        int     $0x21
        xchgb   %al, %ah
        cmpw    $0x030a, %ax
        jb      1f
        movw    $0x2524, %ax
        movw    $fail_call, %dx
        int     $0x21
1:      calll   dos_main
        xchgw   %ax, %bx
        movw    $0x3301, %ax
        movb    break_state, %dl
        int     $0x21
        xchgw   %ax, %bx
        movb    $0x4c, %ah
        int     $0x21
ignore_break:
        iret
fail_call:
        movb    $3, %al
        iret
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

# INT 21h for the compiled code (calll dos_int21): registers and flags as DOS leaves them,
# except that a call failed through the critical error handler (CF set, AX = 83) returns
# the cause instead: the extended error (59h), such as 19 for a write-protected disk or 21
# for a drive that is not ready. 59h changes every register but CS, SS and SP.
        .section .text.dos_int21, "ax"
        .globl  dos_int21
dos_int21:
        int     $0x21
        jnc     1f
        cmpw    $83, %ax
        jne     2f
        pushw   %ds
        pushw   %es
        pushal
        movw    $0x5900, %ax
        xorw    %bx, %bx
        int     $0x21
        movw    %sp, %bp
        movw    %ax, 28(%bp)                # the saved AX
        popal
        popw    %es
        popw    %ds
2:      stc
1:      retl

        .section .startup, "ax"
no_386_text:
        .ascii  "This program needs a 386 or later\r\n$"
no_memory_text:
        .ascii  "Not enough memory\r\n$"

        .section .bss
break_state:
        .skip   1
        .section .note.GNU-stack, "", @progbits
