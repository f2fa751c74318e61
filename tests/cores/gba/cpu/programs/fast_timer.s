@ A timer that overflows every 4 cycles, with its request flagged and not taken, ends no slice at
@ each overflow; yet its counter shows each cycle, and once the request is acknowledged it comes
@ again. The code runs in IWRAM, from the start of a line, where nothing else ends a slice. A timer
@ begins to count 2 cycles after the write that starts it.

        mov     r10, #IO
        add     r8, r10, #INTERRUPTS
        mov     r0, #TIMER0
        strh    r0, [r8, #IE]                   @ and IME stays 0
        call_in_iwram fast, fast_end

@ Read 302 and 307 cycles after the start: 0xFFFC and the cycles since the last overflow
        expect  r1, 0xFFFC + (302 - 2) % 4
        expect  r2, 0xFFFC + (307 - 2) % 4
        and     r4, r4, #TIMER0
        expect  r4, TIMER0
        and     r5, r5, #TIMER0
        expect  r5, TIMER0
        b       end

        .balign 4
fast:
        mov     r9, #IO
        line_start r9, r0
        add     r9, r9, #TM0CNT
        ldr     r0, =0x00C0FFFC                 @ with its interrupt, every 4 cycles
        str     r0, [r9]
        .rept   300
        mov     r0, r0
        .endr
        ldrh    r1, [r9]
        mov     r0, r0
        mov     r0, r0
        ldrh    r2, [r9]
        ldrh    r4, [r8, #IF]
        strh    r4, [r8, #IF]                   @ acknowledged
        .rept   30
        mov     r0, r0
        .endr
        ldrh    r5, [r8, #IF]
        mov     r0, #0
        strh    r0, [r9, #2]
        bx      lr
        .pool
fast_end:

end:
