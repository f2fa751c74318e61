// gba-wait: a game that spends most of its frame waiting. Its main code sits in a branch to itself
// in IWRAM; the V-blank interrupt moves eight sprites over a backdrop that changes colour, then
// polls VCOUNT from the cartridge until the next frame begins. There is no layer and no sound, so
// that the waits stand out.
#include "display.h"

enum {
    SPRITES = 8,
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

static void on_vblank(uint32_t requests)
{
    static int frame;
    (void)requests;
    ++frame;
    BG_PALETTE[0] = RGB(frame % 32, 8, 16);
    for (int i = 0; i < SPRITES; ++i)
        place_sprite(i, i * 28 + frame % 16, 40 + i * 8 + frame % 8, 4 * i, OBJ_16X16);
    while (VCOUNT >= SCREEN_HEIGHT)
        ;
}

IWRAM_CODE ARM_CODE static void wait_forever(void)
{
    __asm__ volatile("b .");
}

int main(void)
{
    start_picture();
    irq_handler = on_vblank;
    DISPSTAT = DISPSTAT_VBLANK_IRQ;
    IE = IRQ_VBLANK;
    IME = 1;
    wait_forever();
    return 0;
}
