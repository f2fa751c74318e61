// The picture of the scenes that mostly wait: eight sprites of random pixels over a backdrop, which
// move and change its colour once a turn. There is no layer and no sound, so that the waits stand
// out.
#pragma once

#include "display.h"

enum {
    WAITING_SPRITES = 8,
};

static inline uint32_t next_random(uint32_t *state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state >> 8;
}

static inline void start_waiting_picture(void)
{
    uint32_t seed = 1;
    for (int i = 0; i < WAITING_SPRITES * 64; ++i)
        OBJ_VRAM[i] = next_random(&seed);
    for (int i = 0; i < 256; ++i)
        OBJ_PALETTE[i] = next_random(&seed);
    hide_sprites();
    DISPCNT = DISPCNT_OBJ_1D | DISPCNT_OBJ;
}

static inline void move_waiting_picture(int turn)
{
    BG_PALETTE[0] = RGB(turn % 32, 8, 16);
    for (int i = 0; i < WAITING_SPRITES; ++i)
        place_sprite(i, i * 28 + turn % 16, 40 + i * 8 + turn % 8, 4 * i, OBJ_16X16);
}
