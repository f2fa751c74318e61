@ Past the end of the cartridge the slot's open bus answers: a halfword at A reads (A / 2) & 0xFFFF,
@ and a word that halfword and the next. The same from ARM code in IWRAM, from Thumb code in the
@ cartridge and from DMA.
        .equ    PAST_THE_END, 0x08123458
        .equ    CODE, 0x03001000

        ldr     r1, =CODE
        ldr     r0, =0xE5902000                 @ ldr r2, [r0]
        str     r0, [r1]
        ldr     r0, =0xE1D030B2                 @ ldrh r3, [r0, #2]
        str     r0, [r1, #4]
        ldr     r0, =0xE12FFF1E                 @ bx lr
        str     r0, [r1, #8]
        ldr     r0, =PAST_THE_END
        mov     lr, pc
        bx      r1
        expect  r2, 0x1A2D1A2C
        expect  r3, 0x1A2D

        adr     r0, thumb + 1
        bx      r0
        .thumb
thumb:  ldr     r0, =PAST_THE_END
        ldr     r2, [r0]
        expect  r2, 0x1A2D1A2C
        ldrh    r2, [r0, #6]
        expect  r2, 0x1A2F
        ldrb    r2, [r0, #7]
        expect  r2, 0x1A
        adr     r0, arm
        bx      r0
        .pool
        .arm
        .balign 4
arm:    ldr     r1, =0x040000D4                 @ DMA3SAD
        ldr     r0, =PAST_THE_END
        str     r0, [r1]
        ldr     r0, =0x02001000
        str     r0, [r1, #4]
        ldr     r0, =0x8400 << 16 | 2           @ two words, at once
        str     r0, [r1, #8]
        ldr     r1, =0x02001000
        ldr     r2, [r1]
        expect  r2, 0x1A2D1A2C
        ldr     r2, [r1, #4]
        expect  r2, 0x1A2F1A2E
