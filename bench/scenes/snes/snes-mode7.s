; A flight over a Mode 7 floor that fills the screen, with a matrix for each line by HDMA.

.include "snes.inc"

SPRITE_COUNT = 32
.include "scene.inc"

HDMA_TABLE_SIZE = 224 * 5 + 1

.proc set_up_scene
    set BGMODE, 7
    set TM, $11
    set_channel 1, DMA_0011, M7A, hdma_tables
    set_channel 2, DMA_0011, M7C, hdma_tables + HDMA_TABLE_SIZE
    rts
.endproc

; The centre stays below the middle of the screen's bottom edge as both move.
.macro follow scroll, centre, distance
    set_twice scroll, frame
    lda frame
    clc
    adc #distance
    sta centre
    lda frame + 1
    adc #0
    sta centre
.endmacro

.proc update_scene
    follow BG1HOFS, M7X, 128
    follow BG1VOFS, M7Y, 255
    set HDMAEN, 1 << 1 | 1 << 2
    rts
.endproc
