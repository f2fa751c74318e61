#include "cores/snes/ppu/tile_drawers.h"

#include "ruzidaze-common/utils/byte_order.h"

namespace snes {
namespace {

// Pixels are handled in groups of four, one to each byte of a word. A test on a group answers in
// the top bit of each byte.
constexpr int GROUP_SIZE = 4;
constexpr uint32_t TOP_BITS = in_every_byte(0x80);

constexpr TileRow WHOLE_ROW = {UINT32_MAX, UINT32_MAX};

/// Entry n keeps the pixels of a row from the nth on.
constexpr auto HeadMask = [] {
    std::array<TileRow, TILE_SIDE> masks{};
    for (int first = 0; first < TILE_SIDE; first++) {
        const uint64_t mask = UINT64_MAX << 8 * first;
        masks[first] = {static_cast<uint32_t>(mask), static_cast<uint32_t>(mask >> 32)};
    }
    return masks;
}();

constexpr uint8_t byte_of(uint32_t group, int x)
{
    return static_cast<uint8_t>(group >> 8 * x);
}

constexpr uint32_t opaque_pixels(uint32_t group)
{
    return ((group & ~TOP_BITS) + ~TOP_BITS) | group;
}

constexpr bool covers(DepthRule rule, uint8_t depth)
{
    return (rule.test - depth) & 0x80;
}

constexpr TileRow mirrored(TileRow row)
{
    return {byte_swap(row.right), byte_swap(row.left)};
}

constexpr uint8_t pixel_of(TileRow row, int x)
{
    return byte_of(x < GROUP_SIZE ? row.left : row.right, x % GROUP_SIZE);
}

/// Null for a blank tile.
[[gnu::always_inline]] inline const TileRow *fetch_tile(uint32_t word)
{
    const uint32_t number = (BG.FirstTile + (word & TILE_NUMBER)) & BG.TileMask;
    const TileState state = BG.TileCacheState[number];
    if (state != TileState::Converted &&
        (state == TileState::Blank || ConvertTile(BG.Depth, number) == TileState::Blank))
        return nullptr;
    return BG.TileCache[number].data();
}

/// What a tile word says about the look of its pixels.
struct Paint {
    const uint16_t *colours;
    DepthRule rule;
};

[[gnu::always_inline]] inline Paint paint_of(uint32_t word)
{
    return {BG.Colours + ((word & BG.PaletteMask) >> BG.PaletteShift),
            BG.Depths[(word & TILE_PRIORITY) != 0]};
}

template <ColourMath math>
[[gnu::always_inline]] inline void draw_group(uint32_t group, PixelCursor at, int left, Paint paint)
{
    if (group == 0)
        return;
    const uint32_t shown =
        (paint.rule.test - load_le32(at.depth + left)) & opaque_pixels(group) & TOP_BITS;
    if (shown == TOP_BITS) {
        store_le32(at.depth + left, paint.rule.write);
#pragma GCC unroll 4
        for (int x = 0; x < GROUP_SIZE; x++)
            at.paint<math>(left + x, paint.colours[byte_of(group, x)]);
    } else if (shown != 0) {
#pragma GCC unroll 4
        for (int x = 0; x < GROUP_SIZE; x++) {
            if (byte_of(shown, x) != 0) {
                at.depth[left + x] = static_cast<uint8_t>(paint.rule.write);
                at.paint<math>(left + x, paint.colours[byte_of(group, x)]);
            }
        }
    }
}

/// Keeps the pixels that are even in the cached tile, which a flip has moved to the odd places.
void draw_half_row(TileRow row, bool flipped, PixelCursor at, Paint paint)
{
    uint32_t group = 0;
    for (int x = 0; x < GROUP_SIZE; x++)
        group |= uint32_t{pixel_of(row, 2 * x + flipped)} << 8 * x;
    draw_group<ColourMath::None>(group, at, 0, paint);
}

/// Only the depth at the top left of each enlarged pixel is tested.
template <int height> void draw_double_row(TileRow row, PixelCursor at, Paint paint)
{
    for (int x = 0; x < TILE_SIDE; x++, at.advance(2)) {
        const uint8_t index = pixel_of(row, x);
        if (index == 0 || !covers(paint.rule, *at.depth))
            continue;
        for (int y = 0; y < height; y++) {
            const int below = y * GFX.BufferWidth;
            at.screen[below] = at.screen[below + 1] = paint.colours[index];
            at.depth[below] = at.depth[below + 1] = static_cast<uint8_t>(paint.rule.write);
        }
    }
}

template <ColourMath math, PixelSize size>
[[gnu::always_inline]] inline void draw_row(TileRow row, bool flipped, PixelCursor at, Paint paint)
{
    if constexpr (size == PixelSize::Single) {
        draw_group<math>(row.left, at, 0, paint);
        draw_group<math>(row.right, at, GROUP_SIZE, paint);
    } else if constexpr (size == PixelSize::Half) {
        draw_half_row(row, flipped, at, paint);
    } else {
        draw_double_row<size == PixelSize::DoubleBoth ? 2 : 1>(row, at, paint);
    }
}

/// Pixels outside `mask` count as transparent.
template <ColourMath math, PixelSize size, bool one_line>
[[gnu::always_inline]] inline void draw_tile(uint32_t word, TileRow mask, PixelCursor at,
                                             const TileStrip &strip)
{
    const TileRow *rows = fetch_tile(word);
    if (!rows)
        return;
    const Paint paint = paint_of(word);
    const bool flipped = word & TILE_FLIP_H;
    const int upside_down = word & TILE_FLIP_V ? TILE_SIDE - 1 : 0;
    const int end = strip.row + strip.lines;
    int y = strip.row;
    do {
        TileRow row = rows[y ^ upside_down];
        if (flipped)
            row = mirrored(row);
        draw_row<math, size>({row.left & mask.left, row.right & mask.right}, flipped, at, paint);
        at.advance(strip.line_step);
    } while (!one_line && ++y < end);
}

constexpr int tile_width(PixelSize size)
{
    if (size == PixelSize::Half)
        return TILE_SIDE / 2;
    return size == PixelSize::Single ? TILE_SIDE : 2 * TILE_SIDE;
}

template <ColourMath math, PixelSize size, bool one_line> void draw_tiles(const TileStrip strip)
{
    const uint16_t *word = strip.words;
    PixelCursor at = cursor_at(strip.offset);
    TileRow mask = HeadMask[strip.first_pixel];
    for (int to_go = strip.first_pixel + strip.width; to_go > 0; to_go -= TILE_SIDE) {
        if (to_go < TILE_SIDE)
            mask = {mask.left & ~HeadMask[to_go].left, mask.right & ~HeadMask[to_go].right};
        draw_tile<math, size, one_line>(*word++, mask, at, strip);
        at.advance(tile_width(size));
        mask = WHOLE_ROW;
    }
}

/// Sprites, and backgrounds whose registers change on every line, come one line at a time; they
/// get a loop of their own.
template <ColourMath math, PixelSize size> void DrawTile16(const TileStrip &strip)
{
    if (strip.lines == 1)
        draw_tiles<math, size, true>(strip);
    else
        draw_tiles<math, size, false>(strip);
}

template <ColourMath math> void DrawLargePixel16(const LargePixel &block)
{
    const TileRow *rows = fetch_tile(block.word);
    if (!rows)
        return;
    const int x = block.word & TILE_FLIP_H ? TILE_SIDE - 1 - block.column : block.column;
    const int y = block.word & TILE_FLIP_V ? TILE_SIDE - 1 - block.row : block.row;
    const uint8_t index = pixel_of(rows[y], x);
    if (index == 0)
        return;

    const Paint paint = paint_of(block.word);
    const uint16_t colour = paint.colours[index];
    const int width = block.width;
    PixelCursor at = cursor_at(block.offset);
    for (int lines = block.lines; lines > 0; lines--, at.advance(GFX.PixelsPerLine)) {
        for (int i = 0; i < width; i++) {
            if (covers(paint.rule, at.depth[i])) {
                at.depth[i] = static_cast<uint8_t>(paint.rule.write);
                at.paint<math>(i, colour);
            }
        }
    }
}

constexpr auto TILE_DRAWERS =
    by_colour_math([]<ColourMath math>() { return &DrawTile16<math, PixelSize::Single>; });

constexpr auto LARGE_PIXEL_DRAWERS =
    by_colour_math([]<ColourMath math>() { return &DrawLargePixel16<math>; });

constexpr std::array SCALED_TILE_DRAWERS = {&DrawTile16<ColourMath::None, PixelSize::Half>,
                                            &DrawTile16<ColourMath::None, PixelSize::Single>,
                                            &DrawTile16<ColourMath::None, PixelSize::DoubleWidth>,
                                            &DrawTile16<ColourMath::None, PixelSize::DoubleBoth>};

} // namespace

void select_tiles(TileDepth depth, uint32_t address, const uint16_t *colours)
{
    const int bits_per_pixel = 2 << depth;
    BG.Depth = depth;
    BG.TileCache = TileCaches[depth];
    BG.TileCacheState = TileCacheStates[depth].data();
    BG.FirstTile = address >> tile_shift(depth);
    BG.TileMask = tile_count(depth) - 1;
    BG.Colours = colours;
    BG.PaletteMask = depth == TILE_8BIT ? 0 : TILE_PALETTE;
    BG.PaletteShift = TILE_PALETTE_SHIFT - bits_per_pixel;
}

TileDrawer tile_drawer(ColourMath math)
{
    return TILE_DRAWERS[static_cast<size_t>(math)];
}

LargePixelDrawer large_pixel_drawer(ColourMath math)
{
    return LARGE_PIXEL_DRAWERS[static_cast<size_t>(math)];
}

TileDrawer scaled_tile_drawer(PixelSize size)
{
    return SCALED_TILE_DRAWERS[static_cast<size_t>(size)];
}

} // namespace snes
