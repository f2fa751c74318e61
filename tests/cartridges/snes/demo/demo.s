; The demonstration cartridge: steer a balloon through the evening sky with the pad and gather stars.
; The number gathered is at the top left. The best number so far, at the top right, is kept in
; battery RAM, as is a count of the flights.

.include "snes.inc"

SOUND_TICK = 1760
.include "stage.inc"

; Tiles of the sprite sheet in make_assets.py
TILE_BALLOON = $48
TILE_DIGITS  = $80
TILE_STAR    = $A4                      ; four phases

; The attribute byte of a sprite, as the high byte of its tile
IN_FRONT     = $3000

TITLE_LETTERS = 6
STAR_COUNT    = 7
SPEED         = 2
SIGNATURE     = 'V' | 'S' << 8

PAD_RIGHT = $0100
PAD_LEFT  = $0200
PAD_DOWN  = $0400
PAD_UP    = $0800

saved_signature = $700000
saved_flights   = $700002
saved_best      = $700004               ; decimal digits, like `score`

.zeropage
frame:      .res 2
seed:       .res 2
score:      .res 2
balloon_x:  .res 2
balloon_y:  .res 2
star_x:     .res 2 * STAR_COUNT
star_y:     .res 2 * STAR_COUNT
sprite_x:   .res 2                      ; arguments of put_sprite
sprite_y:   .res 2
next_sprite: .res 2                     ; offset in `oam`
digits:     .res 2

.rodata
title_tiles: .word $00, $04, $08, $0C, $40, $44
bob:        .word 0, 0, 1, 1, 2, 3, 4, 4, 5, 5, 4, 4, 3, 2, 1, 1

.code
.a8
.i16

.proc main
    jsr load_stage
    set BGMODE, 1
    set BG1SC, $50 | 1                  ; all three maps are two screens wide
    set BG2SC, $58 | 1
    set BG3SC, $48 | 1
    set BG12NBA, $20
    set BG34NBA, $04
    set OBSEL, $60 | 3                  ; 16 and 32 pixels, tiles at $6000
    set TM, $17
    set_channel 1, DMA_0011, CGADD, hdma_tables

    rep #$20
    .a16
    jsr count_flight
    jsr start_flight
each_frame:
    jsr steer
    jsr move_stars
    jsr list_sprites
    sep #$20
    .a8
    set NMITIMEN, $81                   ; also reads the pads
    wai
    rep #$20
    .a16
    inc frame
    bra each_frame
.endproc

; Only ever interrupts the `wai` above, so it has nothing to save.
.a8
.proc nmi
    lda RDNMI
    jsr send_sprites
    set_twice BG1HOFS, frame
    set_twice BG2HOFS, frame, 2
    set_twice BG3HOFS, frame, 3
    set HDMAEN, 1 << 1
    lda frame + 1                       ; fades in over the first frames
    bne bright
    lda frame
    lsr
    cmp #15
    bcc :+
bright:
    lda #15
:   sta INIDISP
    rti
.endproc

; From here on A is 16 bits wide.
.a16

.proc count_flight
    lda saved_signature
    cmp #SIGNATURE
    beq known
    lda #0
    sta saved_flights
    sta saved_best
    lda #SIGNATURE
    sta saved_signature
known:
    lda saved_flights
    inc
    sta saved_flights
    rts
.endproc

.proc start_flight
    lda #$1D2B
    sta seed
    lda #48
    sta balloon_x
    lda #104
    sta balloon_y
    ldx #2 * (STAR_COUNT - 1)
    lda #256 + 96
next_star:
    pha
    jsr launch_star
    pla
    sta star_x,x
    sec
    sbc #41
    dex
    dex
    bpl next_star
    rts
.endproc

.macro move_if button, position, step, limit
    .local done
    lda JOY1L
    and #button
    beq done
    lda position
    cmp #limit
    beq done
    clc
    adc #.loword(step)
    sta position
done:
.endmacro

.proc steer
:   lda HVBJOY                          ; waits for the automatic pad read
    lsr
    bcs :-
    move_if PAD_LEFT, balloon_x, -SPEED, 0
    move_if PAD_RIGHT, balloon_x, SPEED, 224
    move_if PAD_UP, balloon_y, -SPEED, 0
    move_if PAD_DOWN, balloon_y, SPEED, 160
    rts
.endproc

; Starts star X beyond the right edge, at a random height.
.proc launch_star
    lda seed
    asl
    asl
    sec
    adc seed
    sta seed
    xba
    and #$7F
    lsr
    sta star_y,x
    lsr
    adc star_y,x
    adc #76
    sta star_y,x
    lda #256 + 16
    sta star_x,x
    rts
.endproc

; Leaves the carry clear when the star's coordinate is within the balloon's reach.
.macro compare_reach star, balloon
    lda star,x
    sec
    sbc balloon
    clc
    adc #8
    cmp #32
.endmacro

.proc move_stars
    ldx #2 * (STAR_COUNT - 1)
next_star:
    dec star_x,x
    lda star_x,x
    cmp #.loword(-16)
    beq relaunch
    compare_reach star_x, balloon_x
    bcs done
    compare_reach star_y, balloon_y
    bcs done
    jsr gather_star
relaunch:
    jsr launch_star
done:
    dex
    dex
    bpl next_star
    rts
.endproc

.proc gather_star
    lda score
    sed
    clc
    adc #1
    cld
    and #$0FFF
    sta score
    sta APUIO0                          ; a new value rings the chime
    cmp saved_best
    bcc :+
    sta saved_best
:   rts
.endproc

; Lists 20 sprites: the high table is filled four at a time.
.proc list_sprites
    stz next_sprite
    ldx #8
    lda score
    jsr put_number
    ldx #256 - 44
    lda saved_best
    jsr put_number

    lda balloon_x
    sta sprite_x
    ldx #0
    lda balloon_y
    jsr float
    lda #TILE_BALLOON | IN_FRONT
    sec
    jsr put_sprite

    jsr put_stars
    jmp put_title
.endproc

.proc put_stars
    ldx #2 * (STAR_COUNT - 1)
next_star:
    lda star_x,x
    sta sprite_x
    lda star_y,x
    jsr float
    lda star_x,x                        ; twinkles as it goes
    lsr
    lsr
    and #6
    clc
    adc #TILE_STAR | IN_FRONT
    jsr put_sprite
    dex
    dex
    bpl next_star
    rts
.endproc

.proc put_title
    lda #180
    sta sprite_x
    ldx #2 * (TITLE_LETTERS - 1)
next_letter:
    lda #26
    jsr float
    lda title_tiles,x
    ora #IN_FRONT
    sec
    jsr put_sprite
    lda sprite_x
    sec
    sbc #27
    sta sprite_x
    dex
    dex
    bpl next_letter
    rts
.endproc

; Sets `sprite_y` to A plus a gentle rise and fall, whose phase X shifts.
.proc float
    sta sprite_y
    txa
    asl
    asl
    asl
    adc frame
    lsr
    lsr
    and #2 * 15
    tay
    lda bob,y
    clc
    adc sprite_y
    sta sprite_y
    rts
.endproc

; Lists the three decimal digits of A from the position X.
.proc put_number
    xba
    sta digits
    stx sprite_x
    lda #4
    sta sprite_y
    lda digits
    jsr put_digit
    lda digits
    xba
    lsr
    lsr
    lsr
    lsr
    jsr put_digit
    lda digits
    xba
put_digit:
    and #$0F
    cmp #8                              ; eight to a row of the sheet, and two rows of tiles each
    bcc :+
    adc #8 - 1
:   asl
    adc #TILE_DIGITS | IN_FRONT
    jsr put_sprite
    lda sprite_x
    clc
    adc #10
    sta sprite_x
    rts
.endproc

; Lists a sprite at `sprite_x` and `sprite_y`, with the tile and attributes in A. It is large when
; the carry is set. Keeps X.
.proc put_sprite
    phx
    php
    ldy next_sprite
    sta oam + 2,y
    tya
    lsr
    lsr
    lsr
    lsr
    tax
    sep #$20
    .a8
    lda sprite_x
    sta oam,y
    lda sprite_y
    sta oam + 1,y
    lda sprite_x + 1
    lsr
    ror oam_high,x
    pla                                 ; the caller's carry
    lsr
    ror oam_high,x
    rep #$21
    .a16
    tya
    adc #4
    sta next_sprite
    plx
    rts
.endproc
