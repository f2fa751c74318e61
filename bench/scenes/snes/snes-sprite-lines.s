; snes-play with the screen off in the H-blank of every line while an object below the picture is
; written and made the first sprite, as a game does that moves its sprites between lines or
; rotates their priority on each.

.include "snes.inc"
.include "layers.inc"

DMA_00 = 2                              ; the same register twice
DMA_0123 = 4                            ; four registers in a row

FIRST_HIDDEN = SPRITE_COUNT             ; the objects from here on lie below the picture

; The address of the line's object's first word, with priority rotation.
.macro hidden_object_address line
    first_sprite_address FIRST_HIDDEN + (line) .mod (128 - FIRST_HIDDEN)
.endmacro

.proc set_up_scene
    set_channel 2, DMA_0123, INIDISP, blank_and_choose
    set_channel 3, DMA_00, OAMDATA, place_object
    set_channel 4, DMA_0, INIDISP, show
    jmp set_up_layers
.endproc

.proc update_scene
    jsr scroll_layers
    set HDMAEN, 1 << 1 | 1 << 2 | 1 << 3 | 1 << 4
    rts
.endproc

.rodata
; Two runs of 112 lines of the screen off, the sprites' size and tiles as they are, and the address
; of an object's first word with priority rotation: another hidden object for each line.
blank_and_choose:
.repeat 2, half
    .byte $80 | 112
    .repeat 112, line
        .byte $8F, $60 | 3
        hidden_object_address line + half * 112
    .endrepeat
.endrepeat
    .byte 0

show:
.repeat 2
    .byte $80 | 112
    .repeat 112
        .byte $0F
    .endrepeat
.endrepeat
    .byte 0

; Two runs of 112 lines of the object's horizontal position, a new one on each line, and its
; vertical one, below the picture.
place_object:
.repeat 2, half
    .byte $80 | 112
    .repeat 112, line
        .byte line + half * 112, BELOW_SCREEN
    .endrepeat
.endrepeat
    .byte 0
