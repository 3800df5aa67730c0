# DCHOOK.COM: runs \PADMODE.COM under a recording INT DCh, for the DOS tests.
#   DCHOOK H args   hook INT DCh: each call's AX, CL and the 6 bytes at DS:DX are kept by a
#                   handler that does its work before it returns, as a real service does
#   DCHOOK Z args   set the INT DCh vector to 0000:0000, as on a machine without the service
#   DCHOOK I args   point the INT DCh vector at a lone IRET, as some DOS versions without
#                   the service leave it
# PADMODE gets " args" as its command tail and ERR.TXT as its standard error. Afterwards
# CALLS.BIN holds 9 bytes per call (AX low, AX high, CL, record), the vector is put back
# and DCHOOK ends with PADMODE's exit status (250: PADMODE could not be run, 253: no mode).
        .code16
        .include "testprog.inc"
        .section .startup, "ax"
        .globl  _start
_start:
        start_small

        # The mode letter is the first word; the rest of the tail goes to the child.
        movw    $0x81, %si
        movb    0x80, %cl
        xorb    %ch, %ch
        movw    %si, %di
        addw    %cx, %di
1:      cmpw    %di, %si
        jae     no_mode
        lodsb
        cmpb    $' ', %al
        je      1b
        cmpb    $9, %al
        je      1b
        movb    %al, mode
        movw    %di, %cx
        subw    %si, %cx
        movb    %cl, child_tail
        movw    $child_tail + 1, %di
        rep movsb
        movb    $0x0d, (%di)

        # Standard error of the child: ERR.TXT.
        movb    $0x3c, %ah
        xorw    %cx, %cx
        movw    $err_name, %dx
        int     $0x21
        jc      no_file
        movw    %ax, %bx
        movw    $2, %cx
        movb    $0x46, %ah
        int     $0x21
        movb    $0x3e, %ah
        int     $0x21

        # Keep the old vector, then install the hook or the empty vector.
        movw    $0x35dc, %ax
        int     $0x21
        movw    %bx, old_off
        movw    %es, old_seg
        pushw   %cs
        popw    %es
        movw    $handler, %dx
        cmpb    $'I', mode
        jne     1f
        movw    $lone_iret, %dx
1:      cmpb    $'Z', mode
        jne     2f
        xorw    %dx, %dx
        movw    %dx, %ds
2:      movw    $0x25dc, %ax
        int     $0x21
        pushw   %cs
        popw    %ds

        exec_child prog_name, child_rc
3:
        # The vector as it was.
        movw    old_off, %dx
        movw    old_seg, %ax
        movw    %ax, %ds
        movw    $0x25dc, %ax
        int     $0x21
        pushw   %cs
        popw    %ds

        movb    $0x3c, %ah
        xorw    %cx, %cx
        movw    $calls_name, %dx
        int     $0x21
        jc      no_file
        movw    %ax, %bx
        movw    rec_ptr, %cx
        subw    $records, %cx
        jz      4f
        movw    $records, %dx
        movb    $0x40, %ah
        int     $0x21
4:      movb    $0x3e, %ah
        int     $0x21
        end_with child_rc

        bad_exits no_mode

lone_iret:
        iret

# INT DCh: records the call through CS and changes no register.
handler:
        pushw   %ax
        pushw   %cx
        pushw   %si
        pushw   %di
        pushw   %es
        cld
        pushw   %cs
        popw    %es
        movw    %cs:rec_ptr, %di
        cmpw    $records_end, %di
        jae     5f
        stosw
        movb    %cl, %al
        stosb
        movw    %dx, %si
        movw    $6, %cx
        rep movsb
        movw    %di, %cs:rec_ptr
5:      popw    %es
        popw    %di
        popw    %si
        popw    %cx
        popw    %ax
        iret

        .section .data
rec_ptr:    .word records
        exec_data
prog_name:  .asciz "\\PADMODE.COM"
err_name:   .asciz "ERR.TXT"
calls_name: .asciz "CALLS.BIN"

        .section .bss
mode:       .skip 1
child_rc:   .skip 1
old_off:    .skip 2
old_seg:    .skip 2
        exec_bss
records:    .skip 16 * 9
records_end:
        .section .note.GNU-stack, "", @progbits
