@ The handler notes where and how the program was interrupted.
        .equ    IO, 0x04000000
        .equ    DMA2, IO + 0xC8
        .equ    DMA3, IO + 0xD4
        .equ    NOTES, 0x02000000
        .equ    ONE_WORD_WITH_IRQ, 0xC4000001

        mov     r10, #IO
        ldr     r0, =handler
        str     r0, [r10, #-4]
        ldr     r0, =0x0C01                     @ DMA 2 and 3, V-blank
        str     r0, [r10, #0x200]
        mov     r0, #1
        str     r0, [r10, #0x208]
        ldr     r9, =NOTES
        add     r0, r9, #0x100
        add     r1, r9, #0x200
        ldr     r2, =ONE_WORD_WITH_IRQ

@ A store that raises an interrupt: the flags are the live ones
        ldr     r3, =DMA3
        msr     cpsr_f, #0xA0000000
        stm     r3, {r0-r2}
a:      mrs     r7, cpsr
        ldm     r9, {r4-r6}
        expect  r4, a + 4
        expect  r5, 0xA000001F
        expect  r7, 0xA000001F

@ One raised by an inner word comes after the last, which sets DMA3's source to a word of 0x55
        add     r4, r9, #0x380
        mov     r3, #0x55
        str     r3, [r4]
        ldr     r3, =DMA2
        stm     r3, {r0-r2, r4}
b:      ldm     r9, {r4-r6}
        expect  r4, b + 4
        expect  r6, 0x55

@ One raised by a transfer that another transfer has started
        str     r2, [r9, #0x300]
        add     r4, r9, #0x300
        ldr     r5, =DMA2 + 8
        ldr     r6, =0x84000001
        ldr     r3, =DMA3
        stm     r3, {r4-r6}
nested: ldr     r4, [r9]
        expect  r4, nested + 4

@ A pending one is taken by the MSR that lets it in
        msr     cpsr_c, #0x9F
        ldr     r3, =DMA3
        stm     r3, {r0-r2}
        msr     cpsr_c, #0x1F
c:      ldr     r4, [r9]
        expect  r4, c + 4

@ Only the BIOS halts: a store of the game's to HALTCNT, by a byte or by an inner word, leaves the
@ processor running before V-blank
        mov     r0, #8
        strh    r0, [r10, #4]
        strb    r10, [r10, #0x301]
        ldr     r4, [r9]
        ldrh    r5, [r10, #6]
        expect  r4, c + 4
        cmp     r5, #160
        movlo   r5, #0
        expect  r5, 0
        add     r3, r10, #0x300
        stm     r3, {r0, r1}
        ldr     r4, [r9]
        expect  r4, c + 4

@ The BIOS reads its own data, and leaves its last opcode on the bus
        swi     0x050000
        ldrh    r5, [r10, #6]
        expect  r5, 160
        mov     r0, #0
        ldr     r0, [r0]
        expect  r0, 0xE55EC002
        b       end

@ It notes the return address, as the BIOS has pushed it, the status and, by a copy of DMA3, the word
@ at DMA3's source, which cannot be read.
handler:
        ldr     r1, [sp, #20]
        mrs     r2, spsr
        ldr     r12, =NOTES
        stm     r12, {r1-r2}
        add     r3, r12, #8
        str     r3, [r0, #DMA3 - IO + 4]
        ldr     r3, =0x84000001
        str     r3, [r0, #DMA3 - IO + 8]
        add     r1, r0, #0x200
        ldrh    r2, [r1, #2]
        strh    r2, [r1, #2]
        strh    r2, [r0, #-8]
        bx      lr
end:
