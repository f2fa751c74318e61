// The fields of the display registers, and small tools for cartridges that draw.
#pragma once

#include "hardware.h"

enum {
    SCREEN_WIDTH = 240,
    SCREEN_HEIGHT = 160,

    DISPCNT_OBJ_1D = 0x0040,
    DISPCNT_BG0 = 0x0100,
    DISPCNT_BG1 = 0x0200,
    DISPCNT_BG2 = 0x0400,
    DISPCNT_BG3 = 0x0800,
    DISPCNT_OBJ = 0x1000,
    DISPCNT_WIN0 = 0x2000,
    DISPCNT_WIN1 = 0x4000,

    BGCNT_256_COLORS = 0x0080,
    BGCNT_WRAP = 0x2000,
    BGCNT_AFFINE_256_PIXELS = 0x4000,

    BLDCNT_BLEND = 0x0040,

    OBJ_HIDDEN = 0x0200,   // first attribute
    OBJ_MIRRORED = 0x1000, // second attribute
    OBJ_16X16 = 0x4000,
};

#define RGB(red, green, blue) ((red) | (green) << 5 | (blue) << 10)
#define BGCNT_PLACES(tile_block, map_block) ((tile_block) << 2 | (map_block) << 8)
#define TILE_BLOCK(n) (VRAM + (n)*0x2000)
#define MAP_BLOCK(n) (VRAM + (n)*0x400)

// A turn is 256 steps and the result 256 at most. Two parabolas are close enough.
static inline int sine(int angle)
{
    const int step = angle & 127;
    const int height = step * (128 - step) / 16;
    return angle & 128 ? -height : height;
}

// Sets texel `index`, counted from `tiles`. Video memory takes only halfwords.
static inline void put_texel(volatile uint16_t *tiles, int depth, unsigned index, int color)
{
    const unsigned bit = index * depth;
    tiles[bit / 16] = (tiles[bit / 16] & ~(((1 << depth) - 1) << bit % 16)) | color << bit % 16;
}

// The index of the texel at (x, y) of a picture whose tiles are stored row by row.
static inline unsigned texel_index(unsigned x, unsigned y, unsigned tiles_across)
{
    return (y / 8 * tiles_across + x / 8) * 64 + y % 8 * 8 + x % 8;
}

static inline void place_sprite(int number, int x, int y, int tile, int flags)
{
    OAM[4 * number] = y & 0xFF;
    OAM[4 * number + 1] = (x & 0x1FF) | flags;
    OAM[4 * number + 2] = tile;
}

static inline void hide_sprites(void)
{
    for (int number = 0; number < 128; ++number)
        OAM[4 * number] = OBJ_HIDDEN;
}

// Turns an affine background about its texel (centre, centre), which shows at (x, y).
static inline void turn_background(int background, int angle, int centre, int x, int y)
{
    const int sin = sine(angle), cos = sine(angle + 64);
    BGPA(background) = cos;
    BGPB(background) = -sin;
    BGPC(background) = sin;
    BGPD(background) = cos;
    BGX(background) = centre * 256 - x * cos + y * sin;
    BGY(background) = centre * 256 - x * sin - y * cos;
}
