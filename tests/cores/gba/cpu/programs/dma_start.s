@ A transfer that a store starts takes the bus 2 cycles after the write. The processor goes on
@ meanwhile: an access that it begins within them comes first, internal cycles go on beside the
@ transfer, and its first access after them waits for the end. DMA 3 copies words from IWRAM to
@ IWRAM here, n of them in 2N + 2(n - 1)S + 2I: 4 words take 2 + 2 + 3 * 2 = 10 cycles.
        .equ    DMA3, 0xD4
        .equ    WAITCNT, 0x204
        .equ    SOURCE, 0x03007000
        .equ    DESTINATION, 0x03007100
        .equ    WORDS_NOW, 0x8400               @ DMA3CNT_H: 32-bit units, at once

        .macro  copied first
        call_in_iwram \first, \first\()_end
        .endm

        .macro  in_place first
        ldr     r0, =\first
        mov     lr, pc
        bx      r0
        .endm

@ With 4 words after the start, the read of the timer in r0: how much later `body` and the read
@ come than after a write of the control that starts nothing. r5 holds a multiplier of four
@ bytes, whose multiply takes 4 internal cycles.
        .macro  time_start name, body
\name:
        time_dma_start SOURCE, DESTINATION, 4, WORDS_NOW, "\body", "ldr r5, =0x12345678"
\name\()_end:
        .endm

@ A copy of one word, 1 to a destination of 0, with `body` after the start. Leaves in r0 what
@ `result` holds after it: r4 is what the destination holds once the copy is over.
        .macro  copy_after name, result, body
\name:
        mov     r9, #IO
        line_start r9, r0
        ldr     r10, =IO + DMA3
        ldr     r0, =SOURCE
        ldr     r1, =DESTINATION
        mov     r2, #1
        str     r2, [r0]
        mov     r2, #0
        str     r2, [r1]
        stmia   r10, {r0, r1}
        mov     r2, #1
        strh    r2, [r10, #8]
        mov     r5, #2
        ldr     r2, =WORDS_NOW
        strh    r2, [r10, #10]
        \body
        ldr     r4, [r1]
        mov     r0, \result
        bx      lr
        .pool
\name\()_end:
        .endm

@ From IWRAM an opcode takes a cycle: the timer's read right after the start comes first, and so
@ does a store, which the copy then reads, or a load, which finds the destination as it was. An
@ instruction of a cycle lets the next one's fetch in before the transfer, but not its access
        copied  read_at_once
        expect  r0, 0
        copied  store_at_once
        expect  r0, 2
        copied  load_at_once
        expect  r0, 0
        copied  store_second
        expect  r0, 1
        copied  read_second
        expect  r0, 10
@ A multiply goes on in its 4 internal cycles after its fetch, of which the 3 after the start
@ hide the transfer's: 10 - 3. After an instruction of a cycle all 4 of the next one's do
        copied  multiply_at_once
        expect  r0, 10 - 3
        copied  multiply_second
        expect  r0, 10 - 4
@ From the cartridge, with the wait states of a reset, an opcode takes 5 + 3 cycles: the transfer
@ begins once the fetch is over, before the instruction's own access, and beside a multiply's
@ internal cycles
        in_place read_at_once
        expect  r0, 10
        in_place store_at_once
        expect  r0, 1
        in_place multiply_at_once
        expect  r0, 10 - 4
@ There the transfer takes the bus from the cartridge's run of fetches: after an instruction with no
@ access of its own, the next fetch is nonsequential, 2 cycles more than the 10 of the copy
        in_place read_second
        expect  r0, 10 + 2
@ The transfer reads its first unit after its 2 internal cycles, 2 cycles after the write: 20
@ cycles after the timer's start here, as on the console
        copied  timer_by_dma
        expect  r0, 20
@ A transfer that changes the wait states has all code looked up afresh, wherever it runs
        copied  wait_states_by_dma
        expect  r0, 0x4317
        in_place wait_states_by_dma
        expect  r0, 0x4317
        b       end

        time_start read_at_once
        time_start read_second, "mov r4, r4"
        time_start multiply_at_once, "mul r3, r4, r5"
        time_start multiply_second, "mov r4, r4; mul r3, r4, r5"
        copy_after store_at_once, r4, "str r5, [r0]"
        copy_after load_at_once, r8, "ldr r8, [r1]"
        copy_after store_second, r4, "mov r4, r4; str r5, [r0]"

@ Starts timer 0, and DMA 0 to copy its counter, in r0, as the timer's start is followed by code
@ that sets a transfer up.
timer_by_dma:
        mov     r0, #IO
        add     r1, r0, #TM0CNT
        ldr     r4, =DESTINATION
        mov     r3, #0
        strh    r3, [r1, #2]
        strh    r3, [r1]
        mov     r3, #0x80
        strh    r3, [r1, #2]
        ldr     r3, =IO + 0xB0                  @ DMA 0
        str     r1, [r3]
        ldr     r3, =IO + 0xB4
        ldr     r2, =IO + 0xB8
        str     r4, [r3]
        ldr     r3, halfword_now
        str     r3, [r2]
        ldr     r3, [r2]
        ldrh    r0, [r4]
        bx      lr
        .pool
halfword_now:
        .word   0x80000001
timer_by_dma_end:

@ Copies the wait states of most games into WAITCNT, reads them back into r0, and sets those of a
@ reset again.
wait_states_by_dma:
        ldr     r10, =IO + DMA3
        ldr     r0, =SOURCE
        ldr     r1, =0x4317
        strh    r1, [r0]
        ldr     r1, =IO + WAITCNT
        stmia   r10, {r0, r1}
        mov     r2, #1
        strh    r2, [r10, #8]
        mov     r2, #0x8000                     @ halfwords, at once
        strh    r2, [r10, #10]
        mov     r4, r4
        ldrh    r0, [r1]
        mov     r2, #0
        strh    r2, [r1]
        bx      lr
        .pool
wait_states_by_dma_end:

end:
