; snes-play, with an SA-1 that never waits either.

.include "snes.inc"
.include "sa1.inc"
.include "layers.inc"
.include "sa1_actors.inc"

update_scene = scroll_layers

.proc set_up_scene
    start_sa1 sa1_main
    jmp set_up_layers
.endproc

.proc sa1_main
    enter_sa1
forever:
    jsr sa1_round
    bra forever
.endproc
