; The console's clock and interrupts, one check after the other, each noting in battery RAM where
; the beam was or what the program saw. The screen stays off, with no HDMA. The code runs from slow
; ROM: 8 master cycles a byte fetched, 8 for work RAM, 6 for a register.
;
; - The NMI, while a loop polls RDNMI: where the beam is in its handler, and whether the loop saw
;   V-blank first.
; - RDNMI late in a V-blank that nobody read, and on line 0 after another.
; - The timer IRQ for H alone, V alone, and both: where the beam is in the handler, while a loop of
;   NOP and BRA waits for it. Then for H and V alone where the beam is as WAI ends, with interrupts
;   disabled.
; - An IRQ while a loop polls TIMEUP: whether the handler runs, or the loop sees the flag first.
; - An IRQ that falls due during a DMA transfer: what the instructions after the write to MDMAEN
;   have done to A when the handler begins. First INC A, and then a 16-bit LDA # and INC A.
; - The refresh of the memory: how often a loop of 66 master cycles goes round from the V-timer
;   IRQ on line 100 to the one on line 110.
;
; Each handler begins with `jmp (vector)` and then, where it looks at the beam, `lda SLHV`. A
; handler that ends a loop returns to `resume`.

.include "snes.inc"

NMITIMEN_NMI    = $80
NMITIMEN_VTIMER = $20
NMITIMEN_HTIMER = $10

report = $700000
NMI_LINE        = 0
NMI_DOT         = 2
LOOP_SAW_VBLANK = 4
RDNMI_LATE      = 6
RDNMI_LINE_0    = 8
HIRQ_LINE       = 10
HIRQ_DOT        = 12
VIRQ_LINE       = 14
VIRQ_DOT        = 16
HVIRQ_LINE      = 18
HVIRQ_DOT       = 20
HWAKE_DOT       = 34
VWAKE_LINE      = 36
VWAKE_DOT       = 38
LOOP_SAW_TIMEUP = 22
HANDLER_RAN     = 24
A_AFTER_INC     = 26
A_AFTER_LDA     = 28
PASSES          = 30
FINISHED        = 32                    ; FINISHED_MARK once every check is done
HWAKE_LINE      = 40                    ; (after the others)

FINISHED_MARK = $600D

HTIME_ALONE = 30
VTIME_ALONE = 50
HTIME_WAKE  = 200
HTIME_BOTH  = 60
VTIME_BOTH  = 60
VTIME_DMA   = 80
FIRST_VTIME = 100                       ; for the refresh
LAST_VTIME  = 110

.zeropage
nmi_vector: .res 2
irq_vector: .res 2
done:       .res 1                      ; set by a handler
saw:        .res 1                      ; set by a loop that saw a flag
beam_line:  .res 2
beam_dot:   .res 2
kept_a:     .res 2
resume:     .res 2

; With A 8 bits wide.
.macro point vector, handler
    ldx #handler
    stx vector
.endmacro

; Waits until the beam is on a line.
.macro wait_for_line number
    .local again
again:
    lda SLHV
    lda STAT78                          ; the counters' next byte is the low one
    lda OPVCT
    cmp #<(number)
    bne again
    lda OPVCT
    and #1
    cmp #>(number)
    bne again
.endmacro

; For a handler, with A 8 bits wide: the interrupted program goes on at `resume`.
.macro return_to_resume
    rep #$20
    .a16
    lda resume
    sta 2,s                             ; over the return address, above the status
    sep #$20
    .a8
.endmacro

; Copies a word of the direct page into the report.
.macro keep from, at
    rep #$20
    .a16
    lda from
    sta f:report + at
    sep #$20
    .a8
.endmacro

.macro keep_beam line_at, dot_at
    keep beam_line, line_at
    keep beam_dot, dot_at
.endmacro

.code
.a8
.i16

.proc main
    point nmi_vector, ignore
    point irq_vector, ignore
    jsr check_nmi
    jsr check_rdnmi
    jsr check_irq_positions
    jsr check_wake_positions
    jsr check_timeup_poll
    jsr check_irq_after_dma
    jsr check_refresh
    rep #$20
    .a16
    lda #FINISHED_MARK
    sta f:report + FINISHED
    sep #$20
    .a8
:   bra :-
.endproc

.proc nmi
    jmp (nmi_vector)
.endproc

.proc irq
    jmp (irq_vector)
.endproc

.proc ignore
    rti
.endproc

; The latched counters into beam_line and beam_dot.
.proc read_beam
    lda STAT78
    lda OPVCT
    sta beam_line
    lda OPVCT
    and #1
    sta beam_line + 1
    lda OPHCT
    sta beam_dot
    lda OPHCT
    and #1
    sta beam_dot + 1
    rts
.endproc

; ---- The NMI

.proc check_nmi
    wait_for_line 100
    lda RDNMI                           ; an old flag
    point nmi_vector, at_nmi
    point resume, over
    stz saw
    set NMITIMEN, NMITIMEN_NMI
poll:
    lda RDNMI
    bpl poll
    inc saw
:   bra :-                              ; until the handler comes
over:
    stz NMITIMEN
    keep_beam NMI_LINE, NMI_DOT
    lda saw
    sta f:report + LOOP_SAW_VBLANK
    rts
.endproc

.proc at_nmi
    lda SLHV
    jsr read_beam
    return_to_resume
    rti
.endproc

; ---- RDNMI

.proc check_rdnmi
    wait_for_line 100
    wait_for_line 261
    lda RDNMI
    and #$80
    sta f:report + RDNMI_LATE
    wait_for_line 100
    wait_for_line 0
    lda RDNMI
    and #$80
    sta f:report + RDNMI_LINE_0
    rts
.endproc

; ---- Where the timers' IRQ comes

.macro irq_position enable, htime, vtime, line_at, dot_at
    .local over
    wait_for_line 20
    ldx #htime
    stx HTIMEL
    ldx #vtime
    stx VTIMEL
    lda TIMEUP
    point resume, over
    cli
    set NMITIMEN, enable
:   nop
    bra :-
over:
    sei
    keep_beam line_at, dot_at
.endmacro

.proc check_irq_positions
    point irq_vector, at_timer
    irq_position NMITIMEN_HTIMER, HTIME_ALONE, 0, HIRQ_LINE, HIRQ_DOT
    irq_position NMITIMEN_VTIMER, 0, VTIME_ALONE, VIRQ_LINE, VIRQ_DOT
    irq_position NMITIMEN_HTIMER | NMITIMEN_VTIMER, HTIME_BOTH, VTIME_BOTH, HVIRQ_LINE, HVIRQ_DOT
    rts
.endproc

.proc at_timer
    lda SLHV
    jsr read_beam
    stz NMITIMEN
    lda TIMEUP
    return_to_resume
    rti
.endproc

; Early on line 21, so that the IRQ comes after the WAI.
.macro wake_position enable, htime, vtime, line_at, dot_at
    sei
    wait_for_line 20
    wait_for_line 21
    ldx #htime
    stx HTIMEL
    ldx #vtime
    stx VTIMEL
    lda TIMEUP
    set NMITIMEN, enable
    wai
    lda SLHV
    stz NMITIMEN
    lda TIMEUP
    jsr read_beam
    keep_beam line_at, dot_at
.endmacro

.proc check_wake_positions
    wake_position NMITIMEN_HTIMER, HTIME_WAKE, 0, HWAKE_LINE, HWAKE_DOT
    wake_position NMITIMEN_VTIMER, 0, VTIME_ALONE, VWAKE_LINE, VWAKE_DOT
    rts
.endproc

; ---- Polling TIMEUP with interrupts enabled

.proc check_timeup_poll
    point irq_vector, at_timeup
    wait_for_line 20
    ldx #VTIME_ALONE
    stx VTIMEL
    lda TIMEUP
    point resume, over
    stz done
    stz saw
    cli
    set NMITIMEN, NMITIMEN_VTIMER
poll:
    lda TIMEUP
    bpl poll
    inc saw
over:
    sei
    stz NMITIMEN
    lda saw
    sta f:report + LOOP_SAW_TIMEUP
    lda done
    sta f:report + HANDLER_RAN
    rts
.endproc

.proc at_timeup
    lda TIMEUP
    inc done
    return_to_resume
    rti
.endproc

; ---- An IRQ due during a transfer

; 2 KiB from ROM to video RAM on channel 0.
.proc program_dma
    set VMAIN, $80
    ldx #0
    stx VMADDL
    set DMAP0, 1
    set BBAD0, <VMDATAL
    ldx #$8000
    stx A1T0L
    stz A1B0
    ldx #$0800
    stx DAS0L
    rts
.endproc

; The transfer starts two lines before the IRQ and lasts some twelve.
.macro irq_in_dma first_a, load, at
    jsr program_dma
    point irq_vector, at_dma_irq
    ldx #VTIME_DMA
    stx VTIMEL
    lda TIMEUP
    stz done
    cli
    set NMITIMEN, NMITIMEN_VTIMER
    wait_for_line VTIME_DMA - 2
    sep #$10
    .i8
    rep #$20
    .a16
    ldx #1
    lda #first_a
    stx MDMAEN
.if load
    lda #0
.endif
.repeat 8
    inc a
.endrepeat
    sep #$20
    .a8
    rep #$10
    .i16
:   lda done
    beq :-
    sei
    keep kept_a, at
.endmacro

.proc check_irq_after_dma
    irq_in_dma 0, 0, A_AFTER_INC
    irq_in_dma $FFFF, 1, A_AFTER_LDA
    rts
.endproc

.proc at_dma_irq
    .a16
    sta kept_a
    sep #$20
    .a8
    stz NMITIMEN
    lda TIMEUP
    inc done
    rti
.endproc

; ---- The refresh

.proc check_refresh
    ldx #FIRST_VTIME
    stx VTIMEL
    lda TIMEUP
    set NMITIMEN, NMITIMEN_VTIMER
:   bit TIMEUP
    bpl :-
    lda #LAST_VTIME
    sta VTIMEL
    lda TIMEUP                          ; a read as the flag rose may have left it set
    ldx #0
:   inx                                 ; 2 cycles, 14 master
    bit TIMEUP                          ; 4 cycles, 30, the read last
    bpl :-                              ; 3 cycles, 22
    stz NMITIMEN
    rep #$20
    .a16
    txa
    sta f:report + PASSES
    sep #$20
    .a8
    rts
.endproc
