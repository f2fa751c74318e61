@ Written with all ones (0x7FFF to DMA control), each register reads back only the bits that the
@ console keeps: unused and write-only bits read 0.
        .equ    IO, 0x04000000

        .macro  reads_back offset, written, expected, hidden=0
        ldr     r1, =IO + \offset
        ldr     r0, =\written
        strh    r0, [r1]
        ldrh    r2, [r1]
        bic     r2, r2, #\hidden
        expect  r2, \expected
        .endm

        mrs     r0, cpsr
        orr     r0, r0, #0x80                   @ no interrupts, with IME and IE all set below
        msr     cpsr_c, r0

        reads_back 0x084, 0xFFFF, 0x0080        @ SOUNDCNT_X, before any channel plays
        reads_back 0x000, 0xFFFF, 0xFFF7        @ DISPCNT
        reads_back 0x004, 0xFFFF, 0xFF38, 7     @ DISPSTAT, but for the status the timing sets
        reads_back 0x048, 0xFFFF, 0x3F3F        @ WININ
        reads_back 0x04A, 0xFFFF, 0x3F3F        @ WINOUT
        reads_back 0x050, 0xFFFF, 0x3FFF        @ BLDCNT
        reads_back 0x052, 0xFFFF, 0x1F1F        @ BLDALPHA
        reads_back 0x060, 0xFFFF, 0x007F        @ SOUND1CNT_L
        reads_back 0x062, 0xFFFF, 0xFFC0        @ SOUND1CNT_H
        reads_back 0x064, 0xFFFF, 0x4000        @ SOUND1CNT_X
        reads_back 0x068, 0xFFFF, 0xFFC0        @ SOUND2CNT_L
        reads_back 0x06C, 0xFFFF, 0x4000        @ SOUND2CNT_H
        reads_back 0x070, 0xFFFF, 0x00E0        @ SOUND3CNT_L
        reads_back 0x072, 0xFFFF, 0xE000        @ SOUND3CNT_H
        reads_back 0x074, 0xFFFF, 0x4000        @ SOUND3CNT_X
        reads_back 0x078, 0xFFFF, 0xFF00        @ SOUND4CNT_L
        reads_back 0x07C, 0xFFFF, 0x40FF        @ SOUND4CNT_H
        reads_back 0x080, 0xFFFF, 0xFF77        @ SOUNDCNT_L
        reads_back 0x088, 0xFFFF, 0xC3FE        @ SOUNDBIAS
        reads_back 0x0BA, 0x7FFF, 0x77E0        @ DMA0CNT_H to DMA2CNT_H
        reads_back 0x0C6, 0x7FFF, 0x77E0
        reads_back 0x0D2, 0x7FFF, 0x77E0
        reads_back 0x0DE, 0x7FFF, 0x7FE0        @ DMA3CNT_H
        reads_back 0x102, 0xFFFF, 0x00C7        @ TM0CNT_H to TM3CNT_H
        reads_back 0x106, 0xFFFF, 0x00C7
        reads_back 0x10A, 0xFFFF, 0x00C7
        reads_back 0x10E, 0xFFFF, 0x00C7
        reads_back 0x132, 0xFFFF, 0xC3FF        @ KEYCNT
        reads_back 0x200, 0xFFFF, 0x3FFF        @ IE
        reads_back 0x204, 0xFFFF, 0x5FFF        @ WAITCNT, whose timing stays as it is
        reads_back 0x208, 0xFFFF, 0x0001        @ IME

        ldr     r1, =IO + 0x200
        mov     r0, #0
        strh    r0, [r1, #8]                    @ IME
        strh    r0, [r1]                        @ IE
        b       1f
        .pool
1:
