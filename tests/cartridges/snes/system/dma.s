; General DMA against the beam and against HDMA, in one of three scenes that SCENE chooses. The
; picture is the white backdrop, whose brightness shows what reached INIDISP on each line. Every NMI
; is counted in battery RAM.
;
; SCENE_HDMA:   HDMA on channel 1 sets INIDISP from a table. An IRQ on line 40 of each frame starts
;               DMA on channels 0 and 1: 2 KiB to work RAM, and 64 KiB (a count of 0) from the
;               channel's table address to INIDISP, which HDMA ends before it sends a byte.
; SCENE_LINES:  an IRQ at the start of line 100 sends LIT_BYTES of brightness 15 and then darkness to
;               INIDISP, the change falling in the H-blank of line 102.
; SCENE_FRAMES: three transfers of 64 KiB in one go (video RAM, work RAM, colours), which outlast
;               four frames, each frame after an NMI. The beam before and after them is noted.

.include "snes.inc"
.include "beam.inc"

SCENE_HDMA   = 1
SCENE_LINES  = 2
SCENE_FRAMES = 3

report       = $700000
nmi_count    = report + 0
start_line   = report + 2               ; SCENE_FRAMES: the beam as the transfers start
start_dot    = report + 4
end_line     = report + 6               ; and once they are over
end_dot      = report + 8
transfers    = report + 10              ; how many have ended

START_LINE = 40                         ; SCENE_HDMA
IRQ_LINE   = 100                        ; SCENE_LINES
LIT_BYTES  = 453
DARK_BYTES = 64

.zeropage
frame_seen: .res 1

.rodata
; Brightness by line: 80 lit, 80 dark, then lit to the end.
brightness:
    .byte 80, $0F
    .byte 80, $00
    .byte 1, $0F
    .byte 0

.code
.a8
.i16

.proc main
    ldx #transfers - report + 1
    lda #0
:   sta f:report,x
    dex
    bpl :-
    stz CGADD
    lda #$FF
    sta CGDATA
    lda #$7F
    sta CGDATA
    stz TM                              ; the backdrop alone
    set INIDISP, $0F
    jsr set_up
    set NMITIMEN, NMI_AND_IRQ
    cli
forever:
    wai
    lda frame_seen                      ; not after an IRQ
    beq forever
    stz frame_seen
    jsr every_frame
    bra forever
.endproc

.if SCENE = SCENE_HDMA

NMI_AND_IRQ = $A1                       ; and the V timer

.proc set_up
    stz DMAP0                           ; channel 0: ROM to work RAM, through its port
    set BBAD0, <WMDATA
    stz A1B0
    stz DMAP0 + $10                     ; channel 1: HDMA and DMA to INIDISP
    stz BBAD0 + $10
    ldx #brightness
    stx A1T0L + $10
    stz A1B0 + $10
    set HDMAEN, 2
    ldx #START_LINE
    stx VTIMEL
    rts
.endproc

.proc every_frame
    rts
.endproc

; Half-way through the first block of the table, starts both channels.
.proc irq
    lda TIMEUP
    ldx #$2000
    stx WMADDL
    stz WMADDH
    ldx #$8000
    stx A1T0L
    ldx #$0800
    stx DAS0L
    ldx #0
    stx DAS0L + $10
    set MDMAEN, 3
    rti
.endproc

.elseif SCENE = SCENE_LINES

NMI_AND_IRQ = $A1                       ; and the V timer

.rodata
lit_then_dark:
    .res LIT_BYTES, $0F
    .res DARK_BYTES, $00

.code
.proc set_up
    stz DMAP0
    stz BBAD0                           ; INIDISP
    ldx #IRQ_LINE
    stx VTIMEL
    rts
.endproc

.proc every_frame
    set INIDISP, $0F                    ; lit again, from the NMI on
    rts
.endproc

.proc irq
    lda TIMEUP
    ldx #lit_then_dark
    stx A1T0L
    stz A1B0
    ldx #LIT_BYTES + DARK_BYTES
    stx DAS0L
    set MDMAEN, 1
    rti
.endproc

.elseif SCENE = SCENE_FRAMES

NMI_AND_IRQ = $81

.proc set_up
    set VMAIN, $80
    set DMAP0, 1                        ; channel 0: the bank to video RAM
    set BBAD0, <VMDATAL
    stz DMAP0 + $10                     ; channel 1: to work RAM, through its port
    set BBAD0 + $10, <WMDATA
    stz DMAP0 + $20                     ; channel 2: to the colours
    set BBAD0 + $20, <CGDATA
    rts
.endproc

.macro note_beam line, dot
    jsr locate_beam
    rep #$20
    lda beam_line
    sta line
    lda beam_dot
    sta dot
    sep #$20
.endmacro

.proc every_frame
    ldx #0
    stx VMADDL
    stx WMADDL
    set WMADDH, 1
    stz CGADD
    ldx #$8000
    stx A1T0L
    stx A1T0L + $10
    stx A1T0L + $20
    set A1B0, 1
    sta A1B0 + $10
    sta A1B0 + $20
    ldx #0                              ; 64 KiB each
    stx DAS0L
    stx DAS0L + $10
    stx DAS0L + $20
    note_beam start_line, start_dot
    set MDMAEN, 7
    note_beam end_line, end_dot
    rep #$20
    lda transfers
    inc
    sta transfers
    sep #$20
    rts
.endproc

; What the transfers copy: a pattern, so that the backdrop changes as the colours are written.
.segment "BANK1"
.repeat $8000, i
    .byte <(i * 7 + i / 256)
.endrep

.else
.error "SCENE must choose a scene"
.endif

.code
.proc nmi
    rep #$20
    pha
    lda nmi_count
    inc
    sta nmi_count
    pla
    sep #$20
    pha
    lda RDNMI
    lda #1
    sta frame_seen
    pla
    rti
.endproc
