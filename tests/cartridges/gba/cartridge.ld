/* Where a cartridge's code and data live. start.s copies the RAM sections out of the ROM. */
ENTRY(_start)

MEMORY {
    rom   : ORIGIN = 0x08000000, LENGTH = 32M
    ewram : ORIGIN = 0x02000000, LENGTH = 256K
    iwram : ORIGIN = 0x03000000, LENGTH = 28K /* the rest is for the stacks and the BIOS */
}

SECTIONS {
    .text : { KEEP(*(.header)) *(.text* .glue_7* .v4_bx) } > rom
    .rodata : { *(.rodata*) . = ALIGN(4); } > rom

    .iwram : ALIGN(4) { *(.iwram*) } > iwram AT > rom
    .data : { *(.data*) . = ALIGN(4); iwram_end = .; } > iwram AT > rom
    iwram_start = ADDR(.iwram);
    iwram_image = LOADADDR(.iwram);

    .ewram : ALIGN(4) { *(.ewram*) } > ewram AT > rom
    ewram_start = ADDR(.ewram);
    ewram_end = ewram_start + SIZEOF(.ewram);
    ewram_image = LOADADDR(.ewram);

    /* Not cleared by start.s: the machine starts with all RAM at 0. */
    .large (NOLOAD) : { *(.bss.large*) } > ewram
    .bss (NOLOAD) : { *(.bss* COMMON) } > iwram

    /DISCARD/ : { *(.ARM.exidx* .comment) }
}
