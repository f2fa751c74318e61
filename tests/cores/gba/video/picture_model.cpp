/*
 * Works out one scanline straight from the registers, VRAM, palette and OAM, which it reads and
 * never writes. The sprites that touch the line are gathered once. Each column then gets a window
 * mask, a front-to-back stack of its opaque dots, and finally the colour effect on that stack.
 * VCOUNT and the affine reference points must already be those of the wanted line, since nothing
 * here advances them.
 */
#include "picture_model.h"

#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/video_memory.h"
#include "cores/gba/video/video.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace gba::model {
namespace {

// Layers 0 to 3 are the backgrounds. The numbers double as bit positions in BLDCNT and the window
// masks, where bit 5 means the backdrop in the first and the effects in the second.
constexpr int OBJ = 4, BACKDROP = 5, EFFECTS = 5;
constexpr int SEMI_TRANSPARENT = 1, WINDOW = 2;

using maybe_color = std::optional<int>;

int bits(int value, int lowest, int count = 1)
{
    return value >> lowest & ((1 << count) - 1);
}

int dispcnt(int lowest, int count = 1)
{
    return bits(io16(REG_DISPCNT), lowest, count);
}

int line()
{
    return io16(REG_VCOUNT);
}

int vram16(int offset)
{
    return vram[offset] | vram[offset + 1] << 8;
}

// Texel 0 is transparent in every bank, so the colour stored at `first` itself is never returned.
maybe_color palette(int first, int texel)
{
    return texel ? maybe_color(palette_ram[first + texel]) : std::nullopt;
}

maybe_color text_pixel(int bg, int column)
{
    const int control = io16(REG_BG0CNT + 2 * bg);
    const int width = 256 << bits(control, 14), height = 256 << bits(control, 15);
    const int x = (column + io16(REG_BG0HOFS + 4 * bg)) % width;
    const int y = (line() + io16(REG_BG0VOFS + 4 * bg)) % height;
    // Maps are laid out in blocks of 256x256 pixels, row by row. At x 300, y 300 a 512x512 map
    // adds 1 + 1 * 2 = 3 blocks, while a 256x512 one adds 1.
    const int block = bits(control, 8, 5) + x / 256 + y / 256 * (width / 256);
    const int entry = vram16(block * 2048 + (y % 256 / 8 * 32 + x % 256 / 8) * 2);
    const int tx = bits(entry, 10) ? 7 - x % 8 : x % 8, ty = bits(entry, 11) ? 7 - y % 8 : y % 8;
    const int texel = bits(entry, 0, 10) * 64 + ty * 8 + tx, tiles = bits(control, 2, 2) * 16384;
    // Tiles of 8 bits a pixel can reach past the end of VRAM, where they count as transparent.
    if (bits(control, 7))
        return palette(0, tiles + texel < int(VRAM_SIZE) ? vram[tiles + texel] : 0);
    return palette(bits(entry, 12, 4) * 16, bits(vram[tiles + texel / 2], tx % 2 * 4, 4));
}

std::pair<int, int> affine_position(int bg, int column)
{
    const auto step = [&](int reg) { return int16_t(io16(reg + (bg - 2) * 16)); };
    // The sum wraps to 32 bits before the shift drops the 8 fraction bits. The shift rounds down,
    // so -1/256 becomes pixel -1 and stays outside the map.
    return {int32_t(int64_t(affine_reference_x[bg - 2]) + column * step(REG_BG2PA)) >> 8,
            int32_t(int64_t(affine_reference_y[bg - 2]) + column * step(REG_BG2PC)) >> 8};
}

bool inside(int x, int y, int width, int height)
{
    return x >= 0 && x < width && y >= 0 && y < height;
}

maybe_color affine_pixel(int bg, int column)
{
    const int control = io16(REG_BG0CNT + 2 * bg), side = 128 << bits(control, 14, 2);
    auto [x, y] = affine_position(bg, column);
    if (!bits(control, 13) && !inside(x, y, side, side))
        return {};
    // The side is a power of two, so the mask wraps negative positions too: -1 becomes 127 on a
    // side of 128.
    x &= side - 1;
    y &= side - 1;
    const int tile = vram[bits(control, 8, 5) * 2048 + y / 8 * (side / 8) + x / 8];
    return palette(0, vram[bits(control, 2, 2) * 16384 + tile * 64 + y % 8 * 8 + x % 8]);
}

maybe_color bitmap_pixel(int mode, int column)
{
    const auto [x, y] = affine_position(2, column);
    const int width = mode == 5 ? 160 : 240, page = mode != 3 && dispcnt(4) ? 0xA000 : 0;
    if (!inside(x, y, width, mode == 5 ? 128 : 160))
        return {};
    // Modes 3 and 5 hold colours rather than palette indices, so a 0 there is opaque black.
    return mode == 4 ? palette(0, vram[page + y * width + x]) : vram16(page + (y * width + x) * 2);
}

maybe_color background_pixel(int bg, int column)
{
    // One row for each display mode and one letter for each background: text, affine, bitmap or
    // none.
    const char *kinds[] = {"TTTT", "TTA-", "--AA", "--B-", "--B-", "--B-", "----", "----"};
    switch (dispcnt(8 + bg) ? kinds[dispcnt(0, 3)][bg] : '-') {
    case 'T':
        return text_pixel(bg, column);
    case 'A':
        return affine_pixel(bg, column);
    case 'B':
        return bitmap_pixel(dispcnt(0, 3), column);
    default:
        return {};
    }
}

// `attr` points into OAM, so a sprite holds only while its entry stays unchanged. `scale` is 2
// when the box on screen is twice the sprite's size.
struct sprite {
    const uint16_t *attr;
    int left, top, width, height, scale;

    int mode() const { return bits(attr[0], 10, 2); }
};

// Front to back.
std::vector<sprite> sprites_on_this_line()
{
    constexpr int SIZES[3][4][2] = {{{8, 8}, {16, 16}, {32, 32}, {64, 64}},
                                    {{16, 8}, {32, 8}, {32, 16}, {64, 32}},
                                    {{8, 16}, {8, 32}, {16, 32}, {32, 64}}};
    std::vector<sprite> sprites;
    for (const uint16_t *attr = oam_ram; attr != std::end(oam_ram); attr += 4) {
        // Shape 3 has to go before the lookup, as SIZES has only three shapes. Modes 3 and up
        // leave out tiles below 512.
        if (bits(attr[0], 8, 2) == 2 || bits(attr[0], 10, 2) == 3 || bits(attr[0], 14, 2) == 3 ||
            (dispcnt(0, 3) >= 3 && bits(attr[2], 0, 10) < 512))
            continue;
        const int *size = SIZES[attr[0] >> 14][attr[1] >> 14];
        const int x = bits(attr[1], 0, 9), y = bits(attr[0], 0, 8);
        // Positions wrap to reach past the left and top edges: an x of 500 is -12, and a y of 250
        // is -6.
        const sprite s = {attr,    x > 255 ? x - 512 : x, y > 160 ? y - 256 : y, size[0],
                          size[1], 1 + bits(attr[0], 9)};
        if (line() >= s.top && line() < s.top + s.height * s.scale && s.left < 240 &&
            s.left + s.width * s.scale > 0)
            sprites.push_back(s);
    }
    return sprites;
}

maybe_color sprite_pixel(const sprite &s, int column)
{
    // Only the column is checked below, because sprites_on_this_line has already matched the line.
    int x = column - s.left, y = line() - s.top;
    if (x < 0 || x >= s.width * s.scale)
        return {};
    // The horizontal mosaic of a regular sprite: blocks from the screen's left edge, each showing
    // its first pixel, and nothing where that lies left of the sprite.
    const int block = bits(io16(REG_MOSAIC), 8, 4) + 1;
    // The condition also moves x to its block's first pixel. With blocks of 4 and a sprite at 13,
    // column 13 gives -1 and shows nothing, while column 16 gives 3.
    if (bits(s.attr[0], 12) && !bits(s.attr[0], 8) && (x = column - column % block - s.left) < 0)
        return {};
    if (bits(s.attr[0], 8)) {
        const auto p = [&](int i) {
            return int16_t(oam_ram[bits(s.attr[1], 9, 5) * 16 + i * 4 + 3]);
        };
        // Distances run from the centre of the box on screen, and the result is put back around
        // the centre of the sprite's own picture, which is smaller when `scale` is 2.
        const int dx = x - s.width * s.scale / 2, dy = y - s.height * s.scale / 2;
        x = ((p(0) * dx + p(1) * dy) >> 8) + s.width / 2;
        y = ((p(2) * dx + p(3) * dy) >> 8) + s.height / 2;
        if (!inside(x, y, s.width, s.height))
            return {};
    } else {
        // Affine sprites use these same bits to choose their matrix, so only regular ones flip.
        x = bits(s.attr[1], 12) ? s.width - 1 - x : x;
        y = bits(s.attr[1], 13) ? s.height - 1 - y : y;
    }
    const int units = 1 + bits(s.attr[0], 13);
    // Tiles are counted in units of 32 bytes, two for a tile of 8 bits a pixel. Rows follow one
    // another when DISPCNT bit 6 is set, and otherwise lie 32 units apart.
    const int tile =
        bits(s.attr[2], 0, 10) + x / 8 * units + y / 8 * (dispcnt(6) ? s.width / 8 * units : 32);
    const int byte = vram[0x10000 + (tile * 32 + (y % 8 * 8 + x % 8) * units / 2) % 0x8000];
    return units == 2 ? palette(256, byte)
                      : palette(256 + (s.attr[2] >> 12) * 16, bits(byte, x % 2 * 4, 4));
}

bool between(int value, int from, int to)
{
    // The end is excluded, and a start past the end wraps: 200 to 40 covers 200 and up as well as
    // 0 to 39. Equal ends cover nothing.
    return from <= to ? value >= from && value < to : value >= from || value < to;
}

int enable_mask(int x, const std::vector<sprite> &sprites)
{
    if (!dispcnt(13, 3))
        return 0x3F;
    for (int w = 0; w < 2; ++w) {
        const int h = io16(REG_WIN0H + 2 * w), v = io16(REG_WIN0V + 2 * w);
        // A top of 228 or more keeps the window shut. Otherwise a bottom of 228 or more opens it
        // on every line, even those above the top.
        const bool open = v >> 8 < 228 && ((v & 255) >= 228 || between(line(), v >> 8, v & 255));
        if (dispcnt(13 + w) && open && between(x, std::min(h >> 8, 240), std::min(h & 255, 240)))
            return io16(REG_WININ) >> 8 * w;
    }
    for (const sprite &s : sprites)
        if (dispcnt(15) && s.mode() == WINDOW && sprite_pixel(s, x))
            return io16(REG_WINOUT) >> 8;
    return io16(REG_WINOUT);
}

struct dot {
    int layer;
    int color;
    bool semi_transparent;
};

// Everything opaque at a column, front to back.
std::vector<dot> stack_at(int x, int mask, const std::vector<sprite> &sprites)
{
    // At equal priority sprites come before backgrounds, and lower-numbered backgrounds before
    // higher ones.
    std::vector<dot> stack;
    const bool shows_sprites = dispcnt(12) && bits(mask, OBJ) && dispcnt(0, 3) < 6;
    for (int priority = 0; priority < 4; ++priority) {
        for (const sprite &s : sprites)
            if (shows_sprites && s.mode() != WINDOW && bits(s.attr[2], 10, 2) == priority)
                if (const maybe_color color = sprite_pixel(s, x))
                    stack.push_back({OBJ, *color, s.mode() == SEMI_TRANSPARENT});
        for (int bg = 0; bg < 4; ++bg)
            if (bits(mask, bg) && bits(io16(REG_BG0CNT + 2 * bg), 0, 2) == priority)
                if (const maybe_color color = background_pixel(bg, x))
                    stack.push_back({bg, *color});
    }
    // The backdrop keeps the stack from being empty and ends apply_effect's search below a sprite.
    stack.push_back({BACKDROP, palette_ram[0]});
    return stack;
}

template <typename Formula> int by_channel(Formula formula)
{
    // Each result must fit in 5 bits, or it would spill into the next channel.
    return formula(0) | formula(5) << 5 | formula(10) << 10;
}

int sixteenths(int reg, int lowest)
{
    return std::min(bits(io16(reg), lowest, 5), 16);
}

int apply_effect(const std::vector<dot> &stack, int mask)
{
    const int bldcnt = io16(REG_BLDCNT), effect = bits(mask, EFFECTS) ? bits(bldcnt, 6, 2) : 0;
    // A BLDALPHA of 31 and 0 counts as no blending, since it would give back the top colour: 31 is
    // capped to 16 sixteenths.
    const bool blending = effect == 1 && (bldcnt & 0x3F) && (bldcnt & 0x3F00) &&
                          (io16(REG_BLDALPHA) & 0x1F1F) != 0x1F;
    const dot &top = stack.front();
    const bool is_first_target = bits(bldcnt, top.layer) || (top.semi_transparent && !blending);
    if (!is_first_target)
        return top.color;

    // Sprites are one layer. Outside a blending line only semi-transparent ones see through it.
    auto below = stack.begin() + 1;
    bool blends = below != stack.end() && (blending || top.semi_transparent);
    for (; blends && top.layer == OBJ && below->layer == OBJ; ++below)
        blends = blending || below->semi_transparent;

    if (blends && bits(bldcnt, 8 + below->layer))
        return by_channel([&](int c) {
            // Both products are summed before the division, so 1 and 1 at 8 sixteenths each give
            // 1, not 0.
            return std::min(31, (bits(top.color, c, 5) * sixteenths(REG_BLDALPHA, 0) +
                                 bits(below->color, c, 5) * sixteenths(REG_BLDALPHA, 8)) /
                                    16);
        });
    // The second test matters for a semi-transparent sprite, which can get here with no first
    // target set in BLDCNT.
    if (effect < 2 || !(bldcnt & 0x3F))
        return top.color;
    const int evy = sixteenths(REG_BLDY, 0);
    return by_channel([&](int c) {
        // The two parts round down separately: brightening 10 by 5 sixteenths gives 6 + 9 = 15,
        // where a single division would give 16.
        return bits(top.color, c, 5) * (16 - evy) / 16 + (effect == 2 ? 31 * evy / 16 : 0);
    });
}

} // namespace

std::vector<uint16_t> draw_line()
{
    const std::vector<sprite> sprites = sprites_on_this_line();
    std::vector<uint16_t> colors(SCREEN_WIDTH, 0x7FFF);
    for (int x = 0; x < 240 && !dispcnt(7); ++x) {
        const int mask = enable_mask(x, sprites);
        const std::vector<dot> stack = stack_at(x, mask, sprites);
        // Starting from 0x7FFF leaves a forced blank white, and the AND drops bit 15 of palette
        // and bitmap colours. Modes 3 and up show the front dot without effects.
        colors[x] &= dispcnt(0, 3) >= 3 ? stack.front().color : apply_effect(stack, mask);
    }
    return colors;
}

} // namespace gba::model
