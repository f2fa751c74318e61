; A different picture on every line, made as games make them: HDMA on all eight channels and an
; H-IRQ give the picture unit's registers new values from random streams on every line. The lines
; of a frame so run through the BG modes (Mode 7 and hi-res among them), BG3 priority, brightness
; and forced blank, mosaic, scrolls or the Mode 7 matrix, the main and sub screens and their
; windows, window positions and logic, colour math and the fixed colour, pseudo hi-res, interlace,
; overscan and EXTBG, M7SEL, colour 0 and other colours, and the OAM address with priority
; rotation. Each frame starts the streams elsewhere, from a seed made of its number, so no two
; frames are alike. Video memory holds transparent, opaque and mixed rows of tiles; half of the
; sprites crowd into 32 lines, more than a line can show. line_assets.py writes the streams, and
; says what values they take: mostly those that games use, now and then any.

.include "snes.inc"

STREAM_SIZE  = 3072                     ; one for each channel and one for the H-IRQ
START_MASK   = $07FC                    ; a frame starts a stream this far in, at most
IRQ_BYTES    = 2 * 300                  ; the H-IRQ's two bytes a line, for more than a frame
IRQ_DOT      = 250
OAM_SIZE     = 544
HDMA_TABLE   = 8                        ; bytes of each channel's table

.segment "BANK1"
streams:    .incbin "hdma.bin", 0, 9 * STREAM_SIZE
sprites:    .incbin "hdma.bin", 9 * STREAM_SIZE
.segment "BANK2"
vram_low:   .incbin "vram.bin", 0, $8000
.segment "BANK3"
vram_high:  .incbin "vram.bin", $8000

.rodata
palette:    .incbin "palette.bin"
; Each HDMA channel: indirect ($40) with its write pattern, and the first register.
channels:
    .byte $44, <INIDISP                 ; INIDISP, OBSEL, OAMADDL, OAMADDH
    .byte $41, <BGMODE                  ; BGMODE, MOSAIC
    .byte $43, <BG1HOFS                 ; two registers written twice; moving_targets says which
    .byte $43, <CGADD                   ; CGADD twice, then a colour
    .byte $44, <W12SEL                  ; W12SEL, W34SEL, WOBJSEL, WH0
    .byte $44, <WH1                     ; WH1, WH2, WH3, WBGLOG
    .byte $44, <WOBJLOG                 ; WOBJLOG, TM, TS, TMW
    .byte $44, <CGWSEL                  ; CGWSEL, CGADSUB, COLDATA, SETINI
; Where channel 2 writes in a frame: the scrolls of one layer, or half the Mode 7 matrix.
moving_targets:
    .byte <BG1HOFS, <BG2HOFS, <BG3HOFS, <BG4HOFS, <M7A, <M7C, <BG1HOFS, <M7A

.zeropage
seed:       .res 2
frame:      .res 2
base:       .res 2
irq_stream: .res 3                      ; where this frame's H-IRQ bytes start
irq_cursor: .res 2

.bss
; For each channel: 127 lines from one place in its stream, 97 from another, and the end. The
; changes stop at line 224, so that overscan stays as it was there through the lines that follow:
; turned off after line 225, it would take the frame's V-blank and NMI away.
tables:     .res 8 * HDMA_TABLE

.code
.a8
.i16

.proc main
    ldx #OBSEL                          ; the registers that no stream writes start at 0
:   stz 0,x
    stz 0,x
    inx
    cpx #SETINI + 1
    bne :-
    set VMAIN, $80
    ldx #0
    stx VMADDL
    ldy #.loword(vram_low)
    lda #^vram_low
    jsr copy_to_vram
    ldy #.loword(vram_high)
    lda #^vram_high
    jsr copy_to_vram
    stz CGADD
    ldx #(<CGDATA) << 8
    stx DMAP0
    ldx #.loword(palette)
    stx A1T0L
    stz A1B0
    ldx #512
    stx DAS0L
    set MDMAEN, 1
    ldx #0
    stx OAMADDL
    ldx #(<OAMDATA) << 8
    stx DMAP0
    ldx #.loword(sprites)
    stx A1T0L
    set A1B0, ^sprites
    ldx #OAM_SIZE
    stx DAS0L
    set MDMAEN, 1

    set BG1SC, $11                      ; maps, tiles and the Mode 7 centre: anywhere will do
    set BG2SC, $22
    set BG3SC, $33
    set BG4SC, $40
    set BG12NBA, $31
    set BG34NBA, $57
    set M7X, $80
    stz M7X
    sta M7Y
    stz M7Y

    ldx #0                              ; the HDMA channels, their tables' fixed bytes
:   lda #$80 | 127
    sta tables,x
    lda #$80 | (224 - 127)
    sta tables + 3,x
    stz tables + 6,x
    rep #$21
    .a16
    txa
    adc #HDMA_TABLE
    tax
    sep #$20
    .a8
    cpx #8 * HDMA_TABLE
    bne :-
    ldx #0
    ldy #0
:   lda channels,y
    sta DMAP0,x
    lda channels + 1,y
    sta BBAD0,x
    rep #$21
    .a16
    tya
    asl
    asl
    adc #tables
    sta A1T0L,x
    txa
    adc #16
    tax
    sep #$20
    .a8
    stz A1B0 - 16,x
    lda #^streams
    sta DASB0 - 16,x
    iny
    iny
    cpy #16
    bne :-
    sta irq_stream + 2
    jsr new_frame

:   lda HVBJOY                          ; start with a frame
    bpl :-
    ldx #IRQ_DOT
    stx HTIMEL
    set HDMAEN, $FF
    set INIDISP, $0F
    set NMITIMEN, $90                   ; the NMI, and the H-IRQ on every line
    cli
forever:
    wai
    bra forever
.endproc

; Copies 32 KiB from bank A, address Y, on to video memory.
.proc copy_to_vram
    ldx #1 | (<VMDATAL) << 8
    stx DMAP0
    sty A1T0L
    sta A1B0
    ldx #$8000
    stx DAS0L
    set MDMAEN, 1
    rts
.endproc

; Numbers the frame and chooses where its streams start.
.proc new_frame
    rep #$20
    .a16
    inc frame
    lda frame
    asl
    ora #1
    sta seed
    jsr random
    jsr random
    lda #.loword(streams)
    sta base
    ldx #0
:   jsr random
    and #START_MASK
    adc base
    sta tables + 1,x
    jsr random
    and #START_MASK
    adc base
    sta tables + 4,x
    lda #STREAM_SIZE
    adc base
    sta base
    txa
    adc #HDMA_TABLE
    tax
    cpx #8 * HDMA_TABLE
    bne :-
    jsr random
    and #START_MASK
    adc base
    sta irq_stream
    stz irq_cursor
    jsr random
    and #7
    tax
    sep #$20
    .a8
    lda moving_targets,x
    sta BBAD0 + $20
    rts
.endproc

; A 16-bit xorshift: leaves the next number in seed and A, and the carry clear.
.proc random
    .a16
    lda seed
    asl
    asl
    asl
    asl
    asl
    asl
    asl
    eor seed
    sta seed
    lsr
    lsr
    lsr
    lsr
    lsr
    lsr
    lsr
    lsr
    lsr
    eor seed
    sta seed
    xba
    and #$FF00
    eor seed
    sta seed
    clc
    rts
.endproc

.proc nmi
    rep #$30
    pha
    phx
    phy
    sep #$20
    .a8
    lda RDNMI
    jsr new_frame
    rep #$30
    ply
    plx
    pla
    rti
.endproc

; Late on each line: M7SEL and TSW.
.proc irq
    rep #$30
    pha
    phy
    sep #$20
    .a8
    lda TIMEUP
    ldy irq_cursor
    lda [irq_stream],y
    sta M7SEL
    iny
    lda [irq_stream],y
    sta TSW
    iny
    cpy #IRQ_BYTES
    bcc :+
    ldy #0
:   sty irq_cursor
    rep #$30
    ply
    pla
    rti
.endproc
