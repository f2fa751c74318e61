@ The program and its interrupt handler both call the BIOS, as most games do. An interrupt that came
@ before the BIOS had saved the first call's return address would lose it to the second.
        .equ    IO, 0x04000000
        .equ    TIMER3, 0x10C
        .equ    CALLS, 2000

        mov     r10, #IO
        ldr     r0, =handler
        str     r0, [r10, #-4]
        mov     r0, #0x40
        str     r0, [r10, #0x200]
        mov     r0, #1
        str     r0, [r10, #0x208]
        ldr     r0, =0x00C0FE00                 @ an interrupt every 512 cycles
        str     r0, [r10, #TIMER3]

        mov     r4, #0                          @ calls that came back
        mov     r5, #0                          @ interrupts
1:      swi     0x030000
        add     r4, r4, #1
        ands    r0, r4, #7                      @ so that slices end at every point of a call
2:      subs    r0, r0, #1
        bpl     2b
        cmp     r4, #CALLS
        blo     1b
        str     r10, [r10, #TIMER3]

        mrs     r0, cpsr
        and     r0, r0, #0xFF
        expect  r0, 0x1F
        expect  sp, 0x03007F00
        cmp     r5, #200
        movhs   r5, #200
        expect  r5, 200
        b       end

handler:
        add     r1, r0, #0x200
        ldrh    r2, [r1, #2]
        strh    r2, [r1, #2]
        add     r5, r5, #1
        swi     0x030000
        bx      lr
end:
