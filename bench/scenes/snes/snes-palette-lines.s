; snes-play with a colour of its own for each line by HDMA besides the backdrop: a colour of the
; backgrounds on one line, of the sprites on the next, as a picture with a palette for each line.

.include "snes.inc"
.include "layers.inc"

layers_and_channel_2 DMA_0011, CGADD, colour_table

.rodata
; Two runs of 112 lines of an address, twice, and a colour. Lines take turns between a colour of
; BG1's and BG2's palettes and one of the sprites'.
colour_table:
.repeat 2, half
    .byte $80 | 112
    .repeat 112, line
        index .set (line * 37 + half * 11) .mod 127 + 1 + (line .mod 2) * 128
        colour .set (line * 5 + half * 300) .mod $8000
        .byte index, index, <colour, >colour
    .endrepeat
.endrepeat
    .byte 0
