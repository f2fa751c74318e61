; snes-play with its other 64 objects used again and again down the screen, as a game does that
; shows more sprites than the console has: in the H-blank of every line, while the lines are drawn,
; the next of them is written just below the line and made the first sprite by priority rotation.
; They are small, 8 pixels a side, so that the lines fit them.

.include "snes.inc"
.include "layers.inc"

DMA_00 = 2                              ; the same register twice
FIRST_REUSED = SPRITE_COUNT             ; the objects from here on move down the screen
REUSED = 128 - FIRST_REUSED

.proc set_up_scene
    set OBSEL, 3                        ; 8 and 16 pixels, tiles at $6000
    lda #$AA                            ; snes-play's sprites large
    ldx #SPRITE_COUNT / 4 - 1
large:
    sta oam_high,x
    dex
    bpl large
    ldx #4 * FIRST_REUSED
next_reused:                            ; a quarter of a ball each, in front of every layer
    txa
    lsr
    and #$0E
    sta oam + 2,x
    lda #$30
    sta oam + 3,x
    inx
    inx
    inx
    inx
    cpx #4 * 128
    bne next_reused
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
; Two runs of 112 lines of the address of the line's object's first word, with priority rotation.
choose_object:
.repeat 2, half
    .byte $80 | 112
    .repeat 112, line
        first_sprite_address FIRST_REUSED + (line + half * 112) .mod REUSED
    .endrepeat
.endrepeat
    .byte 0

; Two runs of 112 lines of the object's place: a new column on each line, two lines below it.
place_object:
.repeat 2, half
    .byte $80 | 112
    .repeat 112, line
        .byte (3 * (line + half * 112)) .mod 256, line + half * 112 + 2
    .endrepeat
.endrepeat
    .byte 0
