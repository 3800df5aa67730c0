/* .COM layout: one segment, code from 0100h, then data, bss and the stack. */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

psp_tail = 0x80;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.startup))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : { *(.data .data.*) }
    /* Static constructors would need the start-up code to run them: there are none. */
    .init_array : { *(.init_array .init_array.* .ctors .ctors.*) }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    . = ALIGN(16);
    . += 4096;
    __stack_top = .;
    __paragraphs = (__stack_top + 15) >> 4;
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(SIZEOF(.init_array) == 0, "static constructors are not supported")
ASSERT(__stack_top < 0xFFF0, "the program and its stack outgrow the 64 KiB segment")
