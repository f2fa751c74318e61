; A game that waits for V-blank: a little work, then `jmp *` until the NMI handler sends it round
; again; in the next frame a little work, then a poll of a flag in RAM that the handler sets. The
; picture is the backdrop, whose colour the handler changes, and the sound processor is left in its
; boot program.

.include "snes.inc"

WORK_TURNS = 200

.zeropage
frame:       .res 2
vblank_seen: .res 1
sum:         .res 2

.code
.a8
.i16

.proc main
    set NMITIMEN, $80
    set INIDISP, 15
forever:
    jsr work
    stz vblank_seen
poll:
    lda vblank_seen
    beq poll
    jsr work
idle:
    jmp idle
.endproc

.proc work
    ldx #WORK_TURNS
:   txa
    adc sum
    sta sum
    dex
    bne :-
    rts
.endproc

; The interrupt has left P, the return address and the program bank on the stack, in that order
; from the top; A comes on top of them.
RETURN_ADDRESS = 4

.proc nmi
    rep #$20
    .a16
    pha
    lda RDNMI
    inc frame
    sep #$20
    .a8
    stz CGADD
    lda frame
    sta CGDATA
    stz CGDATA
    inc vblank_seen
    rep #$20
    .a16
    lda RETURN_ADDRESS, s
    cmp #main::idle
    bne :+
    lda #main::forever
    sta RETURN_ADDRESS, s
:   pla
    rti
.endproc
