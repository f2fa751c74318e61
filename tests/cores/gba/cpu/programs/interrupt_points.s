@ An interrupt that is requested and enabled is taken right after the write of IE that lets it in;
@ one that IME lets in, as straight code takes one, before the first instruction that starts 3
@ cycles or more after the write or the request, whichever way its branches go; one that falls due
@ before the first instruction that starts 3 cycles after a write that clears IME is still taken. The
@ handler notes the address that it returns to, which is 4 past the next instruction to run, counts
@ its entries, stops timer 0 and acknowledges the lowest request.
        .equ    TIMER1, 1 << 4
        .equ    NOTE, 0x02000100
        .equ    COUNT, 0x02000104
        .equ    ENTRIES, 0x02000108

@ Starts timer 0 from `reload` with its interrupt. r9 holds the address of its registers; uses r0.
        .macro  start_timer0 reload
        mov     r0, #0
        strh    r0, [r9, #2]
        ldr     r0, =\reload
        strh    r0, [r9]
        mov     r0, #0xC0
        strh    r0, [r9, #2]
        .endm

@ Starts timer 0 from `reload` with its interrupt, and waits until it has requested it.
        .macro  flag_timer0 reload
        ldr     r9, =IO + TM0CNT
        start_timer0 \reload
1:      ldrh    r0, [r8, #IF]
        tst     r0, #TIMER0
        beq     1b
        .endm

@ Runs 20 instructions from `label` on, and expects that the handler has returned to `label`, or
@ so many instructions after it.
        .macro  taken_before label, after=0
\label: .rept   20
        mov     r0, r0
        .endr
        ldr     r0, =NOTE
        ldr     r1, [r0]
        expect  r1, \label + 4 + 4 * \after
        .endm

        .macro  forget_note
        ldr     r0, =NOTE
        mov     r1, #0
        str     r1, [r0]
        .endm

        handle_interrupts handler, TIMER0

@ A request that a stopped timer left while IME was 0 is taken after the write of IME: from the
@ cartridge, the first instruction after it takes 8 cycles
        forget_note
        flag_timer0 0xFFF0
        mov     r0, #0
        strh    r0, [r9, #2]
        mov     r0, #1
        strh    r0, [r8, #IME]
        taken_before a, 1

@ So is one that a running timer left, long before its next overflow
        mov     r0, #0
        strh    r0, [r8, #IME]
        forget_note
        flag_timer0 0xF000
        mov     r0, #1
        strh    r0, [r8, #IME]
        taken_before b, 1

@ And by a write of IE that enables a request already made
        mov     r0, #0
        strh    r0, [r8, #IE]
        forget_note
        flag_timer0 0xFFF0
        mov     r0, #TIMER0
        strh    r0, [r8, #IE]
        taken_before c

@ A handler that acknowledges one of two requests returns into the other, before the next
@ instruction runs: both come after the first instruction after the write of IME
        mov     r0, #0
        strh    r0, [r8, #IME]
        mov     r0, #TIMER0 | TIMER1
        strh    r0, [r8, #IE]
        ldr     r0, =0xFFF0
        strh    r0, [r9, #4]
        mov     r0, #0xC0
        strh    r0, [r9, #6]
1:      ldrh    r0, [r8, #IF]
        tst     r0, #TIMER1
        beq     1b
        mov     r0, #0
        strh    r0, [r9, #6]
        flag_timer0 0xFFF0
        ldr     r0, =ENTRIES
        mov     r1, #0
        str     r1, [r0]
        mov     r0, #1
        strh    r0, [r8, #IME]
d:      ldr     r0, =ENTRIES
        ldr     r1, [r0]
        expect  r1, 2
        ldr     r0, =NOTE
        ldr     r1, [r0]
        expect  r1, d + 8
        mov     r0, #TIMER0
        strh    r0, [r8, #IE]

@ A timer started from 0x10000 - `ticks` with its interrupt, while straight code of additions and
@ branches that are not taken runs, 1 cycle each. It begins to count 2 cycles after its start,
@ requests its interrupt `ticks` later, and the interrupt is taken before the instruction that
@ starts 3 cycles after that: instruction `ticks` + 5 after the start, when so many of the pairs
@ have begun, in ARM and in Thumb code.
        .macro  expect_pairs ticks
        .irp    code, arm, thumb
        ldr     r4, =0x10000 - \ticks
        .ifc    \code, arm
        call_in_iwram not_taken_arm, not_taken_arm_end
        .else
        call_in_iwram not_taken_thumb, not_taken_thumb_end, 1
        .endif
        ldr     r0, =COUNT
        ldr     r5, [r0]
        expect  r5, (\ticks + 5 + 1) / 2
        .endr
        .endm

        expect_pairs 20
        expect_pairs 21
        expect_pairs 22
        expect_pairs 50

@ Timer 0 from 0xFFFC requests its interrupt 6 cycles after the write that starts it, and the
@ interrupt is due before the instruction that starts 3 cycles later. A write that clears IME keeps
@ it out where it ends at least 3 cycles before that: after 4 one-cycle instructions, not after 5.
        .macro  ime_cleared_after nops, entries
        ldr     r0, =ENTRIES
        mov     r1, #0
        str     r1, [r0]
        call_in_iwram ime_cleared_after_\nops, ime_cleared_after_\nops\()_end
        ldr     r9, =IO + TM0CNT
        mov     r0, #0
        strh    r0, [r9, #2]
        mov     r0, #TIMER0
        strh    r0, [r8, #IF]
        ldr     r0, =ENTRIES
        ldr     r1, [r0]
        expect  r1, \entries
        .endm

        ime_cleared_after 4, 0
        ime_cleared_after 5, 1
        b       end

handler:
        ldr     r1, [sp, #20]                   @ the return address, as the BIOS has pushed it
        ldr     r2, =NOTE
        str     r1, [r2]
        str     r5, [r2, #COUNT - NOTE]
        ldr     r1, [r2, #ENTRIES - NOTE]
        add     r1, r1, #1
        str     r1, [r2, #ENTRIES - NOTE]
        mov     r2, #0
        add     r1, r0, #TM0CNT
        strh    r2, [r1, #2]
        add     r1, r0, #INTERRUPTS
        ldrh    r2, [r1, #IF]
        rsb     r3, r2, #0
        and     r2, r2, r3                      @ the lowest request alone
        strh    r2, [r1, #IF]
        bx      lr
        .pool

        .balign 4
not_taken_arm:
        mov     r0, #1
        strh    r0, [r8, #IME]
        ldr     r9, =IO + TM0CNT
        mov     r5, #0
        mov     r0, #0
        strh    r0, [r9, #2]
        strh    r4, [r9]                        @ the start value, from the caller
        mov     r0, #0xC0
        strh    r0, [r9, #2]
        .rept   150
        adds    r5, r5, #1
        beq     far_arm
        .endr
        mov     r0, #0
        strh    r0, [r8, #IME]
        bx      lr
far_arm:
        b       far_arm
        .pool
not_taken_arm_end:

        .thumb
        .balign 4
not_taken_thumb:
        movs    r1, #1
        ldr     r0, =IO + INTERRUPTS + IME
        strh    r1, [r0]
        movs    r5, #0
        ldr     r2, =IO + TM0CNT
        movs    r1, #0
        strh    r1, [r2, #2]
        strh    r4, [r2]
        movs    r1, #0xC0
        strh    r1, [r2, #2]
        .rept   60
        adds    r5, r5, #1
        beq     far_thumb
        .endr
        b       1f
far_thumb:
        b       far_thumb
1:      movs    r1, #0
        strh    r1, [r0]
        bx      lr
        .pool
        .balign 4
not_taken_thumb_end:
        .arm

        .macro  ime_cleared_routine nops
        .balign 4
ime_cleared_after_\nops:
        mov     r0, #1
        strh    r0, [r8, #IME]
        ldr     r9, =IO + TM0CNT
        mov     r0, #0
        strh    r0, [r9, #2]
        ldr     r0, =0xFFFC
        strh    r0, [r9]
        mov     r1, #0
        mov     r0, #0xC0
        strh    r0, [r9, #2]
        .rept   \nops
        mov     r0, r0
        .endr
        strh    r1, [r8, #IME]
        .rept   20
        mov     r0, r0
        .endr
        bx      lr
        .pool
ime_cleared_after_\nops\()_end:
        .endm

        ime_cleared_routine 4
        ime_cleared_routine 5

end:
