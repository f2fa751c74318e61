// gba-timer-wait: a game that paces itself by a timer rather than by V-blank. Each turn it moves
// eight sprites over a backdrop that changes colour, then polls the counter of a timer that ticks
// every 1024 cycles from the cartridge until it passes the turn's share of a frame. There is no
// layer, no sound and no interrupt, so that the wait stands out.
#include "display.h"

enum {
    SPRITES = 8,
    WAIT_TIMER = 2,
    TIMER_1024_CYCLES = 0x03, // a tick every 1024 cycles
    TICKS_PER_TURN = 250,     // most of a frame
};

static uint32_t next_random(uint32_t *state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

static void start_picture(void)
{
    uint32_t seed = 1;
    for (int i = 0; i < SPRITES * 64; ++i)
        OBJ_VRAM[i] = next_random(&seed);
    for (int i = 0; i < 256; ++i)
        OBJ_PALETTE[i] = next_random(&seed);
    hide_sprites();
    DISPCNT = DISPCNT_OBJ_1D | DISPCNT_OBJ;
}

static void move_sprites(int turn)
{
    BG_PALETTE[0] = RGB(turn % 32, 8, 16);
    for (int i = 0; i < SPRITES; ++i)
        place_sprite(i, i * 28 + turn % 16, 40 + i * 8 + turn % 8, 4 * i, OBJ_16X16);
}

int main(void)
{
    start_picture();
    for (int turn = 0;; ++turn) {
        TMCNT_H(WAIT_TIMER) = 0;
        TMCNT_L(WAIT_TIMER) = 0;
        TMCNT_H(WAIT_TIMER) = TIMER_ENABLE | TIMER_1024_CYCLES;
        move_sprites(turn);
        while (TMCNT_L(WAIT_TIMER) < TICKS_PER_TURN)
            ;
    }
    return 0;
}
