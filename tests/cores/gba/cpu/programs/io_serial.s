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

@ A transfer of SIOCNT `control` that takes `cycles`, and what it leaves: the data that `load`
@ reads from SIODATA32 or SIODATA8, and the serial bit of IF.
        .macro  finishes control, cycles, load, data, data_offset, request
        ldr     r0, =\control
        mov     r1, #0
        str     r1, [r9, #SIODATA32 - 0x100]
        strh    r1, [r9, #SIODATA8 - 0x100]
        mov     r4, #\cycles
        bl      transfer
        expect  r2, 1
        \load   r2, [r9, #\data_offset - 0x100]
        expect  r2, \data
        ldrh    r2, [r8, #IF - 0x200]
        and     r2, r2, #SERIAL
        expect  r2, \request
        .endm

        finishes 0x4081, 512, ldrh, 0xFF, SIODATA8, SERIAL     @ 8 bits at 256 KHz, with the IRQ
        finishes 0x1083, 256, ldr, 0xFFFFFFFF, SIODATA32, 0     @ 32 bits at 2 MHz, without it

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

@ The end of a transfer shows at its cycle, whenever SIOCNT is read: 8 bits at 2 MHz take 64,
@ which begin 2 cycles after the write.
        call_in_iwram exact_start, exact_end
        expect  r2, START                       @ read 65 cycles after the write
        expect  r3, 0                           @ and 68 after
        b       end

@ From IWRAM each `mov` takes a cycle, a store two, and a load reads in its second.
exact_start:
        ldr     r0, =0x0083                     @ 8 bits on the internal clock at 2 MHz
        strh    r0, [r9, #SIOCNT - 0x100]
        .rept   62
        mov     r0, r0
        .endr
        ldrh    r2, [r9, #SIOCNT - 0x100]
        ldrh    r3, [r9, #SIOCNT - 0x100]
        and     r2, r2, #START
        and     r3, r3, #START
        bx      lr
        .pool
exact_end:

@ Starts the transfer of SIOCNT r0 and waits for its end. r2 is 1 when it took at least r4 cycles,
@ and not many more.
transfer:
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
        sub     r2, r2, r4
        cmp     r2, #128
        movlo   r2, #1
        bx      lr
        .pool
end:
