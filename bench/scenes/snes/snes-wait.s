; A game that waits for V-blank, in the ways of waits.inc. The picture is the backdrop, whose
; colour the NMI handler changes, and the sound processor is left in its boot program.

.include "snes.inc"
.include "waits.inc"

.zeropage
frame: .res 2

.code
.a8
.i16

.proc main
    set NMITIMEN, $80
    set INIDISP, 15
    jmp wait_in_turn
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
    rep #$20
    end_waits RETURN_ADDRESS
    pla
    rti
.endproc
