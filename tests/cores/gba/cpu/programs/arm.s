@ What the random comparison has to leave out, with values from the processor's manual.
        ldr     r0, =0x02000000

@ r15 as a stored value and beside a shift by a register
a:      str     pc, [r0]
        ldr     r1, [r0]
        expect  r1, a + 12
b:      stm     r0, {r1, pc}
        ldr     r1, [r0, #4]
        expect  r1, b + 12
c:      push    {r1, pc}
        pop     {r1, r2}
        expect  r2, c + 12
        mov     r2, #0
d:      .inst   0xE1B0121F                      @ movs r1, pc, lsl r2
        expect  r1, d + 12
        mov     r3, #4
e:      .inst   0xE19F1213                      @ orrs r1, pc, r3, lsl r2
        expect  r1, (e + 8 - _start) | 0x08000004

@ A base inside its own list
        mov     r1, r0
        .inst   0xE8A10003                      @ stmia r1!, {r0, r1}
        ldr     r2, [r0, #4]
        expect  r2, 0x02000008
        mov     r1, r0
        .inst   0xE8B10003                      @ ldmia r1!, {r0, r1}
        expect  r1, 0x02000008
@ An empty list loads r15 alone, and the base moves on as if all sixteen registers were listed
        mov     r1, r0
        ldr     r2, =1f
        str     r2, [r0]
        mov     r3, #0
        .inst   0xE8B10000                      @ ldmia r1!, {}
        mov     r3, #1
1:      str     r0, [r0]
        expect  r1, 0x02000040
        expect  r3, 0

@ A block transfer ignores the low bits of its address, and keeps them in the base
        add     r1, r0, #3
        ldmia   r1!, {r2}
        expect  r2, 0x02000000
        expect  r1, 0x02000007

@ Loads of r15 stay in ARM state; BX to a halfway address rounds up
        mov     r1, #0
        ldr     pc, =f + 1
        mov     r1, #1
f:      ldr     r2, =g - 2
        bx      r2
        mov     r1, #2
g:      expect  r1, 0

@ Encodings that do nothing, and condition 15
        .inst   0xE7F000F0, 0xEE010F10, 0xED900100
        swi     0x2B0000
        .inst   0xF3A01005                      @ mov r1, #5
        expect  r1, 5

@ The divisions
        ldr     r0, =-1234
        mov     r1, #10
        swi     0x060000
        expect  r0, -123
        expect  r1, -4
        expect  r3, 123
        mov     r0, #7
        mov     r1, #100
        swi     0x070000
        expect  r0, 14
        expect  r1, 2
        mov     r1, #0
        swi     0x060000                        @ must not trap

@ Banks. FIQ mode is left for another mode than it came from.
        mov     r8, #1
        mov     lr, #2
        msr     cpsr_c, #0xD1
        expect  sp, 0x03007FA0
        mov     r8, #3
        mov     lr, #4
        msr     cpsr_c, #0xD3
        expect  r8, 1
        expect  sp, 0x03007FE0
        msr     cpsr_c, #0xD1
        expect  r8, 3
        expect  lr, 4

@ The user bank, seen from FIQ mode
        ldr     r0, =0x02000000
        stm     r0, {r0, r8, sp, lr}^
        ldm     r0, {r1-r4}
        expect  r2, 1
        expect  r3, 0x03007F00
        expect  r4, 2
        mov     r1, #5
        mov     r2, #6
        stm     r0, {r1, r2}
        ldm     r0, {r8, lr}^
        expect  r8, 3
        expect  lr, 4

@ A return by LDM restores the flags, the mode and the instruction set
        ldr     r1, =0x9000003F
        msr     spsr_cxsf, r1
        ldr     r1, =h
        push    {r0, r1}
        ldmfd   sp!, {r2, pc}^
        .thumb
h:      bx      pc
        nop
        .arm
        mrs     r1, cpsr
        expect  r1, 0x9000001F
        expect  r8, 5
        expect  lr, 6

@ An addition into r15 keeps its result, and the restored state wins over the address's low bits
        msr     cpsr_c, #0xD2
        msr     spsr_fc, #0x1F
        ldr     lr, =i - 3
        adds    pc, lr, #4
        mov     r8, #0
i:      expect  r8, 5

@ Mode bits that name no mode still have an SPSR
        msr     cpsr_c, #0xC5
        msr     spsr_c, #0x77
        mrs     r1, spsr
        msr     cpsr_c, #0x1F
        expect  r1, 0x77
        expect  sp, 0x03007F00

@ A stack transfer at the very end of IWRAM harms nothing
        ldr     sp, =0x03007FFC
        stmia   sp, {r0-r12}
        ldmia   sp, {r0-r12}
        expect  r8, 5
