@ The internal memory control at 0x04000800 reads what was written but for bits 4 and 6-23,
@ starts at 0x0D000020 and repeats every 64 KiB of the I/O region.
        ldr     r1, =0x04000800
        ldr     r2, [r1]
        expect  r2, 0x0D000020
        mvn     r0, #0
        str     r0, [r1]
        ldr     r2, [r1]
        expect  r2, 0xFF00002F
        ldr     r1, =0x04FF0800
        ldr     r2, [r1]
        expect  r2, 0xFF00002F
        ldr     r1, =0x04010802
        ldrh    r2, [r1]
        expect  r2, 0xFF00
        ldr     r0, =0x0D000020
        str     r0, [r1, #-2]
        ldr     r1, =0x04000804                 @ the rest of the region is open bus
        ldr     r2, [r1]
        ldr     r3, [pc, #-4]                   @ the opcode after the load's, which the bus holds
        cmp     r2, r3
        moveq   r2, #1
        expect  r2, 1
