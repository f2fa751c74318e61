@ In each RAM, a routine "mov r0, #n; bx lr" is run, rewritten in every way, and run again.
        .equ    MOV_R0, 0xE3A00000
        .equ    BX_LR, 0xE12FFF1E
        .equ    DMA3, 0x040000D4

        .macro  run_at register
        mov     lr, pc
        bx      \register
        .endm

        .macro  rewrite place, mirror
        ldr     r4, =\place
        ldr     r5, =\mirror
        ldr     r6, =MOV_R0 + 1
        ldr     r7, =BX_LR
        stm     r4, {r6, r7}
        run_at  r5
        expect  r0, 1

        add     r6, r6, #1
        str     r6, [r4]
        run_at  r4
        expect  r0, 2

        add     r6, r6, #1
        strh    r6, [r5]
        run_at  r4
        expect  r0, 3

        add     r6, r6, #1
        stm     r4, {r6, r7}
        run_at  r4
        expect  r0, 4

        add     r6, r6, #1
        swp     r1, r6, [r4]
        run_at  r4
        expect  r0, 5
        expect  r1, MOV_R0 + 4

        ldr     r3, =DMA3
        ldr     r0, =six
        mov     r1, r4
        ldr     r2, =0x84000001
        stm     r3, {r0-r2}
        run_at  r4
        expect  r0, 6

        ldr     r0, =seven
        mov     r1, r4
        mov     r2, #2
        swi     0x0B0000
        run_at  r4
        expect  r0, 7

@ This one changes its own next instruction
        ldr     r0, =patcher
        mov     r1, r4
        mov     r2, #6
        swi     0x0B0000
        ldr     r1, =MOV_R0 + 8
        run_at  r4
        expect  r0, 8

@ The same memory as Thumb code, entered in both halves of a word
        ldr     r0, =0x30012009                 @ movs r0, #9; adds r0, #1
        ldr     r1, =0x4770                     @ bx lr
        stm     r4, {r0, r1}
        add     r2, r4, #1
        add     r3, r4, #3
        run_at  r2
        run_at  r3
        expect  r0, 11
        ldr     r1, =0x47700040                 @ lsls r0, #1; bx lr
        str     r1, [r4, #4]
        run_at  r3
        expect  r0, 24
        run_at  r2
        expect  r0, 20
        .endm

        rewrite 0x02000100, 0x02F40100
        rewrite 0x03000100, 0x03FF8100
        rewrite 0x06010100, 0x06038100

@ In every RAM, a word of a block transfer before its last is noticed too
        ldr     r7, =BX_LR
        mov     r8, #0
        .irp    place, 0x02000200, 0x03000300, 0x06000000
        ldr     r4, =\place
        ldr     r5, =MOV_R0 + 1
        stm     r4, {r5, r7}
        run_at  r4
        add     r5, r5, #1
        stm     r4, {r5, r7, r8}
        run_at  r4
        expect  r0, 2
        .endr

@ The BIOS's fast copy replaces a routine of eight words, and one that is shorter
        .macro  fast_copy routine, place, value
        ldr     r0, =\routine
        ldr     r1, =\place
        mov     r2, #8
        swi     0x0C0000
        ldr     r4, =\place
        mov     r0, #0
        run_at  r4
        expect  r0, \value
        .endm

        .irp    step, 1, 2
        fast_copy adds_\step, 0x03000200, 7 * \step
        .endr
        .irp    value, 3, 4
        fast_copy short_\value, 0x03000400, \value
        .endr
        b       end

        .irp    step, 1, 2
adds_\step:
        .rept   7
        add     r0, r0, #\step
        .endr
        bx      lr
        .endr
        .irp    value, 3, 4
        .balign 32
short_\value:
        mov     r0, #\value
        bx      lr
        .rept   6
        .word   0
        .endr
        .endr
six:    mov     r0, #6
seven:  mov     r0, #7
patcher:
        str     r1, [pc, #-4]
        mov     r0, #0
        bx      lr
end:
