@ What every cartridge of ours starts with: the header, the copying of the RAM sections, the
@ interrupt dispatcher and the calls into the BIOS that hardware.h declares.
        .syntax unified

        .equ    IO, 0x04000000
        .equ    IE, 0x200                       @ IF is the halfword after it
        .equ    BIOS_IRQ_FLAGS, -8              @ below IO, in a mirror of the top of IWRAM
        .equ    BIOS_IRQ_HANDLER, -4

        .section .header, "ax"
        .arm
        .global _start
_start: b       boot
        .org    0xA0
        .ascii  "KESTAVANE\0\0\0"               @ title
        .ascii  "OURS"                          @ game code
        .ascii  "00"                            @ maker
        .byte   0x96                            @ fixed in every cartridge
        .org    0xBD
        .byte   0x06                            @ -(0x19 + the bytes from 0xA0 to 0xBC)
        .org    0xD0                            @ past the clock's ports

boot:   ldr     r0, =iwram_image
        ldr     r1, =iwram_start
        ldr     r2, =iwram_end
        bl      copy_words
        ldr     r0, =ewram_image
        ldr     r1, =ewram_start
        ldr     r2, =ewram_end
        bl      copy_words

        mov     r0, #IO
        ldr     r1, =dispatch_interrupt
        str     r1, [r0, #BIOS_IRQ_HANDLER]

        ldr     r0, =main
        mov     lr, pc
        bx      r0
1:      swi     0x020000                        @ halt
        b       1b

copy_words:
        cmp     r1, r2
        ldrlo   r3, [r0], #4
        strlo   r3, [r1], #4
        blo     copy_words
        bx      lr
        .pool

@ Acknowledges the requests, notes them for the BIOS's waits and passes them to irq_handler.
        .section .iwram.dispatch, "ax"
        .balign 4
dispatch_interrupt:
        mov     r3, #IO
        add     r2, r3, #IE
        ldr     r0, [r2]
        and     r0, r0, r0, lsr #16
        strh    r0, [r2, #2]
        ldrh    r1, [r3, #BIOS_IRQ_FLAGS]
        orr     r1, r1, r0
        strh    r1, [r3, #BIOS_IRQ_FLAGS]
        ldr     r1, irq_handler
        cmp     r1, #0
        bxeq    lr
        bx      r1

        .global irq_handler
irq_handler:
        .word   0

        .macro  bios_call name, number
        .section .text.\name, "ax"
        .global \name
        .thumb
        .thumb_func
\name:  swi     \number
        bx      lr
        .endm

        bios_call bios_halt, 0x02
        bios_call bios_wait_interrupt, 0x04
        bios_call bios_wait_vblank, 0x05
        bios_call bios_copy, 0x0B
        bios_call bios_fast_copy, 0x0C
        bios_call __aeabi_idiv, 0x06            @ the quotient in r0 and the remainder in r1
        bios_call __aeabi_idivmod, 0x06
