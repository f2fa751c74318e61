@ A running timer shows the cycles from the end of the store that started it to the data cycle of
@ the load that reads it. From the cartridge an instruction takes 6 cycles, a load 2 more (its data
@ and an internal cycle), a store 1 more and a taken branch 12 more (two fetches at its target).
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
        str     r0, [r9]                        @ 7
4:      ldrh    r1, [r9]                        @ 8
        strh    r1, [r2], #2                    @ 7
        subs    r3, r3, #1                      @ 6
        bne     4b                              @ 18
        ldr     r2, =READS
        .set    pass, 0
        .rept   16
        ldrh    r1, [r2, #2 * pass]
        expect  r1, 0x10000 - 1000 + 7 + 39 * pass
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
        str     r0, [r9, #4]                    @ 7
        mov     r4, #0                          @ 6
5:      add     r4, r4, #1                      @ 6
        ldr     r5, [r7]                        @ 8
        cmp     r5, #0                          @ 6
        beq     5b                              @ 18
        expect  r5, (300 - 7 - 6) / 38 + 1      @ the passes that the handler saw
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
