; snes-play whose main program, in place of a game's logic, stores X 16 bits wide to $20FF: its
; low byte to an address that no device answers, its high byte to INIDISP with the brightness
; that it already has, as a game does that writes its registers in words.

OWN_WORK = 1

.include "snes.inc"
.include "layers.inc"

set_up_scene = set_up_layers
update_scene = scroll_layers

.a16
.proc work
    ldx #15 << 8
    ldy #64
store:
    stx INIDISP - 1
    dey
    bne store
    rts
.endproc
.a8
