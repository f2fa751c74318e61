@ The FIFO resets of SOUNDCNT_H are write-only, and a reset empties the FIFO. FIFO A asks its DMA
@ for more once 16 bytes or fewer are left in it; timer 1 counts the samples that timer 0 takes.
        .equ    IO, 0x04000000
        .equ    SOUNDCNT_H, 0x082
        .equ    SOUNDCNT_X, 0x084
        .equ    FIFO_A, 0x0A0
        .equ    DMA1SAD, 0x0BC
        .equ    TM0CNT, 0x100
        .equ    TM1CNT, 0x104
        .equ    IF, 0x202
        .equ    DMA1_DONE, 1 << 9
        .equ    RESET_A, 0x0B04                 @ timer 0 drives FIFO A, at full volume, both sides

        mov     r10, #IO
        add     r9, r10, #0x100
        add     r8, r10, #0x200
        ldr     r0, =0xFFFF
        strh    r0, [r10, #SOUNDCNT_H]
        ldrh    r2, [r10, #SOUNDCNT_H]
        expect  r2, 0x770F
        ldr     r0, =0x880E                     @ what the BIOS writes at boot
        strh    r0, [r10, #SOUNDCNT_H]
        ldrh    r2, [r10, #SOUNDCNT_H]
        expect  r2, 0x000E

        mov     r0, #0x80
        strh    r0, [r10, #SOUNDCNT_X]
        ldr     r0, =RESET_A
        strh    r0, [r10, #SOUNDCNT_H]
        mov     r3, #7
        bl      fill
        add     r1, r10, #DMA1SAD
        ldr     r0, =0x02000000                 @ what DMA refills with
        str     r0, [r1]
        add     r0, r10, #FIFO_A
        str     r0, [r1, #4]
        ldr     r0, =0xF640 << 16               @ FIFO timing, words, repeat, IRQ, fixed target
        str     r0, [r1, #8]
        bl      count_samples
        expect  r2, 12

        mov     r3, #5                          @ which the reset throws away
        bl      fill
        ldr     r0, =RESET_A
        strh    r0, [r10, #SOUNDCNT_H]
        mov     r3, #1
        bl      fill
        bl      count_samples
        expect  r2, 1
        b       end

@ Puts r3 words into FIFO A.
fill:   str     r3, [r10, #FIFO_A]
        subs    r3, r3, #1
        bne     fill
        bx      lr

@ Runs timer 0 until the DMA has refilled the FIFO once, and gives the samples taken in r2.
count_samples:
        mov     r0, #DMA1_DONE
        strh    r0, [r8, #IF - 0x200]
        ldr     r0, =0x0084 << 16               @ counting up, from 0
        str     r0, [r10, #TM1CNT]
        ldr     r0, =0x0080 << 16 | 0xF000      @ a sample every 4096 cycles
        str     r0, [r10, #TM0CNT]
1:      ldrh    r0, [r8, #IF - 0x200]
        tst     r0, #DMA1_DONE
        beq     1b
        mov     r0, #0
        str     r0, [r10, #TM0CNT]
        ldrh    r2, [r9, #TM1CNT - 0x100]
        str     r0, [r10, #TM1CNT]
        bx      lr
        .pool
end:
