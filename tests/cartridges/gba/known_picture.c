// Shows a picture whose every pixel follows from a formula, in the display mode MODE (0, 3 or 4).
// From line 80 on an H-blank DMA scrolls it 16 pixels to the left, and a sprite lies over it.
#include "display.h"

enum {
    SPLIT_LINE = 80,
    SCROLL = 16,
    MAP = 31,
    SPRITE_TILE = 512
};

static int color_of(int index)
{
    return RGB(index % 32, index / 8, 31 - index % 32);
}

static int index_at(int x, int y)
{
    return 1 + (x * 3 + y * 5) % 128 + (x / 16 + y / 16) % 2 * 127;
}

static void draw_picture(void)
{
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
            if (MODE == 3)
                VRAM[y * SCREEN_WIDTH + x] = color_of(index_at(x, y));
            else
                put_texel(VRAM, 8,
                          MODE == 4 ? (unsigned)(y * SCREEN_WIDTH + x) : texel_index(x, y, 32),
                          index_at(x, y));
        }
    }
    for (int tile = 0; MODE == 0 && tile < 32 * 20; ++tile)
        MAP_BLOCK(MAP)[tile] = tile;
}

int main(void)
{
    static uint32_t scrolls[SCREEN_HEIGHT];
    for (int index = 0; index < 256; ++index)
        BG_PALETTE[index] = color_of(index);
    draw_picture();

    // A white triangle.
    OBJ_PALETTE[1] = RGB(31, 31, 31);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x <= y; ++x)
            put_texel(OBJ_VRAM + SPRITE_TILE * 16, 4, texel_index(x, y, 2), 1);
    hide_sprites();
    place_sprite(0, 100, 72, SPRITE_TILE, OBJ_16X16);

    // The transfer after a line sets the next one's position.
    for (int line = SPLIT_LINE - 1; line < SCREEN_HEIGHT - 1; ++line)
        scrolls[line] = MODE == 0 ? SCROLL : SCROLL << 8;
    BGCNT(2) = BGCNT_PLACES(0, MAP) | BGCNT_256_COLORS;
    turn_background(2, 0, 0, 0, 0);
    DISPCNT = MODE | DISPCNT_OBJ_1D | DISPCNT_BG2 | DISPCNT_OBJ;
    DISPSTAT = DISPSTAT_VBLANK_IRQ;
    IE = IRQ_VBLANK;
    for (;;) {
        bios_wait_vblank();
        dma_start(0, scrolls, MODE == 0 ? (volatile void *)&BGHOFS(2) : &BGX(2), 1,
                  DMA_DESTINATION_FIXED | DMA_REPEAT | DMA_WORDS | DMA_AT_HBLANK);
    }
}
