; The SA-1 paints a picture of 64 by 64 pixels of 4 bits, one pixel at each address of its bitmap
; view of BW-RAM. Pixel (x, y) is ((x * y) >> 4) ^ n, where n is the next nibble of `nibbles`, which
; its bit reader takes in turn. It then starts a character conversion, whose interrupt has the
; console copy the picture from BW-RAM to video memory as tiles and show it as the first layer,
; colour n of its palette being red 2n.

.include "snes.inc"
.include "picture.inc"
.include "sa1.inc"

BITMAP = $600000
SIDE = 64
TILE_BYTES = 32
TILE_MAP = $1000                        ; a word address
EMPTY_TILE = SIDE * SIDE / 64
FROM_CONVERSION = $20

.zeropage
converted: .res 1
scratch: .res 2

.code
.a8
.i16

.proc main
    set SIE, FROM_CONVERSION
    start_sa1 sa1_main
    cli
:   lda converted
    beq :-

    copy_to_video_memory BWRAM, SIDE * SIDE / 64 * TILE_BYTES
    set CDMA, $80                       ; ends the conversion

    ; 8 rows of 8 tiles
    write_tile_map TILE_MAP, $0318, 0, 3, EMPTY_TILE, scratch

    show_picture TILE_MAP
.endproc

.proc irq
    pha
    set SIC, FROM_CONVERSION
    sta converted
    pla
    rti
.endproc

.proc sa1_main
    enter_sa1
    sep #$20
    .a8
    stz MCNT                            ; multiplies
    stz BBF                             ; 4 bits a pixel
    set VBD, $84                        ; 4 bits at each read of the data's high byte
    ldx #.loword(nibbles)
    stx VDA
    set VDA + 2, ^nibbles
    rep #$20
    .a16

    ldx #0
next_pixel:
    txa
    and #SIDE - 1
    sta MA
    txa
    .repeat 6
        lsr
    .endrepeat
    sta MB
    lda MR
    lsr
    lsr
    lsr
    lsr
    eor VDP
    and #$000F
    sep #$20
    sta f:BITMAP,x
    rep #$20
    inx
    cpx #SIDE * SIDE
    bne next_pixel

    sep #$20
    .a8
    set CDMA, $01 | 3 << 2              ; 4 bits a pixel, 8 characters across
    set DCNT, $B0                       ; a conversion of the first type
    ldx #0
    stx SDA
    set SDA + 2, ^BWRAM
    ldx #IRAM
    stx DDA                             ; starts it
:   bra :-
.endproc

nibbles:
    .repeat SIDE * SIDE / 2, i
        .byte (i * 151 + i / 7) & $FF
    .endrepeat
