# COUNTRY.COM: runs a program with DOS reporting country code 81, for the DOS tests (DOSBox
# always reports 1 and cannot be told otherwise).
#   COUNTRY \PROGRAM.COM args
# INT 21h function 38h (get country information) returns BX = 81 while the program runs;
# every other call goes to DOS unchanged. The program gets " args" as its command tail and
# this program's standard handles. Afterwards the vector is put back and COUNTRY ends with
# the program's exit status (250: it could not be run, 253: no program named).
        .code16
        .include "testprog.inc"
        .section .startup, "ax"
        .globl  _start
_start:
        start_small

        # The first word names the program; the rest of the tail is its tail.
        movw    $0x81, %si
        movb    0x80, %cl
        xorb    %ch, %ch
        movw    %si, %dx
        addw    %cx, %dx                    # end of the tail
1:      cmpw    %dx, %si
        jae     no_program
        lodsb
        cmpb    $' ', %al
        je      1b
        cmpb    $9, %al
        je      1b
        movw    $prog_name, %di
2:      stosb
        cmpw    %dx, %si
        jae     3f
        lodsb
        cmpb    $' ', %al
        je      4f
        cmpb    $9, %al
        je      4f
        cmpw    $prog_name_end, %di
        jb      2b
        jmp     no_program
4:      decw    %si                         # the blank stays in front of the child's tail
3:      movb    $0, (%di)
        movw    %dx, %cx
        subw    %si, %cx
        movb    %cl, child_tail
        movw    $child_tail + 1, %di
        rep movsb
        movb    $0x0d, (%di)

        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, old_21
        movw    %es, old_21 + 2
        pushw   %cs
        popw    %es
        movw    $handler, %dx
        movw    $0x2521, %ax
        int     $0x21

        exec_child prog_name, child_rc
5:      movw    old_21, %dx
        movw    old_21 + 2, %ax
        movw    %ax, %ds
        movw    $0x2521, %ax
        int     $0x21
        pushw   %cs
        popw    %ds
        end_with child_rc

no_program:
        movw    $0x4cfd, %ax
        int     $0x21

# INT 21h: 3800h (get, DX not FFFFh) goes to DOS, then BX says 81; anything else is DOS's.
handler:
        cmpw    $0x3800, %ax
        jne     chain
        cmpw    $0xffff, %dx
        je      chain
        pushf
        lcall   *%cs:old_21
        jc      6f
        movw    $81, %bx
6:      lret    $2                          # the flags as DOS left them
chain:
        ljmp    *%cs:old_21

        .section .data
        exec_data

        .section .bss
old_21:     .skip 4
child_rc:   .skip 1
prog_name:  .skip 64
prog_name_end:
            .skip 1
        exec_bss
        .section .note.GNU-stack, "", @progbits
