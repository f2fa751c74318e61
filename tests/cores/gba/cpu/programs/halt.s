@ A halt waits for a request that IE enables, whether IME lets it be taken or not.
        .equ    IO, 0x04000000
        .equ    DISPSTAT, 0x004
        .equ    VCOUNT, 0x006
        .equ    TM2CNT, 0x008                   @ from TIMERS
        .equ    TM3CNT, 0x00C
        .equ    IE, 0x000                       @ from INTERRUPTS
        .equ    IF, 0x002
        .equ    IME, 0x008
        .equ    VBLANK, 1
        .equ    VBLANK_IRQ, 1 << 3
        .equ    HBLANK_FLAG, 1 << 1
        .equ    TIMER2, 1 << 5

        mov     r10, #IO
        add     r9, r10, #0x100                 @ TIMERS
        add     r8, r10, #0x200                 @ INTERRUPTS
        mov     r0, #0
        str     r0, [r8, #IME]
        mov     r0, #VBLANK_IRQ
        strh    r0, [r10, #DISPSTAT]
        ldr     r0, =0xFFFF << 16 | VBLANK      @ IE, and IF cleared
        str     r0, [r8, #IE]
        ldr     r0, =0x0083 << 16               @ a tick every 1024 cycles
        str     r0, [r9, #TM3CNT]

@ With IME off, V-blank ends the halt, and its request stays waiting
        swi     0x020000                        @ the BIOS halts
        ldrh    r4, [r10, #VCOUNT]
        ldrh    r5, [r10, #DISPSTAT]
        ldrh    r6, [r8, #IF]
        expect  r4, 160
        and     r5, r5, #VBLANK | HBLANK_FLAG
        expect  r5, VBLANK
        expect  r6, VBLANK

@ While it waits, a halt does not begin: not a tick of 1024 cycles passes
        ldrh    r7, [r9, #TM3CNT]
        swi     0x020000                        @ the BIOS halts
        ldrh    r6, [r9, #TM3CNT]
        sub     r6, r6, r7
        expect  r6, 0
        ldrh    r4, [r10, #VCOUNT]
        expect  r4, 160

@ A request that IE does not enable leaves the halt alone
        mov     r0, #TIMER2
        strh    r0, [r8, #IE]
        ldr     r0, =0x00C3 << 16 | 0xFFFF      @ one tick to the overflow, with its request
        str     r0, [r9, #TM2CNT]
        ldrh    r0, [r8, #IF]
        expect  r0, VBLANK
        swi     0x020000                        @ the BIOS halts
        ldrh    r0, [r8, #IF]
        expect  r0, VBLANK | TIMER2
