; snes-play, with an SA-1 that does a round of its work when the console asks, once a frame, and
; waits for the next request in a branch to itself.

.include "snes.inc"
.include "sa1.inc"
.include "layers.inc"
.include "sa1_actors.inc"

FROM_OTHER = $80

.proc set_up_scene
    ldx #sa1_irq
    stx CIV
    start_sa1 sa1_main
    jmp set_up_layers
.endproc

.proc update_scene
    set CCNT, FROM_OTHER
    jmp scroll_layers
.endproc

.proc sa1_main
    enter_sa1
    sep #$20
    .a8
    set CIE, FROM_OTHER
    rep #$20
    .a16
    cli
forever:
    bra forever
.endproc

.proc sa1_irq
    rep #$30
    pha
    phx
    phy
    sep #$20
    .a8
    set CIC, FROM_OTHER
    rep #$20
    .a16
    jsr sa1_round
    ply
    plx
    pla
    rti
.endproc
