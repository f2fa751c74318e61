; snes-play with an object below the picture written in the H-blank of every line and made the
; first sprite by priority rotation, while the lines are drawn: snes-sprite-lines without the
; screen turned off, as a game does that moves its sprites between lines or rotates their
; priority on each.

.include "snes.inc"
.include "layers.inc"

DMA_00 = 2                              ; the same register twice
FIRST_HIDDEN = SPRITE_COUNT             ; the objects from here on lie below the picture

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
        object .set FIRST_HIDDEN + (line + half * 112) .mod (128 - FIRST_HIDDEN)
        .byte <(2 * object), $80 | >(2 * object)
    .endrepeat
.endrepeat
    .byte 0

; The object's horizontal position, a new one on each line, and its vertical one, below the picture.
place_object:
.repeat 2, half
    .byte $80 | 112
    .repeat 112, line
        .byte line + half * 112, BELOW_SCREEN
    .endrepeat
.endrepeat
    .byte 0
