; snes-play with every layer added to BG2 on the sub screen and, where BG2 has a hole, to a fixed
; colour: colour math on the whole screen.

.include "snes.inc"
.include "layers.inc"

.proc set_up_scene
    set TS, $02
    set CGWSEL, $02
    set CGADSUB, $3F
    set COLDATA, $20 | 3                ; a dark grey-blue
    set COLDATA, $40 | 3
    set COLDATA, $80 | 6
    jmp set_up_layers
.endproc

update_scene = scroll_layers
