; Waits in each of the ways that the console's processor may skip: a poll of a flag in RAM that the
; NMI handler sets, then `jmp *` and `bra *`, which only an interrupt handler can move on, one frame
; each, while the music plays. A timer IRQ late on a line changes the backdrop there, so the picture
; shows where it came; every NMI and IRQ notes where the beam was in battery RAM.

.include "snes.inc"
SOUND_TICK = 1760
.include "stage.inc"

log         = $700000                   ; line and dot at each interrupt, IRQs with bit 15 set
LOG_SIZE    = $1000
IRQ_LINE    = 100
IRQ_DOT     = 200
FROM_IRQ    = $8000
WORK_TURNS  = 300

.zeropage
vblank_seen: .res 1
log_at:      .res 2
beam_line:   .res 2
beam_dot:    .res 2
sum:         .res 2

.code
.a8
.i16

.proc main
    jsr load_stage
    set BGMODE, 1
    set BG1SC, $50 | 1
    set BG12NBA, $20
    set TM, $01
    set INIDISP, 15
    ldx #IRQ_DOT
    stx HTIMEL
    ldx #IRQ_LINE
    stx VTIMEL
    set NMITIMEN, $B1
    cli
forever:
    jsr work
    stz vblank_seen
poll:
    lda vblank_seen
    beq poll
    jsr work
jump_to_itself:
    jmp jump_to_itself
branch_to_itself:
    bra branch_to_itself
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

.macro read_counter register, variable
    lda register
    sta variable
    lda register
    and #1
    sta variable + 1
.endmacro

; Appends the beam's position, with `flag` added to the line.
.macro note_beam flag
    .a8
    lda SLHV
    read_counter OPVCT, beam_line
    read_counter OPHCT, beam_dot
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

; Sends the program on from a wait that only this can end.
.macro replace_return from, to
    .local keep
    lda RETURN_ADDRESS, s
    cmp #from
    bne keep
    lda #to
    sta RETURN_ADDRESS, s
keep:
.endmacro

.proc nmi
    save_registers
    note_beam 0
    lda RDNMI
    stz CGADD
    stz CGDATA
    stz CGDATA
    inc vblank_seen
    rep #$20
    .a16
    replace_return main::branch_to_itself, main::forever
    replace_return main::jump_to_itself, main::branch_to_itself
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
