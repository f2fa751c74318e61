; Runs primes.c in emulation mode and puts its results into battery RAM, with a 1 behind them.

.include "snes.inc"
.import _compute, _prime_count, _sieve_crc
.importzp sp

.code
.a8
.i16
.proc main
    ldx #$1E00                          ; the compiler's own stack
    stx sp
    sec
    xce
    .i8
    jsr _compute
    ldx #3
:   lda _sieve_crc,x
    sta $700000,x
    lda _prime_count,x
    sta $700004,x
    dex
    bpl :-
    set $700008, 1
    stp
.endproc
