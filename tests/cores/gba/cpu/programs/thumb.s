        add     r0, pc, #1
        bx      r0
        .thumb

@ Flags that only the target of "add pc" looks at
        movs    r0, #0
        movs    r1, #2
        cmp     r0, #0
        add     pc, r1
        nop
        cmp     r0, #1                          @ skipped, but it seems to kill the flags
        beq     1f
        movs    r0, #1
1:      expect  r0, 0

@ POP and MOV into r15 stay in Thumb state
        ldr     r0, =a
        push    {r0}
        pop     {pc}
a:      ldr     r0, =b
        mov     pc, r0
b:      movs    r1, #3
        expect  r1, 3

@ An empty list stores r15 alone, below SP as if it were all sixteen registers, and moves SP by 64.
@ A stored r15 is one fetch further on than one that is read
        mov     r2, sp
        subs    r3, r2, #0
        subs    r3, #0x40
        movs    r1, #0
        str     r1, [r3]
g:      .inst.n 0xB400                          @ push {}
        mov     r0, sp
        subs    r0, r2, r0
        expect  r0, 0x40
        ldr     r0, [r3]
        expect  r0, g + 6
        mov     sp, r2

@ A load of one loads r15 alone, a branch, from the lowest of the sixteen words
        ldr     r0, =h
        str     r0, [r2]
        movs    r1, #0
        .inst.n 0xBC00                          @ pop {}
        movs    r1, #1
h:      mov     r0, sp
        subs    r0, r0, r2
        expect  r0, 0x40
        expect  r1, 0
        mov     sp, r2
        adds    r3, r2, #0
        ldr     r0, =k
        str     r0, [r3]
        .inst.n 0xCB00                          @ ldmia r3!, {}
        movs    r1, #1
k:      subs    r0, r3, r2
        expect  r0, 0x40
        expect  r1, 0

@ The two halves of BL, apart and entered in the middle
        ldr     r0, =d - 8
        mov     lr, r0
        .inst.n 0xF804
c:      nop
d:      mov     r0, lr
        expect  r0, c + 1
e:      .inst.n 0xF7FF
        mov     r0, lr
        expect  r0, e + 4 - 0x1000
        ldr     r0, =f
        mov     lr, r0
        b       1f
        .inst.n 0xF123
1:      .inst.n 0xF800
f:      movs    r0, #9
        expect  r0, 9

@ A written-back base is stored as it was only when it comes first
        ldr     r1, =0x02000000
        .inst.n 0xC103                          @ stmia r1!, {r0, r1}
        subs    r1, #4
        ldr     r0, [r1]
        expect  r0, 0x02000008

@ Open bus, and calls into the BIOS that return to Thumb state
        ldr     r0, =0x01000000
        ldr     r1, [r0]
        nop
        movs    r2, #0x42
        expect  r1, 0x22422242
        movs    r0, #100
        movs    r1, #7
        swi     6
        expect  r0, 14
        movs    r4, #77
        swi     1
        expect  r4, 77

@ One address run in both instruction sets
        ldr     r2, =both + 1
        bl      call_r2
        expect  r0, 1
        subs    r2, #1
        bl      call_r2
        expect  r0, 2
        b       end

call_r2:
        bx      r2
        .balign 4
both:   .inst.n 0x2001, 0xE003                  @ movs r0, #1; b 1f. In ARM: and r2, r3, r1
        .arm
        mov     r0, #2
        bx      lr
        .thumb
1:      bx      lr
end:
