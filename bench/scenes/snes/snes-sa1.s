; snes-play, with an SA-1 that never waits either. It does what games give it to do: it moves actors
; that lie in BW-RAM, tests them against boxes in I-RAM, and scales their positions.

.include "snes.inc"
.include "sa1.inc"
.include "layers.inc"

ACTOR_COUNT = 64
BOX_COUNT = 4
BOX_SIZE = $4000

; The SA-1's direct page
sa1_seed = $00
here     = $02
hits     = $04
boxes    = $10

actor_position = BWRAM_WINDOW
actor_speed    = BWRAM_WINDOW + 2 * ACTOR_COUNT
actor_scaled   = BWRAM + 4 * ACTOR_COUNT

update_scene = scroll_layers

.proc set_up_scene
    start_sa1 sa1_main
    jmp set_up_layers
.endproc

.proc sa1_main
    enter_sa1
forever:
    ldx #2 * (BOX_COUNT - 1)
:   jsr sa1_random
    sta boxes,x
    dex
    dex
    bpl :-
    ldx #2 * (ACTOR_COUNT - 1)
:   jsr move_actor
    jsr count_hits
    jsr scale_actor
    dex
    dex
    bpl :-
    bra forever
.endproc

.proc sa1_random
    lda sa1_seed
    asl
    asl
    sec
    adc sa1_seed
    sta sa1_seed
    xba
    rts
.endproc

.proc move_actor
    jsr sa1_random
    and #$000F
    adc actor_speed,x
    and #$03FF
    sta actor_speed,x
    clc
    adc actor_position,x
    sta actor_position,x
    sta here
    rts
.endproc

.proc count_hits
    ldy #2 * (BOX_COUNT - 1)
next_box:
    lda here
    sec
    sbc boxes,y
    cmp #BOX_SIZE
    bcs :+
    inc hits
:   dey
    dey
    bpl next_box
    rts
.endproc

.proc scale_actor
    lda here
    sta MA
    lda hits
    sta MB
    nop                                 ; the real unit takes five cycles
    lda MR + 2
    sta f:actor_scaled,x
    rts
.endproc
