; The SuperFX draws a square of 128 by 128 pixels of 4 bits from ROM code, with a disc in it that is
; striped every 16 columns, and
; tells the console by its interrupt when it has stopped. The console takes the chip's RAM back,
; copies the screen to video memory and shows it as the first layer, colour n of its palette being
; red 2n.

.include "snes.inc"
.include "picture.inc"

GSU_R15  = $301E
GSU_SFR  = $3030
GSU_PBR  = $3034
GSU_CFGR = $3037
GSU_SCBR = $3038
GSU_SCMR = $303A
GSU_RAM  = $700000

SCMR_4_BITS = $01
SCMR_OWNS_MEMORY = $18                  ; RAN and RON
SCREEN_BYTES = 32 * 16 * 32             ; 32 columns of 16 tiles
TILE_MAP = $4000                        ; a word address, above the screen's tiles
EMPTY_TILE = SCREEN_BYTES / 32

; The chip's registers
PLOT_X     = 1
PLOT_Y     = 2
DX         = 3
DY_SQUARED = 4
CENTRE     = 7
RADIUS_SQUARED = 8
LOOP_COUNT = 12
LOOP_START = 13

SIDE = 128
RADIUS = 48

.macro gsu_load target, value
    .byte $F0 + target, <(value), >(value) ; iwt
.endmacro
; The offset of a branch counts from the byte after it.
.macro gsu_branch opcode, target
    .byte opcode, <(target - (* + 2))
.endmacro

GSU_BRA = $05
GSU_BPL = $0A
GSU_BMI = $0B

.zeropage
stopped: .res 1
scratch: .res 2

.code
.a8
.i16

; From the bottom line up, and along each line from the left.
.proc draw_disc
    .byte $A0, 1, $3D, $4E                        ; ibt, cmode: colour 0 is drawn too
    gsu_load CENTRE, SIDE / 2
    gsu_load RADIUS_SQUARED, RADIUS * RADIUS
    gsu_load PLOT_Y, SIDE - 1
    gsu_load LOOP_START, next_pixel
next_line:
    .byte $B0 + PLOT_Y, $10 + DY_SQUARED, $60 + CENTRE  ; from, to, sub
    .byte $B0 + DY_SQUARED, $10 + DY_SQUARED, $80 + DY_SQUARED ; from, to, mult
    gsu_load PLOT_X, 0
    gsu_load LOOP_COUNT, SIDE
next_pixel:
    .byte $B0 + PLOT_X, $10 + DX, $60 + CENTRE    ; from, to, sub
    .byte $B0 + DX, $80 + DX                      ; from, mult: R0 is dx squared
    .byte $50 + DY_SQUARED, $60 + RADIUS_SQUARED  ; add, sub: negative inside
    gsu_branch GSU_BMI, inside
    .byte $01                                     ; nop
    .byte $A0, 0                                  ; ibt
    gsu_branch GSU_BRA, plot
    .byte $4E                                     ; color, in the delay slot
inside:
    .byte $B0 + PLOT_X, $03, $03, $03, $03        ; from, lsr four times
    .byte $D0, $4E                                ; inc, color
plot:
    .byte $3C, $4C                                ; loop, with plot in its delay slot
    .byte $E0 + PLOT_Y                            ; dec
    gsu_branch GSU_BPL, next_line
    .byte $01, $00, $01                           ; nop, stop, nop
.endproc

.proc main
    set GSU_SCBR, 0
    set GSU_SCMR, SCMR_OWNS_MEMORY | SCMR_4_BITS
    stz GSU_CFGR                        ; STOP interrupts
    stz GSU_PBR
    set NMITIMEN, 0
    cli
    ldx #.loword(draw_disc)
    stx GSU_R15                         ; starts it
:   lda stopped
    beq :-
    set GSU_SCMR, SCMR_4_BITS           ; the console may read the RAM again

    copy_to_video_memory GSU_RAM, SCREEN_BYTES

    ; The chip numbers its tiles down each column, and has drawn 16 columns of 16.
    write_tile_map TILE_MAP, $0210, 4, 0, EMPTY_TILE, scratch

    show_picture TILE_MAP
.endproc

.proc irq
    pha
    lda GSU_SFR + 1                     ; acknowledges
    bpl :+
    sta stopped
:   pla
    rti
.endproc
