; snes-play with a brightness of its own on every line by HDMA, as a fade's gradient has.

.include "snes.inc"
.include "layers.inc"

BRIGHTNESS_PERIOD = 22                  ; lines from the darkest to the darkest again

layers_and_channel_2 DMA_0, INIDISP, brightness_table

.rodata
; Two runs of 112 lines of one byte each: 4 to 15 and back, so that no two lines in a row agree.
brightness_table:
.repeat 2
    .byte $80 | 112
    .repeat 112, line
        distance .set line .mod BRIGHTNESS_PERIOD - BRIGHTNESS_PERIOD / 2
        .byte 15 - distance * (1 - 2 * (distance < 0))
    .endrepeat
.endrepeat
    .byte 0
