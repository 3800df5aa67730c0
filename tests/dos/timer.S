# TIMER.COM: times a program or a plain read of a file, in the emulated machine's time, for
# the DOS timing case.
#   TIMER X \PROGRAM.COM args   runs the program by EXEC; ends with its exit status
#   TIMER R FILE                reads the file from start to end in 32 KiB pieces
# TIME.BIN afterwards: the time taken, 32 bits, in counts of the 1,193,182 Hz timer. Channel
# 0 of the timer runs in mode 2 meanwhile (the same 18.2 Hz interrupt, a counter that steps
# by 1), so that the count between two interrupts tells the time inside a tick; it is put
# back into mode 3 at the end. 250: the program could not be run, 251: the file could not
# be read, 252: TIME.BIN could not be written, 253: bad arguments.
        .code16
        .include "testprog.inc"
        .section .startup, "ax"
        .globl  _start
_start:
        start_small

        movw    $0x81, %si
        movb    0x80, %cl
        xorb    %ch, %ch
        movw    %si, %di
        addw    %cx, %di
        call    skip_blanks
        cmpw    %di, %si
        jae     bad_args
        lodsb
        andb    $0xdf, %al
        movb    %al, mode
        call    skip_blanks
        movw    $name, %bx
1:      cmpw    %di, %si
        jae     2f
        movb    (%si), %al
        cmpb    $' ', %al
        je      2f
        movb    %al, (%bx)
        incw    %bx
        incw    %si
        jmp     1b
2:      movb    $0, (%bx)
        cmpw    $name, %bx
        je      bad_args
        movw    %di, %cx
        subw    %si, %cx
        movb    %cl, child_tail
        movw    $child_tail + 1, %di
        rep movsb
        movb    $0x0d, (%di)

        cli
        movb    $0x34, %al                  # channel 0, both bytes, mode 2
        outb    %al, $0x43
        xorb    %al, %al
        outb    %al, $0x40
        outb    %al, $0x40
        sti
        call    stamp
        movl    %eax, start_time

        cmpb    $'R', mode
        je      read_file
        exec_child name, status
        jmp     done

read_file:
        movb    $251, status
        movw    $0x3d00, %ax
        movw    $name, %dx
        int     $0x21
        jc      done
        movw    %ax, %bx
3:      movb    $0x3f, %ah
        movw    $0x8000, %cx
        movw    $buffer, %dx
        int     $0x21
        jc      4f
        testw   %ax, %ax
        jnz     3b
        movb    $0, status
4:      movb    $0x3e, %ah
        int     $0x21

done:   call    stamp
        subl    start_time, %eax
        movl    %eax, elapsed
        cli
        movb    $0x36, %al                  # back to mode 3, as the BIOS left it
        outb    %al, $0x43
        xorb    %al, %al
        outb    %al, $0x40
        outb    %al, $0x40
        sti
        write_file time_name, elapsed, $4
        end_with status
        bad_exits bad_args

# EAX: the BIOS tick count (0040:006Ch) times 65536 plus the counts since that tick began,
# read again when a tick came in between.
stamp:
        pushw   %es
        movw    $0x40, %ax
        movw    %ax, %es
1:      movl    %es:0x6c, %edx
        movb    $0x00, %al                  # latch channel 0
        outb    %al, $0x43
        inb     $0x40, %al
        movb    %al, %cl
        inb     $0x40, %al
        movb    %al, %ch
        cmpl    %es:0x6c, %edx
        jne     1b
        negw    %cx                         # counts since the tick: 65536 - count
        shll    $16, %edx
        movw    %cx, %dx
        movl    %edx, %eax
        popw    %es
        ret

skip_blanks:
1:      cmpw    %di, %si
        jae     2f
        cmpb    $' ', (%si)
        jne     2f
        incw    %si
        jmp     1b
2:      ret

        .section .data
        exec_data
time_name:  .asciz "TIME.BIN"

        .section .bss
mode:       .skip 1
status:     .skip 1
start_time: .skip 4
elapsed:    .skip 4
name:       .skip 80
        exec_bss
buffer:     .skip 0x8000
        .section .note.GNU-stack, "", @progbits
