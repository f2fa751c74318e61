; snes-play with an object below the picture written in the H-blank of every line and made the
; first sprite by priority rotation, while the lines are drawn: snes-sprite-lines without the
; screen turned off, as a game does that moves its sprites between lines or rotates their
; priority on each.

.include "snes.inc"
.include "layers.inc"
.include "hidden_object.inc"

DMA_00 = 2                              ; the same register twice

.proc set_up_scene
    set_channel 2, DMA_01, OAMADDL, choose_object
    set_channel 3, DMA_00, OAMDATA, place_object
    jmp set_up_layers
.endproc

.proc update_scene
    jsr scroll_layers
    set HDMAEN, 1 << 1 | 1 << 2 | 1 << 3
    rts
.endproc

.rodata
; Two runs of 112 lines of the address of an object's first word, with priority rotation: another
; hidden object for each line.
choose_object:
.repeat 2, half
    .byte $80 | 112
    .repeat 112, line
        hidden_object_address line + half * 112
    .endrepeat
.endrepeat
    .byte 0
