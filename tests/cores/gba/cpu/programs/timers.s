@ A running timer shows the cycles from 2 after the end of the store that started it to the data
@ cycle of the load that reads it. From the cartridge, with the wait states of a reset, an ARM fetch takes 6
@ cycles, or 8 when it is nonsequential, as it is for a store and, with the prefetch buffer off, for
@ an instruction with an internal cycle. A load adds its data's access and an internal cycle, a store
@ its data's access (1 cycle in the I/O registers, 3 for a halfword and 6 for a word in EWRAM) and a
@ taken branch the two fetches at its target, 8 + 6.
        .equ    IO, 0x04000000
        .equ    TIMERS, 0x100
        .equ    INTERRUPTS, 0x200
        .equ    TIMER1, 1 << 4
        .equ    READS, 0x02000000
        .equ    NOTE, 0x02000100

        mov     r10, #IO
        add     r9, r10, #TIMERS
        add     r8, r10, #INTERRUPTS

@ Read in a loop, a timer at full speed rises by the loop's cycles each time
        ldr     r0, =0x0080 << 16 | (0x10000 - 1000)
        ldr     r2, =READS
        mov     r3, #16
        line_start r10, r1
        str     r0, [r9]                        @ 9
4:      ldrh    r1, [r9]                        @ 10, the data in its 9th
        strh    r1, [r2], #2                    @ 11
        subs    r3, r3, #1                      @ 6
        bne     4b                              @ 20
        ldr     r2, =READS
        .set    pass, 0
        .rept   16
        ldrh    r1, [r2, #2 * pass]
        expect  r1, 0x10000 - 1000 + 9 - 2 + 47 * pass
        .set    pass, pass + 1
        .endr

@ An overflow interrupt comes at the first branch past its cycle, within the slice
        ldr     r0, =handler
        str     r0, [r10, #-4]
        mov     r0, #TIMER1
        strh    r0, [r8]                        @ IE
        mov     r0, #1
        strh    r0, [r8, #8]                    @ IME
        ldr     r7, =NOTE
        mov     r5, #0
        str     r5, [r7]
        ldr     r0, =0x00C0 << 16 | (0x10000 - 300)
        line_start r10, r1
        str     r0, [r9, #4]
        mov     r4, #0                          @ 6
5:      add     r4, r4, #1                      @ 6
        ldr     r5, [r7]                        @ 15
        cmp     r5, #0                          @ 6
        beq     5b                              @ 20
        expect  r5, (300 - 6 + 46) / 47         @ the passes begun when it overflows
        b       end

handler:
        ldr     r1, =NOTE
        str     r4, [r1]
        add     r1, r0, #TIMERS
        mov     r2, #0
        strh    r2, [r1, #6]                    @ TM1CNT_H: stopped
        add     r1, r0, #INTERRUPTS
        mov     r2, #TIMER1
        strh    r2, [r1, #2]                    @ IF
        bx      lr
end:
