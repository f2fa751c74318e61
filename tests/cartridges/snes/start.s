; The header and the start-up code of every cartridge.
;
; A cartridge defines `main`, and `nmi` and `irq` if it wants them. `main` is entered in native
; mode with A 8 bits wide and X and Y 16, interrupts and the screen off, the direct page and the
; data bank at 0, and the first 8 KiB of work RAM cleared.

.include "snes.inc"

; A cartridge's DEFINES may replace these. They say: LoROM, with 8 KiB of battery RAM, for NTSC.
.ifndef MAP_MODE
    MAP_MODE = $20
.endif
.ifndef CHIP_TYPE
    CHIP_TYPE = $02
.endif
.ifndef RAM_SIZE
    RAM_SIZE = 3
.endif
.ifndef REGION
    REGION = 1
.endif

STACK_TOP = $1FFF

.code
.proc reset
    clc
    xce
    rep #$10
    .i16
    set INIDISP, $80
    ldx #STACK_TOP
    txs
:   stz 0,x
    dex
    bpl :-
    jmp main
.endproc

.segment "HEADER"
ignore:
    rti
    .byte "KV", "TEST"                  ; maker and game code
    .res 10
    .res 21                             ; the title is written after linking
    .byte MAP_MODE, CHIP_TYPE
    .byte 7                             ; 128 KiB of ROM
    .byte RAM_SIZE, REGION
    .byte $33, 0                        ; the codes above are in use; version
    .res 4                              ; and so are the checksums
    ; Vectors: two unused, COP, BRK, abort, NMI, reset, IRQ; native and then emulation mode
    .addr 0, 0, ignore, ignore, ignore, nmi, 0, irq
    .addr 0, 0, ignore, 0, ignore, nmi, reset, irq
