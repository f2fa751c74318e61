; The SA-1 counts, on and on, while the console waits for its interrupts; at each NMI the console
; notes the count in battery RAM, a word for each frame. After the NMI of frame DMA_FRAME it moves
; 64 KiB from ROM to video RAM, which holds it for a frame and a half.

.include "snes.inc"
.include "sa1.inc"

report    = $400000
FRAMES    = 16                          ; that are noted
DMA_FRAME = 8
count     = IRAM                        ; a word

.zeropage
frame:   .res 2                         ; times 2
dma_now: .res 1

.code
.a8
.i16

.proc main
    start_sa1 sa1_main
    set NMITIMEN, $80
wait:
    wai
    lda dma_now
    beq wait
    stz dma_now
    set VMAIN, $80
    ldx #0
    stx VMADDL
    stx DAS0L                           ; 64 KiB
    set DMAP0, 1
    set BBAD0, <VMDATAL
    ldx #$8000
    stx A1T0L
    stz A1B0
    set MDMAEN, 1
    bra wait
.endproc

.proc nmi
    rep #$30
    .a16
    pha
    phx
    lda RDNMI
    ldx frame
    cpx #FRAMES * 2
    bcs over
    lda count
    sta f:report,x
    inx
    inx
    stx frame
    cpx #(DMA_FRAME + 1) * 2
    bne over
    sep #$20
    .a8
    inc dma_now
over:
    rep #$20
    .a16
    plx
    pla
    rti
.endproc

.a8
.proc sa1_main
    enter_sa1
:   inc count
    bra :-
.endproc
