@ A small BIOS for our own cartridges. It starts the cartridge, passes interrupts on, and offers the
@ calls for waiting and copying; every other call returns at once. Games need the console's own.
        .syntax unified

        .equ    CARTRIDGE, 0x08000000
        .equ    IO, 0x04000000
        .equ    IME, 0x208
        .equ    HALTCNT, 0x301
        .equ    IRQ_FLAGS, -8                   @ below IO, in a mirror of the top of IWRAM
        .equ    IRQ_HANDLER, -4

        .equ    SYSTEM_MODE, 0x1F
        .equ    SUPERVISOR_MODE, 0x13
        .equ    IRQ_DISABLE, 0x80

        .equ    COPY_FILL, 1 << 24
        .equ    COPY_WORDS, 1 << 26
        .equ    COPY_COUNT_BITS, 21

        .arm
        .global _start
_start: mov     pc, #CARTRIDGE
        b       .                               @ undefined instruction
        b       software_interrupt
        b       .                               @ prefetch abort
        b       .                               @ data abort
        b       .
        b       interrupt
        b       .                               @ fast interrupt

interrupt:
        push    {r0-r3, r12, lr}
        mov     r0, #IO
        mov     lr, pc
        ldr     pc, [r0, #IRQ_HANDLER]
        pop     {r0-r3, r12, lr}
        subs    pc, lr, #4

@ A call runs in system mode, with interrupts as the caller had them. It may change r0-r3 and r12.
software_interrupt:
        push    {r11, r12, lr}
        mrs     r11, spsr
        push    {r11}
        ldrb    r12, [lr, #-2]                  @ the call's number, in both instruction sets
        and     r11, r11, #IRQ_DISABLE
        orr     r11, r11, #SYSTEM_MODE
        msr     cpsr_c, r11
        push    {lr}

        cmp     r12, #(calls_end - calls) / 4
        adr     r11, calls
        ldrlo   r12, [r11, r12, lsl #2]
        movlo   lr, pc
        bxlo    r12

        pop     {lr}
        msr     cpsr_c, #SUPERVISOR_MODE | IRQ_DISABLE
        pop     {r11}
        msr     spsr_cxsf, r11
        pop     {r11, r12, lr}
        movs    pc, lr

calls:  .word   nothing, nothing, halt, nothing, wait_interrupt, wait_vblank
        .word   nothing, nothing, nothing, nothing, nothing, copy, fast_copy
calls_end:

halt:   mov     r12, #IO
        strb    r12, [r12, #HALTCNT]
nothing:
        bx      lr

wait_vblank:
        adr     r0, vblank_arguments
        ldm     r0, {r0, r1}

@ Sleeps until the handler has noted one of the requests r1. With r0 set, earlier ones do not count.
wait_interrupt:
        mov     r12, #IO
        mov     r3, #1
1:      strb    r12, [r12, #IME]                @ 0: the handler must not run between load and store
        ldrh    r2, [r12, #IRQ_FLAGS]
        tst     r2, r1
        bic     r2, r2, r1
        strh    r2, [r12, #IRQ_FLAGS]
        strb    r3, [r12, #IME]
        beq     2f
        cmp     r0, #0
        bxeq    lr
2:      mov     r0, #0
        strb    r12, [r12, #HALTCNT]
        b       1b

vblank_arguments:
        .word   1, 1

@ Copies or fills from r0 to r1 in blocks of eight words; r2 has the count of words and COPY_FILL.
fast_copy:
        push    {r4-r10}
        mov     r12, r2, lsl #32 - COPY_COUNT_BITS
        add     r12, r1, r12, lsr #32 - COPY_COUNT_BITS - 2
        tst     r2, #COPY_FILL
        bne     2f
1:      cmp     r1, r12
        ldmlo   r0!, {r3-r10}
        stmlo   r1!, {r3-r10}
        blo     1b
        b       4f
2:      ldr     r3, [r0]
        .irp    register, r4, r5, r6, r7, r8, r9, r10
        mov     \register, r3
        .endr
3:      cmp     r1, r12
        stmlo   r1!, {r3-r10}
        blo     3b
4:      pop     {r4-r10}
        bx      lr

@ Copies or fills from r0 to r1; r2 has the count of units, COPY_FILL and COPY_WORDS.
        .thumb
        .thumb_func
copy:   push    {r4-r6}
        movs    r4, #2                          @ the unit's size
        ldr     r3, =COPY_WORDS
        tst     r2, r3
        beq     1f
        movs    r4, #4
1:      movs    r5, r4                          @ the source's step
        ldr     r3, =COPY_FILL
        tst     r2, r3
        beq     2f
        movs    r5, #0
2:      lsls    r2, r2, #32 - COPY_COUNT_BITS
        lsrs    r2, r2, #32 - COPY_COUNT_BITS
        beq     6f
3:      cmp     r4, #2
        beq     4f
        ldr     r6, [r0]
        str     r6, [r1]
        b       5f
4:      ldrh    r6, [r0]
        strh    r6, [r1]
5:      adds    r0, r0, r5
        adds    r1, r1, r4
        subs    r2, #1
        bne     3b
6:      pop     {r4-r6}
        bx      lr
        .pool

        .org    0x4000          @ the size of every BIOS image
