@ The serial port with nothing plugged in. In normal mode on the internal clock a transfer ends
@ after its bits' time, clears its start bit, raises the serial interrupt when asked to, and reads
@ all ones. On an outside clock it never ends. Timer 0 measures, at a cycle a tick.
        .equ    IO, 0x04000000
        .equ    TM0CNT, 0x100
        .equ    SIODATA32, 0x120
        .equ    SIOCNT, 0x128
        .equ    SIODATA8, 0x12A
        .equ    RCNT, 0x134
        .equ    IF, 0x202
        .equ    SERIAL, 1 << 7
        .equ    START, 1 << 7

        mov     r10, #IO
        add     r9, r10, #0x100
        add     r8, r10, #0x200
        mov     r0, #0
        strh    r0, [r9, #RCNT - 0x100]

        ldr     r0, =0x4081                     @ 8 bits at 256 KHz, with the IRQ
        mov     r1, #0
        bl      transfer
        cmp     r2, #512
        cmphs   r3, r2
        movhs   r2, #1
        expect  r2, 1
        ldrh    r2, [r9, #SIODATA8 - 0x100]
        expect  r2, 0xFF
        ldrh    r2, [r8, #IF - 0x200]
        and     r2, r2, #SERIAL
        expect  r2, SERIAL

        ldr     r0, =0x1083                     @ 32 bits at 2 MHz, without it
        mov     r1, #0
        str     r1, [r9, #SIODATA32 - 0x100]
        bl      transfer
        cmp     r2, #256
        cmphs   r3, r2
        movhs   r2, #1
        expect  r2, 1
        ldr     r2, [r9, #SIODATA32 - 0x100]
        expect  r2, 0xFFFFFFFF
        ldrh    r2, [r8, #IF - 0x200]
        and     r2, r2, #SERIAL
        expect  r2, 0

        ldr     r0, =0x4080                     @ an outside clock
        strh    r0, [r9, #SIOCNT - 0x100]
        mov     r3, #1000
1:      subs    r3, r3, #1
        bne     1b
        ldrh    r2, [r9, #SIOCNT - 0x100]
        and     r2, r2, #START
        expect  r2, START
        ldrh    r2, [r8, #IF - 0x200]
        and     r2, r2, #SERIAL
        expect  r2, 0
        mov     r0, #0
        strh    r0, [r9, #SIOCNT - 0x100]
        b       end

@ Starts the transfer of SIOCNT r0 and waits for its end. r2 is the cycles that it took, and r3
@ a bound a little above the transfer's time.
transfer:
        strh    r1, [r9, #SIODATA8 - 0x100]
        mov     r1, #SERIAL
        strh    r1, [r8, #IF - 0x200]
        ldr     r1, =0x0080 << 16
        str     r1, [r9, #TM0CNT - 0x100]
        strh    r0, [r9, #SIOCNT - 0x100]
1:      ldrh    r1, [r9, #SIOCNT - 0x100]
        tst     r1, #START
        bne     1b
        ldrh    r2, [r9, #TM0CNT - 0x100]
        mov     r1, #0
        str     r1, [r9, #TM0CNT - 0x100]
        tst     r0, #1 << 12
        movne   r3, #256 + 128
        moveq   r3, #512 + 128
        bx      lr
        .pool
end:
