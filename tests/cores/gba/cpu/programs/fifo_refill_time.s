@ A FIFO's refill holds the processor from DMA_START_DELAY cycles after the overflow that asks for
@ it: a read of a timer after that point sees the transfer's time, 2 internal cycles and four words
@ from EWRAM, 4 * (6 + 1). Code in the cartridge at WAITCNT 0x4014, where each move takes 4 cycles;
@ timer 1 counts from the start of timer 0, which drives FIFO A, to the read after the moves.
        .equ    SOUNDCNT_H, 0x082
        .equ    SOUNDCNT_X, 0x084
        .equ    FIFO_A, 0x0A0
        .equ    DMA1SAD, 0x0BC
        .equ    WAITCNT, 0x204
        .equ    RESET_A, 0x0B04                 @ timer 0 drives FIFO A, at full volume, both sides
        .equ    DMA1_DONE, 1 << 9

        mov     r10, #IO
        add     r8, r10, #INTERRUPTS
        add     r9, r10, #TM0CNT
        ldr     r0, =0x4014
        strh    r0, [r8, #WAITCNT - INTERRUPTS]
        mov     r0, #0x80
        strh    r0, [r10, #SOUNDCNT_X]
        add     r1, r10, #DMA1SAD
        ldr     r0, =0x02000000
        str     r0, [r1]
        add     r0, r10, #FIFO_A
        str     r0, [r1, #4]
        ldr     r0, =0xF640 << 16               @ FIFO timing, words, repeat, IRQ, fixed target
        str     r0, [r1, #8]
        mov     r5, #0x80
        mov     r6, #0

@ Timer 1's count at the read after `moves` moves, and whether the transfer has ended by the look
@ at IF after it, into r0 and r1. Four words in the FIFO leave 15 bytes after the first sample,
@ which asks for more; five leave 16 after the fourth.
        .macro  refill_seen_by_read overflow, words=4, moves=5
        strh    r6, [r9, #2]
        strh    r6, [r9, #6]
        ldr     r0, =RESET_A
        strh    r0, [r10, #SOUNDCNT_H]
        .rept   \words
        str     r0, [r10, #FIFO_A]
        .endr
        mov     r0, #DMA1_DONE
        strh    r0, [r8, #IF]
        ldr     r0, =0x10000 - \overflow
        strh    r0, [r9]
        strh    r6, [r9, #4]
        line_start r10, r0
        strh    r5, [r9, #6]
        strh    r5, [r9, #2]
        .rept   \moves
        mov     r0, r0
        .endr
        ldrh    r0, [r9, #4]
        strh    r6, [r9, #2]
        ldrh    r1, [r8, #IF]
        and     r1, r1, #DMA1_DONE
        .endm

@ An overflow 12 cycles after the start comes well before the read, some 24 after it
        refill_seen_by_read 12
        expect  r0, 26 + 30
        expect  r1, DMA1_DONE
@ One 40 cycles on comes after the read, and after the timer's stop: nothing asks
        refill_seen_by_read 40
        expect  r0, 26
        expect  r1, 0

@ The same transfer without its interrupt, from a timer at 4 cycles a sample, whose fourth sample
@ comes before the read, and asks with five words; with six, the eighth asks, after the read.
        add     r1, r10, #DMA1SAD
        strh    r6, [r1, #10]
        ldr     r0, =0xB640                     @ FIFO timing, words, repeat, fixed target
        strh    r0, [r1, #10]
        refill_seen_by_read 4, 5
        expect  r0, 26 + 30
        expect  r1, 0
        refill_seen_by_read 4, 6
        expect  r0, 26
        b       end
        .pool
end:
