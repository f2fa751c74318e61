; The SuperFX turns and zooms a texture, 9 instructions for each of 88 by 128 pixels, and the picture
; is repeated over a layer behind 32 sprites.

.include "snes.inc"
SPRITE_COUNT = 32
.include "scene.inc"

GSU_REGISTERS = $3000
GSU_ROMBR     = $3036
GSU_CFGR      = $3037
GSU_SCMR      = $303A
GSU_RAM       = $700000

COLUMNS  = 11                           ; of tiles
ROWS     = 16
TILE_MAP = $5000

; The chip's registers. Texture coordinates have 8 bits of fraction.
PLOT_X     = 1
PLOT_Y     = 2
STEP_U     = 3
STEP_V     = 4
LINE_U     = 5
LINE_V     = 6
TEXTURE_U  = 7
TEXTURE_V  = 8
LOOP_COUNT = 12
LOOP_START = 13
ROM_AT     = 14
PC         = 15

.macro gsu_move target, source
    .byte $20 + source, $10 + target    ; with, to
.endmacro
.macro gsu_add target, source
    .byte $20 + target, $50 + source    ; with, add
.endmacro
.macro gsu_sub target, source
    .byte $20 + target, $60 + source    ; with, sub
.endmacro
.macro gsu_load target, value
    .byte $F0 + target, <(value), >(value) ; iwt
.endmacro

.proc draw_texture
    gsu_load 0, 1
    .byte $3D, $4E                      ; cmode: colour 0 is drawn too
    gsu_load PLOT_Y, 8 * ROWS - 1
    gsu_load LOOP_START, next_pixel
next_line:
    gsu_load PLOT_X, 0
    gsu_load LOOP_COUNT, 8 * COLUMNS
    gsu_move TEXTURE_U, LINE_U
    gsu_move TEXTURE_V, LINE_V
next_pixel:
    .byte $10 + ROM_AT, $70             ; to, merge
    .byte $DF                           ; getc
    gsu_add TEXTURE_U, STEP_U
    gsu_add TEXTURE_V, STEP_V
    .byte $3C, $4C                      ; loop, with plot in its delay slot
    gsu_sub LINE_U, STEP_V
    gsu_add LINE_V, STEP_U
    .byte $E0 + PLOT_Y                  ; dec
    .byte $0A, <(next_line - (* + 1))   ; bpl
    .byte $01, $00, $01                 ; nop, stop, nop
.endproc

; The chip numbers its tiles down each column.
.proc set_up_scene
    set BGMODE, 1
    set BG1SC, >TILE_MAP
    set TM, $11
    set GSU_CFGR, $80                   ; no interrupt
    set GSU_SCMR, $18 | 1               ; the chip has the memory; 4 bits a pixel, 128 lines
    set GSU_ROMBR, ^vram_low            ; any bytes make a texture
    ldx #TILE_MAP
    stx VMADDL
    ldx #0
next_entry:
    lda tile_map,x
    sta VMDATAL
    stz VMDATAH
    inx
    cpx #32 * 32
    bne next_entry
    rts

tile_map:
    .repeat 32 * 32, entry
        .byte (entry .mod 32) .mod COLUMNS * ROWS + (entry / 32) .mod ROWS
    .endrepeat
.endproc

.proc update_scene
    ldx #0
    stx VMADDL
    send DMA_01, VMDATAL, GSU_RAM, COLUMNS * ROWS * 32
    ldx #0
    stx GSU_REGISTERS + 2 * LINE_U
    stx GSU_REGISTERS + 2 * LINE_V
    ldx #$30
    stx GSU_REGISTERS + 2 * STEP_U
    lda frame
    and #$3F
    sta GSU_REGISTERS + 2 * STEP_V
    ldx #.loword(draw_texture)
    stx GSU_REGISTERS + 2 * PC
    rts
.endproc
