@ The cycle that reads a shift's amount moves r15 on: beside a shift by a register it reads 12
@ bytes ahead, as Rn and as Rm, and 8 otherwise.
        mov     r0, #0
1:      .word   0xE08F1010                      @ add r1, pc, r0, lsl r0
        expect  r1, 1b + 12
2:      .word   0xE1A0101F                      @ mov r1, pc, lsl r0
        expect  r1, 2b + 12
3:      .word   0xE08F1000                      @ add r1, pc, r0
        expect  r1, 3b + 8
        mov     r0, #1
4:      .word   0xE09F1010                      @ adds r1, pc, r0, lsl r0
        expect  r1, 4b + 12 + 2
