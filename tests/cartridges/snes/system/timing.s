; Keeps the interrupts, HDMA and the pads busy, and reports on them in battery RAM at each NMI.
; The timer IRQ is due early on line 0, just after the point where a frame ends, and on line 100.

.include "snes.inc"
.include "beam.inc"

report       = $700000
nmi_count    = report + 0
irq_count    = report + 2
irq_line     = report + 4               ; where the beam was in the latest IRQ on the lower line
irq_dot      = report + 6
nmi_line     = report + 8
pad          = report + 10
product      = report + 12
quotient     = report + 14
remainder    = report + 16
launches     = report + 18              ; one byte, never cleared

IRQ_DOT    = 100
LOWER_LINE = 100

.zeropage
next_line: .res 1

.rodata
; Red, green and blue bands of the backdrop, 64 lines each; the last lasts to the end.
bands:
    .byte 64
    .word 0, $001F
    .byte 64
    .word 0, $03E0
    .byte 1
    .word 0, $7C00
    .byte 0

.code
.a8
.i16

.proc main
    ldx #launches - report - 1
    lda #0
:   sta f:report,x
    dex
    bpl :-
    lda launches
    inc
    sta launches

    set WRMPYA, 251
    set WRMPYB, 199
    ldx RDMPYL
    ldy #54321
    sty WRDIVL
    set WRDIVB, 123
    rep #$20
    txa
    sta product
    lda RDDIVL
    sta quotient
    lda RDMPYL
    sta remainder
    sep #$20

    set DMAP0, 3
    set BBAD0, <CGADD
    ldx #bands
    stx A1T0L
    stz A1B0
    set HDMAEN, 1
    set INIDISP, 15

    ldx #IRQ_DOT
    stx HTIMEL
    ldx #0
    stx VTIMEL
    set NMITIMEN, $B1
    cli
:   wai
    bra :-
.endproc

.macro copy from, to
    lda from
    sta to
.endmacro

.macro count counter
    lda counter
    inc
    sta counter
.endmacro

; The handlers only ever interrupt the `wai` above, so they have nothing to save.
.proc nmi
    jsr locate_beam
    lda RDNMI
:   lda HVBJOY                          ; the automatic read
    lsr
    bcs :-
    rep #$20
    count nmi_count
    copy beam_line, nmi_line
    copy JOY1L, pad
    rti
.endproc

.proc irq
    jsr locate_beam
    lda TIMEUP
    lda next_line
    eor #LOWER_LINE
    sta next_line
    sta VTIMEL
    rep #$20
    bne :+
    copy beam_line, irq_line
    copy beam_dot, irq_dot
:   count irq_count
    rti
.endproc
