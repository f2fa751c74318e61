// Shows a picture whose every pixel follows from a formula, in the display mode MODE (0, 2, 3 or
// 4). From line 80 on an H-blank DMA scrolls it 16 pixels to the left, and a sprite lies over it.
//
// In mode 2 the picture is an affine background. It repeats every 16 tiles both ways, so that its
// 256 tiles fit a map of bytes, and a window hides what lies beyond its right edge. It starts with
// two rows of the map and three tiles wrong, which the processor, DMA and the BIOS put right one
// by one while it is on the screen.
#include "display.h"

enum {
    SPLIT_LINE = 80,
    SCROLL = 16,
    MAP = 31,
    SPRITE_TILE = 512,
    TILE_BYTES = 64,
};

static int color_of(int index)
{
    return RGB(index % 32, index / 8, 31 - index % 32);
}

static int index_at(int x, int y)
{
    return 1 + (x * 3 + y * 5) % 128 + (x / 16 + y / 16) % 2 * 127;
}

#if MODE != 2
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
#endif

#if MODE == 2
enum {
    SIDE_TILES = 32,
    WRONG_ROW_BY_STORES = 5,
    WRONG_ROW_BY_DMA = 12,
    WRONG_TILE_BY_STORES = 83,
    WRONG_TILE_BY_DMA = 37,
    WRONG_TILE_BY_BIOS = 200,
    FRAMES_BETWEEN_MENDS = 10,
};

static volatile uint16_t *const affine_map = MAP_BLOCK(MAP);
static uint16_t right_map[SIDE_TILES * SIDE_TILES / 2];
static uint16_t tile_copy[TILE_BYTES / 2];

static int tile_at(int column, int row)
{
    return column % 16 + row % 16 * 16;
}

// A wrong tile is an opaque pattern of its own.
static void draw_tile(volatile uint16_t *texels, int tile, int wrong)
{
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            put_texel(texels, 8, y * 8 + x,
                      wrong ? 1 + (x + y) % 4 : index_at(tile % 16 * 8 + x, tile / 16 * 8 + y));
}

static void draw_affine_picture(void)
{
    for (int tile = 0; tile < 256; ++tile)
        draw_tile(VRAM + tile * TILE_BYTES / 2, tile,
                  tile == WRONG_TILE_BY_STORES || tile == WRONG_TILE_BY_DMA ||
                      tile == WRONG_TILE_BY_BIOS);
    for (int cell = 0; cell < SIDE_TILES * SIDE_TILES; cell += 2) {
        const int row = cell / SIDE_TILES;
        const int wrong = row == WRONG_ROW_BY_STORES || row == WRONG_ROW_BY_DMA;
        right_map[cell / 2] = tile_at(cell % SIDE_TILES, row) | tile_at(cell % SIDE_TILES + 1, row)
                                                                    << 8;
        affine_map[cell / 2] = right_map[cell / 2] ^ (wrong ? 0x0101 : 0);
    }
    // The texels that the scroll brings in from beyond the picture.
    WINH(0) = (SCREEN_WIDTH - SCROLL) << 8 | SCREEN_WIDTH;
    WINV(0) = SPLIT_LINE << 8 | SCREEN_HEIGHT;
    WININ = 0x10;
    WINOUT = 0x14;
}

static void mend_affine_picture(int frame)
{
    volatile uint16_t *row = affine_map + SIDE_TILES / 2 * WRONG_ROW_BY_STORES;
    switch (frame / FRAMES_BETWEEN_MENDS) {
    case 1:
        for (int i = 0; i < SIDE_TILES / 2; ++i)
            row[i] = right_map[SIDE_TILES / 2 * WRONG_ROW_BY_STORES + i];
        break;
    case 2:
        dma_start(3, right_map + SIDE_TILES / 2 * WRONG_ROW_BY_DMA,
                  affine_map + SIDE_TILES / 2 * WRONG_ROW_BY_DMA, SIDE_TILES / 2, 0);
        break;
    case 3:
        draw_tile(VRAM + WRONG_TILE_BY_STORES * TILE_BYTES / 2, WRONG_TILE_BY_STORES, 0);
        break;
    case 4:
        draw_tile(tile_copy, WRONG_TILE_BY_DMA, 0);
        dma_start(3, tile_copy, VRAM + WRONG_TILE_BY_DMA * TILE_BYTES / 2, TILE_BYTES / 4,
                  DMA_WORDS);
        break;
    case 5:
        draw_tile(tile_copy, WRONG_TILE_BY_BIOS, 0);
        bios_fast_copy(tile_copy, VRAM + WRONG_TILE_BY_BIOS * TILE_BYTES / 2, TILE_BYTES / 4);
        break;
    }
}
#endif

int main(void)
{
    static uint32_t scrolls[SCREEN_HEIGHT];
    for (int index = 0; index < 256; ++index)
        BG_PALETTE[index] = color_of(index);
#if MODE == 2
    draw_affine_picture();
#else
    draw_picture();
#endif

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
    BGCNT(2) = BGCNT_PLACES(0, MAP) | BGCNT_256_COLORS | (MODE == 2 ? BGCNT_AFFINE_256_PIXELS : 0);
    turn_background(2, 0, 0, 0, 0);
    DISPCNT = MODE | DISPCNT_OBJ_1D | DISPCNT_BG2 | DISPCNT_OBJ | (MODE == 2 ? DISPCNT_WIN0 : 0);
    DISPSTAT = DISPSTAT_VBLANK_IRQ;
    IE = IRQ_VBLANK;
    for (int frame = 0;; ++frame) {
        bios_wait_vblank();
#if MODE == 2
        if (frame % FRAMES_BETWEEN_MENDS == 0)
            mend_affine_picture(frame);
#endif
        dma_start(0, scrolls, MODE == 0 ? (volatile void *)&BGHOFS(2) : &BGX(2), 1,
                  DMA_DESTINATION_FIXED | DMA_REPEAT | DMA_WORDS | DMA_AT_HBLANK);
    }
}
