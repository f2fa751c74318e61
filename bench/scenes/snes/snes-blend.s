; snes-play with every layer half added to BG2 on the sub screen, and a moving window that takes
; BG1 off the main screen.

.include "snes.inc"
.include "layers.inc"

WINDOW_WIDTH = 64

.proc set_up_scene
    set TS, $02
    set CGWSEL, $02
    set CGADSUB, $7F
    set W12SEL, $02
    set TMW, $01
    jmp set_up_layers
.endproc

.proc update_scene
    lda frame
    and #$7F
    ora #1
    sta WH0
    clc
    adc #WINDOW_WIDTH - 1
    sta WH1
    jmp scroll_layers
.endproc
