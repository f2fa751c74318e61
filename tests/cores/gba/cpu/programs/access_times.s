@ What code costs in each memory, timed by a timer at full speed. Each measure runs a few copies of
@ the same instructions and then more, each time from the start of a line, within which nothing
@ ends a slice, and takes the difference, which leaves out the reads of the timer: the copies added
@ at the cycles that the console's documentation gives. S and N are a sequential and a
@ nonsequential access, I an internal cycle; a word on a 16-bit bus takes two accesses.
        .equ    IO, 0x04000000
        .equ    TM0CNT, 0x100
        .equ    WAITCNT, 0x204
        .equ    EWRAM_CODE, 0x02010000
        .equ    EWRAM_DATA, 0x02020000
        .equ    IWRAM_CODE, 0x03000000
        .equ    IWRAM_DATA, 0x03007000
        .equ    VRAM_CODE, 0x06000000

@ The cycles of `name`_many less those of `name`_few, into r0, called by `call`.
        .macro  measure call, name, place=0
        \call   \name\()_few, \place
        mov     r8, r0
        \call   \name\()_many, \place
        sub     r0, r0, r8
        .endm

        .macro  copied first, place
        call_at \place, \first, \first\()_end
        .endm

        .macro  in_place first, place
        ldr     r0, =\first
        mov     lr, pc
        bx      r0
        .endm

        .macro  in_thumb first, place
        ldr     r0, =\first + 1
        mov     lr, pc
        bx      r0
        .endm

        .macro  set_waitcnt value
        ldr     r0, =\value
        ldr     r1, =IO + WAITCNT
        strh    r0, [r1]
        .endm

@ Restarts the timer, reads it into r6, runs `count` copies of the instructions of `body`, and
@ leaves the cycles to the next read in r0.
        .macro  timed count, body
        restart_timer
        ldrh    r6, [r9]
        .rept   \count
        \body
        .endr
        ldrh    r7, [r9]
        sub     r0, r7, r6
        lsl     r0, r0, #16
        lsr     r0, r0, #16
        bx      lr
        .pool
        .endm

@ ARM: ADD 1S; LDR 1S + 1N + 1I, from IWRAM; STR 2N, to IWRAM; MUL 1S + 1I, by a multiplier of
@ one byte. In IWRAM every access takes 1 cycle: 8 a group
        measure copied, arm_mix, IWRAM_CODE
        expect  r0, 16 * 8
@ In EWRAM a fetch takes 6 cycles: 6 + 8 + 7 + 7
        measure copied, arm_mix, EWRAM_CODE
        expect  r0, 16 * 28
@ In VRAM 2: 2 + 4 + 3 + 3
        measure copied, arm_mix, VRAM_CODE
        expect  r0, 16 * 12
@ In the cartridge with the wait states of a reset a fetch takes 3 + 3 sequentially and 5 + 3
@ otherwise: for a store, and for an instruction with an internal cycle, which with the prefetch
@ buffer off fetches nonsequentially: 6 + 10 + 9 + 9
        measure in_place, arm_mix
        expect  r0, 16 * 34
@ With 3 wait states for the first halfword and 1 for the next (WAITCNT 0x0014): 4 + 8 + 7 + 7
        set_waitcnt 0x0014
        measure in_place, arm_mix
        expect  r0, 16 * 26

@ Thumb MUL by a multiplier of four bytes, 1S + 4I: the prefetch buffer is off, and the fetch
@ after an internal cycle is nonsequential, 4 + 4
        measure in_thumb, thumb_multiply
        expect  r0, 16 * 8
@ With the buffer on, it fetches two halfwords in the four internal cycles of each, and each
@ fetch takes a cycle: 1 + 4
        set_waitcnt 0x4014
        measure in_thumb, thumb_multiply
        expect  r0, 16 * 5
        set_waitcnt 0

@ An ARM multiply by four bytes takes 3 cycles more than one by a byte, after a literal that
@ empties the buffer. With the buffer on, it fills during those cycles, and the fetches after the
@ multiply take them back
        measure in_place, wide_multiplies
        mov     r4, r0
        measure in_place, narrow_multiplies
        sub     r0, r4, r0
        expect  r0, 16 * 3
        set_waitcnt 0x4000
        measure in_place, wide_multiplies
        mov     r4, r0
        measure in_place, narrow_multiplies
        sub     r0, r4, r0
        expect  r0, 0
@ A load from the cartridge takes the bus from the buffer, which starts afresh after it, so that
@ with the buffer on a single LDR costs what it costs without: a fetch after an internal cycle,
@ 5 + 3, the word, 5 + 3, and the internal cycle
        measure in_place, rom_load
        expect  r0, 17
        set_waitcnt 0
        measure in_place, rom_load
        expect  r0, 17
@ A literal costs what any load of the cartridge does: without the buffer, the fetch after it is
@ nonsequential for its internal cycle alone, 8 + 8 + 1, and the move after it takes 6
        measure in_place, literal_loads
        expect  r0, 16 * 23
@ The buffer fills during the 6 + 1 cycles of an LDM of six words from IWRAM, and hands over
@ the next opcode in a cycle
        set_waitcnt 0x4000
        measure in_place, iwram_transfer
        expect  r0, 8
        set_waitcnt 0
@ The buffer fills through all 6 + 1 cycles of a load of a word of EWRAM, a halfword every 2 at
@ WAITCNT 0x4014, and soon holds enough for both fetches of a load and a move to take a cycle
@ each: 1 + 6 + 1 and 1
        set_waitcnt 0x4014
        measure in_place, ewram_loads
        expect  r0, 16 * 9
@ Two such loads in a row, at one base, let it run through the cycles of both: the fetches of the
@ two moves after them and of the store that stops the timer take a cycle each. The console
@ counts 21 to 22 from the timer's start to its stop.
        ldr     r10, =EWRAM_DATA
        mov     r6, #0
        restart_timer
        ldr     r3, [r10]
        ldr     r4, [r10, #4]
        mov     r0, r0
        mov     r0, r0
        strh    r6, [r9, #2]
        ldrh    r0, [r9]
        expect  r0, 21
        set_waitcnt 0
@ An LDM from IWRAM of a word of OAM and four of the cartridge pays for each in its region, and
@ the first of the cartridge is nonsequential: 1 + 1 + (5 + 3 + 3 * 6) + 1
        measure copied, oam_to_rom_transfers, IWRAM_CODE
        expect  r0, 16 * 29

@ LDM of four words from EWRAM, 1S + (1N + 3S) + 1I, and STM of them, 1N + (1N + 3S), from IWRAM:
@ 1 + 24 + 1 and 1 + 24
        measure copied, transfers, IWRAM_CODE
        expect  r0, 10 * 51
@ The same on the stack in IWRAM: 1 + 4 + 1 and 1 + 4
        measure copied, stack_transfers, IWRAM_CODE
        expect  r0, 16 * 11

@ A DMA transfer holds the processor for 2N + 2(n - 1)S + 2I: 16 words from EWRAM to IWRAM take
@ 6 + 1 + 15 * (6 + 1) + 2 more than a write of the control that does not start it
        call_at IWRAM_CODE, dma_words, dma_words_end
        expect  r0, 7 + 15 * 7 + 2
@ 8 halfwords from the cartridge to EWRAM: 5 + 3 + 7 * (3 + 3) + 2
        call_at IWRAM_CODE, dma_halfwords, dma_halfwords_end
        expect  r0, 8 + 7 * 6 + 2
        b       end

        .macro  ewram_loads count
        ldr     r10, =EWRAM_DATA
        timed   \count, "ldr r3, [r10]; mov r0, r0"
        .endm

        .balign 4
ewram_loads_few:
        ewram_loads 4
ewram_loads_many:
        ewram_loads 20

        .macro  arm_mix count
        ldr     r10, =IWRAM_DATA
        mov     r1, #1
        mov     r5, #3
        timed   \count, arm_mix_body
        .endm

        .macro  arm_mix_body
        add     r2, r2, r1
        ldr     r3, [r10]
        str     r3, [r10]
        mul     r3, r4, r5
        .endm

        .balign 4
arm_mix_few:
        arm_mix 4
arm_mix_few_end:
arm_mix_many:
        arm_mix 20
arm_mix_many_end:

@ The multiplier is a literal after the code.
        .macro  multiplies count
        mov     r2, #0xFF
        timed   \count, "ldr r3, 1f; mul r3, r2, r3"
        .endm

        .balign 4
wide_multiplies_few:
        multiplies 4
1:      .word   0x12345678
wide_multiplies_many:
        multiplies 20
1:      .word   0x12345678
narrow_multiplies_few:
        multiplies 4
1:      .word   0x78
narrow_multiplies_many:
        multiplies 20
1:      .word   0x78

@ Times `body` from the write that starts the timer up to the timer's read, after a literal.
        .macro  once count, body
        mov     r9, #IO
        line_start r9, r0
        add     r1, r9, #TM0CNT
        mov     r0, #0
        strh    r0, [r1, #2]                    @ stopped, to start afresh
        mov     r3, #0x08000000
        ldr     r10, =IWRAM_DATA
        ldr     r0, =IO + TM0CNT
        mov     r1, #0x00800000
        str     r1, [r0]
        .rept   \count
        \body
        .endr
        ldrh    r0, [r0]
        bx      lr
        .pool
        .endm

rom_load_few:
        once    0
rom_load_many:
        once    1, "ldr r2, [r3]"
iwram_transfer_few:
        once    0
iwram_transfer_many:
        once    1, "ldmia r10, {r1, r2, r4-r7}"

        .macro  literal_loads count
        timed   \count, "ldr r2, 1f; mov r3, r3"
        .endm

literal_loads_few:
        literal_loads 4
1:      .word   0
literal_loads_many:
        literal_loads 20
1:      .word   0

        .macro  oam_to_rom_transfers count
        ldr     r10, =0x07FFFFFC
        timed   \count, "ldmia r10, {r1-r5}"
        .endm

oam_to_rom_transfers_few:
        oam_to_rom_transfers 4
oam_to_rom_transfers_few_end:
oam_to_rom_transfers_many:
        oam_to_rom_transfers 20
oam_to_rom_transfers_many_end:

        .macro  transfers count
        ldr     r10, =EWRAM_DATA
        timed   \count, transfers_body
        .endm

        .macro  transfers_body
        ldmia   r10, {r1-r4}
        stmia   r10, {r1-r4}
        .endm

transfers_few:
        transfers 2
transfers_few_end:
transfers_many:
        transfers 12
transfers_many_end:

        .macro  stack_transfers count
        timed   \count, stack_body
        .endm

        .macro  stack_body
        stmdb   sp!, {r1-r4}
        ldmia   sp!, {r1-r4}
        .endm

stack_transfers_few:
        stack_transfers 4
stack_transfers_few_end:
stack_transfers_many:
        stack_transfers 20
stack_transfers_many_end:

@ How much longer a write of DMA 3's control takes that starts it than one without the enable bit.
@ The transfer takes the bus two cycles after the write, so the timer is read after an instruction
@ of a cycle, whose access comes after them.
        .balign 4
dma_words:
        time_dma_start EWRAM_DATA, IWRAM_DATA, 16, 0x8400, "mov r0, r0"
dma_words_end:
dma_halfwords:
        time_dma_start 0x08000000, EWRAM_DATA, 8, 0x8000, "mov r0, r0"
dma_halfwords_end:

        .thumb
        .macro  thumb_multiply count
        ldr     r1, =IO
1:      ldrh    r0, [r1, #4]                    @ a line's start, as line_start finds it
        lsls    r0, r0, #30
        bpl     1b
2:      ldrh    r0, [r1, #4]
        lsls    r0, r0, #30
        bmi     2b
        ldr     r1, =IO + TM0CNT
        movs    r0, #0
        strh    r0, [r1, #2]
        movs    r0, #0x80
        strh    r0, [r1, #2]
        ldr     r3, =0x40000000
        movs    r5, #1
        ldrh    r6, [r1]
        .rept   \count
        muls    r3, r5, r3
        .endr
        ldrh    r7, [r1]
        subs    r0, r7, r6
        lsls    r0, r0, #16
        lsrs    r0, r0, #16
        bx      lr
        .pool
        .endm

        .balign 4
@ As many before the last as the prefetch buffer holds, so that the last costs the same in both.
thumb_multiply_few:
        thumb_multiply 8
        .balign 4
thumb_multiply_many:
        thumb_multiply 24
        .balign 4
        .arm

end:
