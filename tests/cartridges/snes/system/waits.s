; Waits in each of the ways of waits.inc while the music plays. The picture is the backdrop, which
; a timer IRQ late on a line changes there, so that it shows where the IRQ came; every NMI and IRQ
; notes where the beam was in battery RAM.

.include "snes.inc"
SOUND_TICK = 1760
.include "stage.inc"
.include "waits.inc"
.include "beam.inc"

log         = $700000                   ; line and dot at each interrupt, IRQs with bit 15 set
LOG_SIZE    = $1000
IRQ_LINE    = 100
IRQ_DOT     = 200
FROM_IRQ    = $8000

.zeropage
log_at: .res 2

.code
.a8
.i16

.proc main
    jsr load_stage
    set INIDISP, 15
    ldx #IRQ_DOT
    stx HTIMEL
    ldx #IRQ_LINE
    stx VTIMEL
    set NMITIMEN, $B1
    cli
    jmp wait_in_turn
.endproc

; Appends the beam's position, with `flag` added to the line.
.macro note_beam flag
    .a8
    jsr locate_beam
    rep #$20
    .a16
    ldx log_at
    cpx #LOG_SIZE
    bcs :+
    lda beam_line
    ora #flag
    sta f:log,x
    lda beam_dot
    sta f:log + 2,x
    inx
    inx
    inx
    inx
    stx log_at
:   sep #$20
    .a8
.endmacro

; The interrupt has left P, the return address and the program bank on the stack, in that order
; from the top; A, X and Y come on top of them.
RETURN_ADDRESS = 8

.macro save_registers
    rep #$30
    pha
    phx
    phy
    sep #$20
.endmacro

.macro restore_registers
    rep #$30
    ply
    plx
    pla
.endmacro

.proc nmi
    save_registers
    note_beam 0
    lda RDNMI
    stz CGADD
    stz CGDATA
    stz CGDATA
    rep #$20
    end_waits RETURN_ADDRESS
    restore_registers
    rti
.endproc

.a8
.proc irq
    save_registers
    note_beam FROM_IRQ
    lda TIMEUP
    stz CGADD
    lda #$1F
    sta CGDATA
    stz CGDATA
    restore_registers
    rti
.endproc
