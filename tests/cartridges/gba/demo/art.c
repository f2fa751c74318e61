/*
 * Draws the scenery into video memory once, then animates it by changing a few registers. load_art
 * must run first: it fills the tiles, maps, palettes and the table of sky colours, and sets the
 * backgrounds' order and blending. After that, show_scenery scrolls the hills, turns the sun and
 * restarts the DMA that recolours the backdrop, while show_scores rewrites only the digits' map
 * entries. The backgrounds share one palette and one video memory, so their tile and map blocks
 * must not overlap.
 */
#include "art.h"

#include "display.h"

enum {
    LETTER_TILES = 0,
    HILL_TILES = 1,
    SUN_TILES = 2,
    LETTER_MAP = 28,
    HILL_MAP = 29,
    SUN_MAP = 30
};
enum {
    WHITE = 1,
    SHADOW,
    RIDGE,
    FAR_HILL,
    NEAR_HILL,
    SUN,
    RAY
};
enum {
    MAP_SIDE = 32,
    HILL_TOP = 104,
    SUN_SIDE = 128,
    TITLE_TILE = 32,
    TITLE_COLUMN = 6
};

static const uint16_t background_colors[] = {
    [WHITE] = RGB(31, 31, 29),   [SHADOW] = RGB(5, 3, 11),    [RIDGE] = RGB(24, 11, 13),
    [FAR_HILL] = RGB(13, 7, 15), [NEAR_HILL] = RGB(6, 4, 11), [SUN] = RGB(31, 29, 14),
    [RAY] = RGB(22, 13, 5),
};

// Each letter is seven rows of five dots.
static const char alphabet[] = "0123456789ABCEKNORSTV";
// Bit 4 is the leftmost dot: 17 is 10001, a dot at either edge.
static const uint8_t letters[][7] = {
    {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},      {14, 17, 1, 6, 8, 16, 31},
    {30, 1, 1, 14, 1, 1, 30},     {2, 6, 10, 18, 31, 2, 2},     {31, 16, 30, 1, 1, 17, 14},
    {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},       {14, 17, 17, 14, 17, 17, 14},
    {14, 17, 17, 15, 1, 2, 12},   {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30},
    {14, 17, 16, 16, 16, 17, 14}, {31, 16, 16, 30, 16, 16, 31}, {17, 18, 20, 24, 20, 18, 17},
    {17, 25, 25, 21, 19, 19, 17}, {14, 17, 17, 17, 17, 17, 14}, {30, 17, 17, 30, 20, 18, 17},
    {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 10, 4},
};

// Three sprites side by side; a digit is a colour of the sprite palette.
static const uint16_t sprite_colors[] = {
    0, RGB(4, 2, 6), RGB(24, 11, 4), RGB(31, 26, 19), RGB(31, 27, 4), RGB(31, 31, 31)};
// clang-format off
static const char *const sprite_sheet[16] = {
    "..11............" "................" "................",
    "..1211.........." "................" ".......4........",
    "...12211........" "................" ".......4........",
    "...122221......." "................" ".......4........",
    "....122221..111." "............111." "......454.......",
    "....122222112221" "...........12221" "......454.......",
    "11...12222222124" "11....1111122124" "....4455544.....",
    "1211112222222334" "1211112222222334" ".4445555555444..",
    ".12222222233331." ".12222222223331." "....4455544.....",
    "121113333333331." "121112222223331." "......454.......",
    "11...11333311..." "11..122222111..." "......454.......",
    ".......1111....." "....122221......" ".......4........",
    "................" "...122211......." ".......4........",
    "................" "...1211........." ".......4........",
    "................" "...11..........." "................",
    "................" "................" "................",
};
// clang-format on

static uint16_t sky[SCREEN_HEIGHT + 1];

// The letter must be in the alphabet, for nothing else ends the search. The digits come first, so
// '7' gives 7.
static int letter_number(char letter)
{
    int number = 0;
    while (alphabet[number] != letter)
        ++number;
    return number;
}

// Draws a letter with its shadow into `size` x `size` tiles.
static void draw_letter(int number, int size, int first_tile)
{
    volatile uint16_t *tiles = TILE_BLOCK(LETTER_TILES) + first_tile * 16;
    // The shadow goes first, one texel right and down, and the letter then covers it. The shifts
    // by size - 1 double each dot for size 2 and suit no larger size.
    for (int shadow = 1; shadow >= 0; --shadow)
        for (int y = 0; y < 7 * size; ++y)
            for (int x = 0; x < 5 * size; ++x)
                if (letters[number][y >> (size - 1)] << (x >> (size - 1)) & 16)
                    put_texel(tiles, 4, texel_index(x + size + shadow, y + shadow, size),
                              WHITE + shadow);
}

static void write_text(int column, int row, const char *text)
{
    for (; *text; ++text)
        MAP_BLOCK(LETTER_MAP)[row * MAP_SIDE + column++] = 1 + letter_number(*text);
}

// Takes 0 to 999 and writes three digits, so that a shorter number leaves nothing of a longer one
// behind: 47 becomes 047.
static void write_number(int column, int row, int number)
{
    char digits[] = "000";
    for (; number >= 100; number -= 100)
        ++digits[0];
    for (; number >= 10; number -= 10)
        ++digits[1];
    digits[2] += number;
    write_text(column, row, digits);
}

static void load_lettering(void)
{
    for (int number = 0; alphabet[number]; ++number)
        draw_letter(number, 1, 1 + number);
    const char *title = "KESTAVANE";
    for (int i = 0; title[i]; ++i) {
        draw_letter(letter_number(title[i]), 2, TITLE_TILE + 4 * i);
        for (int part = 0; part < 4; ++part)
            MAP_BLOCK(LETTER_MAP)
        [(2 + part / 2) * MAP_SIDE + TITLE_COLUMN + 2 * i + part % 2] = TITLE_TILE + 4 * i + part;
    }
    write_text(1, 18, "SCORE");
    write_text(21, 18, "BEST");
}

static void load_hills(void)
{
    // Tile 0 stays empty. Below the top row of the hills every place has a tile of its own.
    volatile uint32_t *rows = (volatile uint32_t *)TILE_BLOCK(HILL_TILES) + 8;
    // Each wave repeats a whole number of times in 256 pixels, so the hills scroll round without a
    // seam. The top edge, far, stays within 1 and 23 of the strip's 56 lines.
    for (int x = 0; x < 256; ++x) {
        const int far = 12 + sine(2 * x) / 32 + sine(5 * x + 30) / 80;
        const int near = 30 + sine(x + 90) / 40 + sine(3 * x) / 64;
        // A word holds a row of eight 4-bit texels. The colours are ORed in, so the tiles must be
        // zero beforehand.
        for (int y = far; y < SCREEN_HEIGHT - HILL_TOP; ++y)
            rows[texel_index(x, y, MAP_SIDE) / 8] |= (y >= near  ? NEAR_HILL
                                                      : y == far ? RIDGE
                                                                 : FAR_HILL)
                                                     << x % 8 * 4;
    }
    for (int tile = 0; tile < (SCREEN_HEIGHT - HILL_TOP) / 8 * MAP_SIDE; ++tile)
        MAP_BLOCK(HILL_MAP)[HILL_TOP / 8 * MAP_SIDE + tile] = 1 + tile;
}

static int sun_color(int x, int y)
{
    const int distance = x * x + y * y;
    if (distance < 26 * 26)
        return SUN;
    // Measured against the squared distance, x * y is small near the axes and x * x - y * y near
    // the diagonals, so a ray widens evenly outwards. At (40, 0) a long ray shows; at (40, 40) the
    // squared distance of 3200 is past the short rays' 2500, and nothing does. For coordinates
    // from -64 to 63 the products fit an int.
    const int long_ray = x * y * x * y * 60 < distance * distance && distance < 62 * 62;
    const int short_ray =
        (x * x - y * y) * (x * x - y * y) * 15 < distance * distance && distance < 50 * 50;
    return distance > 30 * 30 && (long_ray || short_ray) ? RAY : 0;
}

static void load_sun(void)
{
    // Two texels of a byte each are stored together, the left one in the low byte, because video
    // memory takes only halfwords.
    for (int y = 0; y < SUN_SIDE; ++y)
        for (int x = 0; x < SUN_SIDE; x += 2)
            TILE_BLOCK(SUN_TILES)
    [texel_index(x, y, SUN_SIDE / 8) / 2] = sun_color(x - SUN_SIDE / 2, y - SUN_SIDE / 2) |
                                            sun_color(x + 1 - SUN_SIDE / 2, y - SUN_SIDE / 2) << 8;
    for (int tile = 0; tile < 256; tile += 2)
        MAP_BLOCK(SUN_MAP)[tile / 2] = tile | (tile + 1) << 8;
}

static void load_sprites(void)
{
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 48; ++x)
            if (sprite_sheet[y][x] != '.')
                put_texel(OBJ_VRAM + x / 16 * 64, 4, texel_index(x % 16, y, 2),
                          sprite_sheet[y][x] - '0');
    bios_copy(sprite_colors, OBJ_PALETTE, sizeof sprite_colors / 2);
}

void load_art(void)
{
    load_lettering();
    load_hills();
    load_sun();
    load_sprites();
    bios_copy(background_colors, BG_PALETTE, sizeof background_colors / 2);
    // There is one entry more than the screen has lines, as the transfer after the last line still
    // reads one. The components run from (5, 6, 18) to (30, 18, 8), within their five bits.
    for (int line = 0; line <= SCREEN_HEIGHT; ++line)
        sky[line] = RGB(5 + line * 5 / 32, 6 + line * line / 2048, 18 - line / 16);

    BGCNT(0) = BGCNT_PLACES(LETTER_TILES, LETTER_MAP);
    BGCNT(1) = BGCNT_PLACES(HILL_TILES, HILL_MAP) | 1;
    BGCNT(2) = BGCNT_PLACES(SUN_TILES, SUN_MAP) | 2;
    BLDCNT = 0x04 | BLDCNT_BLEND | 0x2000; // the sun over the backdrop
    // This adds 14/16 of the sun to 10/16 of the sky. The sum is more than a whole, so it
    // brightens, and the hardware caps each component at 31.
    BLDALPHA = 14 | 10 << 8;
}

void show_scenery(int frame)
{
    DISPCNT = 1 | DISPCNT_OBJ_1D | DISPCNT_BG0 | DISPCNT_BG1 | DISPCNT_BG2 | DISPCNT_OBJ;
    BGHOFS(1) = frame / 2;
    turn_background(2, frame / 4, SUN_SIDE / 2, 168, 100);
    BG_PALETTE[0] = sky[0];
    dma_start(0, sky + 1, BG_PALETTE, 1, DMA_DESTINATION_FIXED | DMA_REPEAT | DMA_AT_HBLANK);
}

void show_scores(int score, int best)
{
    write_number(7, 18, score);
    write_number(26, 18, best);
}
