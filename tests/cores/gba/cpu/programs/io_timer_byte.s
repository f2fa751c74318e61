@ A byte written to the low half of TM0CNT_H starts timer 0, as the halfword would.
        ldr     r1, =0x04000100
        mov     r0, #0
        str     r0, [r1]
        mov     r0, #0x80
        strb    r0, [r1, #2]
        ldrh    r2, [r1, #2]
        expect  r2, 0x0080
        mov     r3, #100
1:      subs    r3, r3, #1
        bne     1b
        ldrh    r2, [r1]
        cmp     r2, #1000                       @ the loop took more cycles than that
        movhi   r2, #1
        expect  r2, 1
        mov     r0, #0
        strh    r0, [r1, #2]
