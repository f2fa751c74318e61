@ Time runs inside a block: an I/O access sees the cycles of the instructions before it. The code
@ runs in IWRAM, where an instruction takes 1 cycle, a load 2 more (its data and an internal
@ cycle) and a store 1 more; a read sees its own data cycle, a write is made in its last cycle.
@ A taken branch costs 2 more than its fetch, for the two fetches at its target.
        .equ    DISPSTAT, 0x004
        .equ    HBLANK_FLAG, 1 << 1
        .equ    NOTE, 0x02000100

        handle_interrupts handler, TIMER0

@ Two reads of a timer at full speed, 100 instructions apart: the second sees 1 + 100 + 2 more
        call_in_iwram apart, apart_end
        sub     r0, r2, r1
        expect  r0, 103

@ A timer started 20 instructions before a read counts from 2 cycles after its start: 20 + 2 - 2
        call_in_iwram started, started_end
        expect  r1, 20

@ A branch between the two reads, which starts another block, adds its 3 cycles
        call_in_iwram apart_with_branch, apart_with_branch_end
        sub     r0, r2, r1
        expect  r0, 106

@ A timer started in a block overflows 50 cycles later, not at once: a loop of 5 cycles a turn has
@ gone round 10 times when the interrupt comes, or 11 when it waits for the branch
        mov     r0, #1
        strh    r0, [r8, #IME]
        call_in_iwram overflow_in_loop, overflow_in_loop_end
        ldr     r0, =NOTE
        ldr     r5, [r0]
        sub     r0, r5, #10
        cmp     r0, #1
        movls   r0, #1                          @ 10 or 11 turns before the interrupt
        movhi   r0, #0
        expect  r0, 1

@ Straight code does not hold the interrupt up until the block ends: it comes within 16 cycles of
@ the overflow, 50 cycles after the start, long before the IRQs are masked at 300
        ldr     r0, =NOTE
        mov     r1, #0
        str     r1, [r0]
        mov     r0, #1
        strh    r0, [r8, #IME]
        call_in_iwram overflow_in_straight_code, overflow_in_straight_code_end
        ldr     r0, =NOTE
        ldr     r5, [r0]
        sub     r0, r5, #50
        cmp     r0, #16
        movls   r0, #1                          @ 50 to 66 additions before the interrupt
        movhi   r0, #0
        expect  r0, 1

@ DISPSTAT shows H-blank from the cycle when it begins, 960 cycles into the line: not 40 cycles
@ before, and 40 cycles after, within one block
        call_in_iwram hblank_in_straight_code, hblank_in_straight_code_end
        and     r1, r1, #HBLANK_FLAG
        and     r2, r2, #HBLANK_FLAG
        expect  r1, 0
        expect  r2, HBLANK_FLAG
        b       end

handler:
        ldr     r1, =NOTE
        str     r5, [r1]
        add     r1, r0, #TM0CNT
        mov     r2, #0
        strh    r2, [r1, #2]                    @ stopped
        mov     r2, #TIMER0
        add     r1, r0, #INTERRUPTS
        strh    r2, [r1, #IF]
        bx      lr

@ Starts timer 0 from `reload`, with `control`. Uses r0 and r9.
        .macro  start_timer reload, control
        ldr     r9, =IO + TM0CNT
        mov     r0, #0
        strh    r0, [r9, #2]
        ldr     r0, =\reload
        strh    r0, [r9]
        mov     r0, #\control
        strh    r0, [r9, #2]
        .endm

        .balign 4
apart:
        mov     r9, #IO
        line_start r9, r0
        start_timer 0, 0x80
        ldrh    r1, [r9]
        .rept   100
        mov     r0, r0
        .endr
        ldrh    r2, [r9]
        bx      lr
        .pool
apart_end:

started:
        mov     r9, #IO
        line_start r9, r0
        ldr     r9, =IO + TM0CNT
        mov     r0, #0
        strh    r0, [r9, #2]
        strh    r0, [r9]
        mov     r0, #0x80
        strh    r0, [r9, #2]
        .rept   20
        mov     r0, r0
        .endr
        ldrh    r1, [r9]
        bx      lr
        .pool
started_end:

apart_with_branch:
        mov     r9, #IO
        line_start r9, r0
        start_timer 0, 0x80
        ldrh    r1, [r9]
        .rept   50
        mov     r0, r0
        .endr
        b       1f
1:      .rept   50
        mov     r0, r0
        .endr
        ldrh    r2, [r9]
        bx      lr
        .pool
apart_with_branch_end:

overflow_in_loop:
        mov     r9, #IO
        line_start r9, r0
        mov     r5, #0
        start_timer 0x10000 - 50, 0xC0
1:      add     r5, r5, #1
        cmp     r5, #100
        bne     1b
        bx      lr
        .pool
overflow_in_loop_end:

overflow_in_straight_code:
        mov     r9, #IO
        line_start r9, r0
        mov     r5, #0
        start_timer 0x10000 - 50, 0xC0
        .rept   300
        add     r5, r5, #1
        .endr
        mov     r0, #0
        ldr     r9, =IO + INTERRUPTS
        strh    r0, [r9, #IME]
        bx      lr
        .pool
overflow_in_straight_code_end:

@ The poll that finds the line's start has spent a few cycles of it when the code below begins.
hblank_in_straight_code:
        mov     r9, #IO
        line_start r9, r0
        .rept   960 - 40 - 3
        mov     r0, r0
        .endr
        ldrh    r1, [r9, #DISPSTAT]
        .rept   80 - 3
        mov     r0, r0
        .endr
        ldrh    r2, [r9, #DISPSTAT]
        bx      lr
        .pool
hblank_in_straight_code_end:

end:
