; snes-play with the screen blanked and shown again in the H-blank of every line, as a game does
; that hides the top of the screen or loads video memory between lines.

.include "snes.inc"
.include "layers.inc"

DMA_00 = 2                              ; the same register twice

layers_and_channel_2 DMA_00, INIDISP, blank_and_show

.rodata
; Two runs of 112 lines, each of them blanked and then shown at full brightness.
blank_and_show:
.repeat 2
    .byte $80 | 112
    .repeat 112
        .byte $8F, $0F
    .endrepeat
.endrepeat
    .byte 0
