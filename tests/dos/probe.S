# PROBE.COM: runs a program by EXEC under an INT 21h hook that plays the parts of MS-DOS
# that DOSBox leaves out: a critical error (INT 24h), a Ctrl-C (INT 23h), a DOS that refuses
# sharing modes, too little memory. For the DOS tests.
#
#   PROBE a ff n cc b \PROGRAM.COM args
#
# a is the action, at the n-th call of INT 21h function ff (both hexadecimal):
#   N  nothing: only the BREAK state and the console's mode there are noted
#   E  a critical error: the INT 24h vector found then is called as DOS calls it, with the
#      error code cc (0 write-protected, 2 drive not ready). Fail makes the call return
#      error 83 and the next call of 59h (extended error) return 19 + cc, with CL, DX, SI,
#      DI, BP, DS and ES changed as DOS changes them; Abort ends the program with 0, as DOS
#      does; Retry and Ignore let the call through
#   C  a Ctrl-C: the INT 23h vector is called as DOS calls it. An IRET, or a far return with
#      the carry clear, lets the call through (DOS repeats it); a far return with the carry
#      set ends the program with 0
#   S  every open (3Dh) with sharing bits fails with error cc; ff and n are not used
#   M  the program gets only ff KiB of memory; n and cc are not used
#   Z  every read (3Fh) of handle 0 gives no bytes, as MS-DOS's NUL device does (DOSBox's
#      gives a 00 byte each time); ff, n and cc are not used
#   G  the file that the call (3Dh) opens grows by one byte, "x", before DOS opens it
# b is the BREAK state (0 or 1) set for the program. The probe's own INT 23h and INT 24h
# handlers, which a program inherits, answer as DOS's own would: Abort. DOSBox keeps no
# binary mode for the console (IOCTL 4401h is taken and forgotten): the probe keeps it, one
# for the console as DOS keeps it in the console's file entry, and shows it in what 4400h
# returns for a console handle.
#
# PROBE.BIN afterwards (FFh: did not happen):
#   0  times the chosen call was reached       6  BREAK state after the program
#   1  INT 24h answer (AL)                     7  INT 23h vector the probe's own again
#   2  INT 24h handler was the program's       8  INT 24h vector the probe's own again
#   3  INT 23h: 0 IRET, 1 far return, 2 abort  9  handle 0's device information before
#      (a far return with the carry set)
#   4  INT 23h handler was the program's      10  the same after the program
#   5  BREAK state at the chosen call         11  calls of 59h answered
#  12  count of opens, then up to 8 open modes (AL of 3Dh)
#  21  handle 0's device information at the chosen call
#  22  count of file calls (42h seek, 40h write, 68h commit on handles above 4), then up
#      to 20 of them, 6 bytes each: AH, AL, CX, DX
# PROBE ends with the program's exit status (250: it could not be run, 252: PROBE.BIN could
# not be written, 253: bad arguments).
        .code16
        .include "testprog.inc"
        .section .startup, "ax"
        .globl  _start
_start:
        cld
        movw    $__stack_top, %sp
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        movw    $__paragraphs, %bx
        movb    $0x4a, %ah
        int     $0x21

        movw    $0x81, %si
        movb    0x80, %cl
        xorb    %ch, %ch
        movw    %si, %di
        addw    %cx, %di                    # DI: the end of the tail
        call    skip_blanks
        lodsb
        movb    %al, action
        call    hex
        movb    %al, function
        call    hex
        movb    %al, nth
        call    hex
        movb    %al, code
        call    hex
        movb    %al, break_state
        call    skip_blanks
        movw    $prog_name, %bx
1:      cmpw    %di, %si                    # the program's name, up to a blank
        jae     2f
        movb    (%si), %al
        cmpb    $' ', %al
        je      2f
        cmpb    $9, %al
        je      2f
        movb    %al, (%bx)
        incw    %bx
        incw    %si
        jmp     1b
2:      cmpw    $prog_name, %bx
        je      bad_args
        movw    %di, %cx                    # the rest is the program's tail
        subw    %si, %cx
        movb    %cl, child_tail
        movw    $child_tail + 1, %di
        rep movsb
        movb    $0x0d, (%di)

        movw    $0x4400, %ax                # handle 0 before
        xorw    %bx, %bx
        int     $0x21
        call    console_mode
        movb    %dl, result + 9
        movw    $0x2523, %ax
        movw    $own_break, %dx
        int     $0x21
        movw    $0x2524, %ax
        movw    $own_critical, %dx
        int     $0x21
        movw    $0x3300, %ax
        int     $0x21
        movb    %dl, saved_break
        movw    $0x3301, %ax
        movb    break_state, %dl
        int     $0x21

        cmpb    $'M', action                # leave only ff KiB free
        jne     3f
        movb    $0x48, %ah
        movw    $0xffff, %bx
        int     $0x21                       # fails: BX = the largest block
        movb    function, %al
        xorb    %ah, %ah
        movb    $6, %cl
        shlw    %cl, %ax                    # KiB to paragraphs
        subw    %ax, %bx
        jbe     3f
        movb    $0x48, %ah
        int     $0x21

3:      movw    $0x3521, %ax
        int     $0x21
        movw    %bx, old21
        movw    %es, old21 + 2
        pushw   %cs
        popw    %es
        movw    $0x2521, %ax
        movw    $hook, %dx
        int     $0x21

        exec_child prog_name, status
4:      movw    $0x2521, %ax
        lds     old21, %dx
        int     $0x21
        pushw   %cs
        popw    %ds

        movw    $0x3300, %ax                # what the program left
        int     $0x21
        movb    %dl, result + 6
        movw    $0x3523, %ax
        movw    $own_break, %dx
        call    vector_is
        movb    %al, result + 7
        movw    $0x3524, %ax
        movw    $own_critical, %dx
        call    vector_is
        movb    %al, result + 8
        movw    $0x4400, %ax
        xorw    %bx, %bx
        int     $0x21
        call    console_mode
        movb    %dl, result + 10
        movw    $0x3301, %ax
        movb    saved_break, %dl
        int     $0x21

        write_file result_name, result, "$result_end - result"
        end_with status
        bad_exits bad_args

# AL = 1 when the vector AX = 35xxh asks for is CS:DX.
vector_is:
        pushw   %dx
        int     $0x21
        popw    %dx
        movw    %es, %cx
        pushw   %cs
        popw    %es
        xorb    %al, %al
        cmpw    %dx, %bx
        jne     1f
        movw    %cs, %dx
        cmpw    %dx, %cx
        jne     1f
        incb    %al
1:      ret

skip_blanks:
1:      cmpw    %di, %si
        jae     2f
        cmpb    $' ', (%si)
        je      3f
        cmpb    $9, (%si)
        jne     2f
3:      incw    %si
        jmp     1b
2:      ret

# AL: the hexadecimal number at SI, after blanks.
hex:
        call    skip_blanks
        xorb    %dl, %dl
1:      cmpw    %di, %si
        jae     3f
        movb    (%si), %al
        subb    $'0', %al
        cmpb    $9, %al
        jbe     2f
        andb    $0xdf, %al
        subb    $'A' - '0' - 10, %al
        cmpb    $10, %al
        jb      3f
        cmpb    $15, %al
        ja      3f
2:      shlb    $4, %dl
        orb     %al, %dl
        incw    %si
        jmp     1b
3:      movb    %dl, %al
        ret

# DL, a device information word's low byte: for the console, with the binary mode bit as
# the probe keeps it.
console_mode:
        testb   $0x80, %dl
        jz      1f
        testb   $0x03, %dl
        jz      1f
        andb    $0xdf, %dl
        orb     %cs:console_binary, %dl
1:      ret

# IOCTL of the program: 4400h shows the console's binary mode; 4401h on a console handle
# sets it (and goes on to DOS).
ioctl:
        cmpb    $1, %al
        ja      to_dos
        pushw   %ax
        pushw   %dx
        movw    $0x4400, %ax
        pushf
        lcall   *%cs:old21
        movb    %dl, %al
        popw    %dx
        jc      1f
        testb   $0x80, %al
        jz      1f
        testb   $0x03, %al
        jz      1f
        popw    %ax
        pushw   %ax
        testb   %al, %al
        jz      2f
        movb    %dl, %al
        andb    $0x20, %al
        movb    %al, %cs:console_binary
1:      popw    %ax
        jmp     to_dos
2:      popw    %ax                         # 4400h on a console handle
        pushf
        lcall   *%cs:old21
        call    console_mode
        lret    $2

# The probe's own handlers, as DOS's: Abort.
own_critical:
        movb    $2, %al
        iret
own_break:
        stc
        lret

# INT 21h of the program. Everything it keeps lives in CS.
hook:
        sti
        cmpb    $'Z', %cs:action
        jne     1f
        cmpb    $0x3f, %ah
        jne     1f
        testw   %bx, %bx
        jnz     1f
        xorw    %ax, %ax                    # no bytes, no error
        clc
        lret    $2
1:      cmpw    $4, %bx
        jbe     1f
        cmpb    $0x40, %ah
        je      2f
        cmpb    $0x42, %ah
        je      2f
        cmpb    $0x68, %ah
        jne     1f
2:      call    note_file_call
1:      cmpb    $0x3d, %ah
        jne     1f
        call    note_open
        cmpb    $'S', %cs:action
        jne     1f
        testb   $0x70, %al
        jz      1f
        movb    %cs:code, %al
        xorb    %ah, %ah
        stc
        lret    $2
1:      cmpb    $0x59, %ah
        jne     2f
        cmpb    $0, %cs:pending
        jne     extended_error
2:      cmpb    $'S', %cs:action            # S, M and Z have no chosen call
        je      pass
        cmpb    $'M', %cs:action
        je      pass
        cmpb    $'Z', %cs:action
        je      pass
        cmpb    %cs:function, %ah
        jne     pass
        incb    %cs:result
        movb    %cs:result, %ah
        cmpb    %cs:nth, %ah
        movb    %cs:function, %ah
        jne     pass
        call    note_break
        cmpb    $'E', %cs:action
        je      critical_error
        cmpb    $'C', %cs:action
        je      ctrl_c
        cmpb    $'G', %cs:action
        je      grow
pass:
        cmpb    $0x44, %ah
        je      ioctl
to_dos:
        ljmp    *%cs:old21

# DS:DX: the name that the program opens. One byte is appended to that file (open for
# writing, to its end, write, close), then the program's call goes on.
grow:
        pusha
        movw    $0x3d01, %ax
        pushf
        lcall   *%cs:old21
        jc      1f
        movw    %ax, %bx
        movw    $0x4202, %ax
        xorw    %cx, %cx
        xorw    %dx, %dx
        pushf
        lcall   *%cs:old21
        pushw   %ds
        pushw   %cs
        popw    %ds
        movb    $0x40, %ah
        movw    $1, %cx
        movw    $grown_byte, %dx
        pushf
        lcall   *%cs:old21
        popw    %ds
        movb    $0x3e, %ah
        pushf
        lcall   *%cs:old21
1:      popa
        jmp     pass
grown_byte:
        .byte   'x'

note_open:
        pushw   %bx
        movb    %cs:result + 12, %bl
        cmpb    $8, %bl
        jae     1f
        xorb    %bh, %bh
        movb    %al, %cs:result + 13(%bx)
        incb    %cs:result + 12
1:      popw    %bx
        ret

note_file_call:
        pushw   %bx
        movb    %cs:result + 22, %bl
        cmpb    $20, %bl
        jae     1f
        incb    %cs:result + 22
        xorb    %bh, %bh
        imulw   $6, %bx
        movb    %ah, %cs:result + 23(%bx)
        movb    %al, %cs:result + 24(%bx)
        movw    %cx, %cs:result + 25(%bx)
        movw    %dx, %cs:result + 27(%bx)
1:      popw    %bx
        ret

note_break:
        pushw   %ax
        pushw   %bx
        pushw   %dx
        movw    $0x3300, %ax
        pushf
        lcall   *%cs:old21
        movb    %dl, %cs:result + 5
        movw    $0x4400, %ax
        xorw    %bx, %bx
        pushf
        lcall   *%cs:old21
        call    console_mode
        movb    %dl, %cs:result + 21
        popw    %dx
        popw    %bx
        popw    %ax
        ret

# 59h after a failed call: the error DOS would give, and the registers it changes.
extended_error:
        movb    %cs:pending, %al
        xorb    %ah, %ah
        movb    $0, %cs:pending
        incb    %cs:result + 11
        movw    $0x0d04, %bx                # class: media, action: retry after the user
        movw    $0x0201, %cx                # locus: block device
        movw    $0x5555, %dx
        movw    %dx, %si
        movw    %dx, %di
        movw    %dx, %bp
        pushw   %cs
        popw    %ds
        pushw   %cs
        popw    %es
        clc
        lret    $2

critical_error:
        pusha
        pushw   %ds
        pushw   %es
        xorw    %bx, %bx
        movw    %bx, %es
        movw    %cs, %cx
        cmpw    %cx, %es:0x92
        setne   %cs:result + 2
        movb    $0x38, %ah                  # disk, data area; Fail, Retry and Ignore allowed
        cmpb    $0x40, %cs:function
        jne     1f
        incb    %ah                         # a write
1:      movb    $2, %al                     # drive C:
        movb    %cs:code, %bl
        movw    %bx, %di
        xorw    %bp, %bp
        xorw    %si, %si
        pushf
        lcall   *%es:0x90
        movb    %al, %cs:result + 1
        popw    %es
        popw    %ds
        popa
        cmpb    $3, %cs:result + 1
        je      2f
        cmpb    $2, %cs:result + 1
        jne     pass
abort:
        movw    $0x4c00, %ax
        jmp     pass
2:      movb    %cs:code, %al
        addb    $19, %al
        movb    %al, %cs:pending
        movw    $83, %ax
        stc
        lret    $2

ctrl_c:
        pusha
        pushw   %ds
        pushw   %es
        xorw    %bx, %bx
        movw    %bx, %es
        movw    %cs, %cx
        cmpw    %cx, %es:0x8e
        setne   %cs:result + 4
        movw    %sp, %cs:sp_before
        pushf
        lcall   *%es:0x8c
        setc    %al                         # the carry as the handler left it
        cmpw    %sp, %cs:sp_before
        je      1f                          # IRET
        popw    %bx                         # a far return left the flags behind
        incb    %al                         # 1: carry clear, 2: carry set
        jmp     2f
1:      xorb    %al, %al
2:      movb    %al, %cs:result + 3
        popw    %es
        popw    %ds
        popa
        cmpb    $2, %cs:result + 3
        je      abort
        jmp     pass

        .section .data
        exec_data
result_name:
            .asciz "PROBE.BIN"
result:     .byte 0, 0xff, 0, 0xff, 0, 0xff, 0, 0, 0, 0, 0, 0, 0
            .skip 8
            .byte 0
            .byte 0
            .skip 20 * 6
result_end:

        .section .bss
action:     .skip 1
function:   .skip 1
nth:        .skip 1
code:       .skip 1
break_state: .skip 1
saved_break: .skip 1
pending:    .skip 1
status:     .skip 1
console_binary: .skip 1
old21:      .skip 4
sp_before:  .skip 2
prog_name:  .skip 80
        exec_bss
        .section .note.GNU-stack, "", @progbits
