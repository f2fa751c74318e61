; The two processors talk by interrupts. Once a frame the console sends the next number from 1 to 5.
; The SA-1 stores its square in battery RAM, copies that many letters of a word from ROM by DMA, and
; sends the number back when the DMA has interrupted it.

.include "snes.inc"
.include "sa1.inc"

LAST_NUMBER = 5
FROM_OTHER = $80
FROM_DMA = $20

; In work RAM
reply_count = $0100
replies     = $0101

; In I-RAM
sa1_entries = IRAM
letters     = IRAM + $0500

.code
.a8
.i16

.proc main
    set SIE, FROM_OTHER
    ldx #sa1_irq
    stx CIV
    start_sa1 sa1_main
    stz sa1_entries                     ; once I-RAM is open
    cli
    lda #FROM_OTHER
next_number:
:   bit HVBJOY
    bmi :-
:   bit HVBJOY
    bpl :-
    inc
    sta CCNT
    cmp #FROM_OTHER | LAST_NUMBER
    bne next_number
:   bra :-
.endproc

.proc irq
    pha
    set SIC, FROM_OTHER
    lda SFR
    sep #$10
    ldx reply_count
    sta replies,x
    inc reply_count
    pla
    rti
.endproc

.proc sa1_main
    enter_sa1
    sep #$20
    .a8
    set CIE, FROM_OTHER | FROM_DMA
    cli
:   wai
    bra :-
.endproc

.proc sa1_irq
    inc sa1_entries
    lda CFR
    bmi take_number
    and #$0F
    ora #FROM_OTHER
    sta SCNT
    set CIC, FROM_DMA
    rti

take_number:
    rep #$20
    .a16
    and #$000F
    tax
    stx MA
    stx MB
    lda MR
    sep #$20
    .a8
    sta f:BWRAM,x

    set DCNT, $80
    ldy #word
    sty SDA
    stz SDA + 2
    stx DTC
    ldy #letters
    sty DDA
    set CIC, FROM_OTHER
    rti
.endproc

word:
    .byte "ABCDEFGH"
