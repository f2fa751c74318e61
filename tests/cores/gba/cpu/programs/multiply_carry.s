@ The carry that a long multiply leaves, from a console's measures. Each row starts with the other
@ carry, so that a kept flag shows.
        .macro  carry_after multiply, multiplicand, multiplier, carry
        ldr     r1, =\multiplicand
        ldr     r2, =\multiplier
        msr     cpsr_f, #(1 - \carry) << 29
        \multiply r4, r5, r1, r2
        movcs   r0, #1
        movcc   r0, #0
        expect  r0, \carry
        .endm

        carry_after smulls, 0xFFFFFFFF, 0x7FFFFFFF, 1
        carry_after smulls, 0x7FFFFFFF, 0x7FFFFFFF, 0
        carry_after smulls, 0x00000000, 0x80000000, 1
        carry_after smulls, 0x80000000, 0x80000000, 0
        carry_after smulls, 0xFFFFFFFF, 0xFFFFFFFF, 0
        carry_after smulls, 0x80000001, 0x00000001, 0
        carry_after umulls, 0xFFFFFFFF, 0xFFFFFFFF, 1
        carry_after umulls, 0x80000000, 0xFFFFFFFF, 0
        carry_after umulls, 0x7FFFFFFF, 0x80000000, 0
        carry_after umulls, 0x80000001, 0x80000000, 1
        carry_after umulls, 0x80000000, 0x7FFFFFFF, 1
        carry_after umulls, 0x00000001, 0x80000001, 0
        carry_after umulls, 0x00000000, 0x80000000, 0
