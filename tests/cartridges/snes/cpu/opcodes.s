; Tries every data instruction in each of its addressing modes and both widths. The assembler
; supplies the opcodes and computes what must come out. Battery RAM receives the number of checks
; made, the address of the first that failed (or 0) and then a 1.

.include "snes.inc"

A0 = $5A3C                              ; A and the operand before each instruction
M0 = $C5A3
X0 = 2
Y0 = 6

.zeropage
             .res 16
cell:        .res 2
             .res 14                    ; a wrong index finds zeros on either side
pointer:     .res 3                     ; to the cell
pointer_y:   .res 3                     ; to Y0 bytes below it
checks:      .res 2
failure:     .res 2
after_a:     .res 2
after_x:     .res 2
after_y:     .res 2
after_p:     .res 2

.code
.a16
.i16

.proc prepare
    lda #M0
    sta cell
    lda #A0
    ldx #X0
    ldy #Y0
    sec
    clv
    rts
.endproc

; Compares A, X, Y, the cell and the flags N, V, Z and C with the five words behind the call.
.proc verify
    php
    rep #$30
    sta after_a
    stx after_x
    sty after_y
    sep #$20
    pla
    rep #$20
    and #$C3
    sta after_p
    plx
    .repeat 4, i
        lda a:1 + 2 * i,x
        cmp after_a + 2 * i
        bne wrong
    .endrepeat
    lda a:9,x
    cmp cell
    beq done
wrong:
    lda failure
    bne done
    stx failure
done:
    inc checks
    txa
    clc
    adc #10
    pha
    rts
.endproc

; What is expected next. The flags before are those of loading Y0, with the carry set.
.macro expect_nothing
    want_a .set A0
    want_x .set X0
    want_y .set Y0
    want_m .set M0
    want_p .set 1
.endmacro

.macro expect_flag bit, condition
    want_p .set want_p & ~bit | (condition) * bit
.endmacro

.macro expect_nz value
    expect_flag $80, ((value) & sign) <> 0
    expect_flag $02, ((value) & mask) = 0
.endmacro

.macro expect target, value
    target .set target & ~mask & $FFFF | (value) & mask
.endmacro

.macro expect_result target, value
    expect_nothing
    expect target, value
    expect_nz value
.endmacro

.macro expect_comparison register
    expect_nothing
    expect_nz (register & mask) - (M0 & mask)
    expect_flag 1, (register & mask) >= (M0 & mask)
.endmacro

.macro expect_sum addend
    sum .set (A0 & mask) + (addend & mask) + 1
    expect_result want_a, sum
    expect_flag 1, sum > mask
    expect_flag $40, ((A0 ^ sum) & (addend ^ sum) & sign) <> 0
.endmacro

.macro try instruction
    jsr prepare
    .if mask = $FF
        sep #$30
        .a8
        .i8
    .endif
    instruction
    .a16
    .i16
    jsr verify
    .word want_a, want_x, want_y, want_p, want_m
.endmacro

.macro try_memory name
    try {name z:cell}
    try {name a:cell}
.endmacro

.macro try_indexed name
    try_memory name
    try {name z:cell - X0,x}
    try {name a:cell - X0,x}
.endmacro

.macro try_all_modes name
    try_indexed name
    try {name f:$7E0000 + cell}
    try {name f:$7E0000 + cell - X0,x}
    try {name a:cell - Y0,y}
    try {name (pointer)}
    try {name (pointer - X0,x)}
    try {name (pointer_y),y}
    try {name [pointer]}
    try {name [pointer_y],y}
    try {name (3,s),y}
.endmacro

.macro try_reading name
    try_all_modes name
    try {name 1,s}
    try {name #M0 & mask}
.endmacro

.macro try_modifying name, left, step, rotated
    .repeat 2, on_a
        before .set (M0 * (1 - on_a) + A0 * on_a) & mask
        .ifnblank step
            result .set before + step
        .elseif left
            result .set before << 1 | rotated
        .else
            result .set before >> 1 | rotated * sign
        .endif
        .if on_a
            expect_result want_a, result
        .else
            expect_result want_m, result
        .endif
        .ifblank step
            expect_flag 1, (before & (left * sign + 1 - left)) <> 0
        .endif
        .if on_a
            try {name a}
        .else
            try_indexed name
        .endif
    .endrepeat
.endmacro

.macro try_everything
    expect_result want_a, (A0 | M0)
    try_reading ora
    expect_result want_a, (A0 & M0)
    try_reading and
    expect_result want_a, (A0 ^ M0)
    try_reading eor
    expect_result want_a, M0
    try_reading lda
    expect_sum M0
    try_reading adc
    expect_sum (M0 ^ $FFFF)
    try_reading sbc
    expect_comparison A0
    try_reading cmp

    expect_nothing
    expect want_m, A0
    try_all_modes sta
    expect want_m, 0
    try_indexed stz
    expect want_m, X0
    try_memory stx
    try {stx z:cell - Y0,y}
    expect want_m, Y0
    try_memory sty
    try {sty z:cell - X0,x}

    expect_result want_x, M0
    try_memory ldx
    try {ldx z:cell - Y0,y}
    try {ldx a:cell - Y0,y}
    try {ldx #M0 & mask}
    expect_result want_y, M0
    try_indexed ldy
    try {ldy #M0 & mask}
    expect_comparison X0
    try_memory cpx
    try {cpx #M0 & mask}
    expect_comparison Y0
    try_memory cpy
    try {cpy #M0 & mask}

    expect_nothing
    expect_flag 2, (A0 & M0 & mask) = 0
    try {bit #M0 & mask}
    expect want_m, (M0 | A0)
    try_memory tsb
    expect want_m, (M0 & ~A0)
    try_memory trb
    expect want_m, M0
    expect_flag $80, (M0 & sign) <> 0
    expect_flag $40, (M0 & (sign / 2)) <> 0
    try_indexed bit

    try_modifying asl, 1, , 0
    try_modifying rol, 1, , 1
    try_modifying lsr, 0, , 0
    try_modifying ror, 0, , 1
    try_modifying inc, 0, 1
    try_modifying dec, 0, -1
.endmacro

main:
    rep #$30
    lda #cell
    sta pointer
    lda #cell - Y0
    sta pointer_y
    pha                                 ; 3,s
    pea M0                              ; 1,s

    mask .set $FF
    sign .set $80
    try_everything
    mask .set $FFFF
    sign .set $8000
    try_everything

    lda checks
    sta $700000
    lda failure
    sta $700002
    set $700004, 1
    stp
