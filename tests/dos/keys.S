# KEYS.COM hhhh...: empties the BIOS keyboard buffer, then stores each hexadecimal word
# (scan code * 256 + character) as a key press (INT 16h, AH = 05h), so that the next
# program finds them waiting on the console. Ends with 1 when the buffer is full.
        .code16
        .section .startup, "ax"
        .globl  _start
_start:
        cld
1:      movb    $0x01, %ah                  # a key waiting? take it
        int     $0x16
        jz      2f
        xorb    %ah, %ah
        int     $0x16
        jmp     1b
2:      movw    $0x81, %si
        movb    0x80, %cl
        xorb    %ch, %ch
        movw    %si, %di
        addw    %cx, %di                    # DI: end of the tail
next:   xorw    %dx, %dx                    # the word being read
        xorw    %bx, %bx                    # its digits so far
3:      cmpw    %di, %si
        jae     word_end
        lodsb
        cmpb    $' ', %al
        je      word_end
        subb    $'0', %al
        cmpb    $9, %al
        jbe     4f
        andb    $0xdf, %al                  # a letter, either case
        subb    $'A' - '0' - 10, %al
4:      shlw    $4, %dx
        orb     %al, %dl
        incw    %bx
        jmp     3b
word_end:
        testw   %bx, %bx
        jz      5f
        movw    %dx, %cx
        movb    $0x05, %ah
        int     $0x16
        testb   %al, %al
        jnz     full
5:      cmpw    %di, %si
        jb      next
        movw    $0x4c00, %ax
        int     $0x21
full:   movw    $0x4c01, %ax
        int     $0x21
        .section .note.GNU-stack, "", @progbits
