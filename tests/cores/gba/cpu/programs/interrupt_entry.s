@ From a write of IME to the handler: the interrupt is taken before the first instruction that
@ starts 3 cycles after the write, and its entry replaces a fetch in the interrupted code's memory,
@ nonsequential after a load. So the same code takes 20 cycles more from EWRAM than from IWRAM,
@ and 28 more from the cartridge after a reset, as on the console: each of its two fetches after
@ stores, the load's and the replaced one costs 6 cycles from EWRAM and 8 from the cartridge.
        .equ    TIMER1, 1 << 4
        .equ    FLAG, 0x03006000                @ and the time that the handler read, after it

        b       start

@ Starts timer 0, lets in the waiting request of timer 1 and waits for the handler; leaves in r0
@ the timer's count at the handler.
time_entry:
        mov     r0, #0
        strh    r0, [r9, #2]
        strh    r0, [r9]
        mov     r1, #1
        mov     r0, #0x80
        ldr     r2, =FLAG
        mov     r5, #0
        strh    r0, [r9, #2]
        strb    r5, [r2]
        strh    r1, [r8, #IME]
1:      ldrb    r3, [r2]
        cmp     r3, #0
        beq     1b
        ldrh    r0, [r2, #2]
        bx      lr
        .pool
time_entry_end:

start:
        handle_interrupts handler, TIMER1
        ldr     r9, =IO + TM0CNT
        .irp    place, 0x03000000, 0x02000000, 0
        mov     r0, #0
        strh    r0, [r8, #IME]
        ldr     r0, =0x00C0FFFF                 @ timer 1: a request at its first tick
        str     r0, [r9, #4]
2:      ldrh    r0, [r8, #IF]
        tst     r0, #TIMER1
        beq     2b
        mov     r0, #0
        strh    r0, [r9, #6]
        .if     \place
        call_at \place, time_entry, time_entry_end
        .else
        bl      time_entry
        .endif
        push    {r0}
        .endr
        pop     {r4, r5, r6}                    @ the cartridge, EWRAM, IWRAM
        sub     r5, r5, r6
        expect  r5, 20
        sub     r4, r4, r6
        expect  r4, 28
        b       end

@ Notes the time, acknowledges the request and leaves IME off.
handler:
        add     r1, r0, #TM0CNT
        ldrh    r3, [r1]
        ldr     r2, =FLAG
        strh    r3, [r2, #2]
        mov     r3, #1
        strb    r3, [r2]
        add     r1, r0, #INTERRUPTS
        mov     r3, #TIMER1
        strh    r3, [r1, #IF]
        mov     r3, #0
        strh    r3, [r1, #IME]
        bx      lr
        .pool
end:
