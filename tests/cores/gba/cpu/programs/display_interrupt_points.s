@ An H-blank interrupt that a write of DISPSTAT lets in, after the line's start, is taken at the
@ instruction that the H-blank reaches, wherever the code would stop next. Woken by V-blank from a
@ halt, the program runs a loop of 4 cycles a turn and then a slide of 1-cycle instructions, all
@ in IWRAM: each turn more of the loop moves the interrupted instruction 4 back in the slide. The
@ handler notes the address that it returns to and lets no further H-blank in.
        .equ    DISPSTAT, 0x004
        .equ    VBLANK, 1                       @ in IE and IF
        .equ    HBLANK, 1 << 1
        .equ    VBLANK_IRQ, 1 << 3              @ in DISPSTAT
        .equ    HBLANK_IRQ, 1 << 4
        .equ    NOTE, 0x02000100

@ Wakes at V-blank, lets the H-blank's interrupt in and runs the loop `turns` + 1 times and then
@ the slide; leaves the noted address in `register`.
        .macro  interrupted_after turns, register
        mov     r0, #0
        strh    r0, [r8, #IME]
        ldr     r0, =NOTE
        mov     r1, #0
        str     r1, [r0]
        mov     r0, #VBLANK_IRQ
        strh    r0, [r10, #DISPSTAT]
        ldr     r0, =0xFFFF << 16 | VBLANK      @ IE, and IF cleared
        str     r0, [r8, #IE]
        swi     0x020000                        @ the BIOS halts till V-blank
        ldr     r0, =0xFFFF << 16 | HBLANK
        str     r0, [r8, #IE]
        mov     r0, #1
        strh    r0, [r8, #IME]
        mov     r0, #HBLANK_IRQ
        strh    r0, [r10, #DISPSTAT]
        mov     r4, #\turns
        mov     r2, #IWRAM
        mov     lr, pc
        bx      r2
        ldr     r0, =NOTE
        ldr     \register, [r0]
        .endm

        handle_interrupts handler, 0
        ldr     r0, =slide
        ldr     r1, =slide_end
        mov     r2, #IWRAM
1:      ldr     r3, [r0], #4
        str     r3, [r2], #4
        cmp     r0, r1
        bcc     1b

        interrupted_after 0, r5
        interrupted_after 1, r6
        interrupted_after 3, r7
        interrupted_after 4, r9
@ Taken inside the slide each time
        mov     r0, #IWRAM
        add     r0, r0, #slide_nops - slide
        cmp     r5, r0
        movls   r5, #0
        cmp     r9, r0
        movls   r9, #0
        sub     r0, r5, r6
        expect  r0, 16
        sub     r0, r5, r7
        expect  r0, 48
        sub     r0, r5, r9
        expect  r0, 64
        b       end

handler:
        ldr     r1, [sp, #20]                   @ the return address, as the BIOS has pushed it
        ldr     r2, =NOTE
        str     r1, [r2]
        mov     r1, #0
        strh    r1, [r0, #DISPSTAT]
        add     r1, r0, #INTERRUPTS
        mov     r2, #HBLANK
        strh    r2, [r1, #IF]
        bx      lr
        .pool

        .balign 4
slide:
1:      subs    r4, r4, #1                      @ 1 cycle, and 3 for the branch taken
        bpl     1b
slide_nops:
        .rept   1100
        mov     r0, r0
        .endr
        bx      lr
slide_end:

end:
