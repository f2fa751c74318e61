// The last background of a screen comes after every layer that can cover it, so the depth buffer
// already says which of its pixels can still show. Its strips are drawn the other way round from
// the other layers': each row's eight depths are tested first, and the tile's texels are read only
// for a row in which a pixel is uncovered. A row hidden behind the layers in front then costs one
// test of its depths, where starting from the texels costs one for each of its two groups of four;
// a row that shows costs about the same either way. Tiles that nothing in the buffer can reach,
// such as BG3's in front of everything, skip the test. Without colour math no pass reads the
// depths afterwards, and the background writes none. With it, the layers that the main screen
// shares with the sub screen are drawn on the sub screen alone, and where one of them is in front
// the final pixel is the sub screen's: the main screen's background then tests both buffers,
// draws nothing where either is in front, and leaves its depths where it shows. Its strips are
// walked as the tile drawer walks them; only what a row of a tile does is its own.

#include "cores/snes/ppu/last_layer.h"

#include "ruzidaze-common/utils/byte_order.h"

namespace snes {
namespace {

constexpr int GROUP_SIZE = 4;

/// How a strip is drawn: what it does with the depths, and whether each of its lines has a palette
/// of its own. A strip may also be drawn with the step from line to line known beforehand.
struct LastKind {
    LastDepths depths;
    bool own_palettes;
    int line_step = 0;
    bool cut = false;     ///< at the known step, the strip may have fewer lines than its tiles
    bool aligned = false; ///< the depths of each group of its tiles are a word of the buffer

    constexpr bool writes_depths() const { return depths != LastDepths::Left; }

    constexpr LineWalk walk() const { return {false, line_step, cut}; }
};

/// Puts the pixels of `group` whose bytes of `shown` have their top bit set, and where
/// `writes_depths`, their depth. A marked pixel is its colour's offset in bytes from `pens`.
template <bool writes_depths, bool aligned>
[[gnu::always_inline]] inline void paint_group(uint32_t shown, uint32_t group, PixelCursor at,
                                               uintptr_t pens, uint32_t depth)
{
    const auto pen = [&](int x) {
        return *reinterpret_cast<const uint16_t *>(pens + (group >> 8 * x & 0xFF));
    };
    if (shown == TOP_BITS) {
        if constexpr (writes_depths)
            store_le32(at_word<aligned>(at.depth), depth);
#pragma GCC unroll 4
        for (int x = 0; x < GROUP_SIZE; x++)
            at.screen[x] = pen(x);
    } else if (shown != 0) {
        // Each pixel's bit is tested as the sign of a shifted copy, which needs no mask.
#pragma GCC unroll 4
        for (int x = 0; x < GROUP_SIZE; x++) {
            if (static_cast<int32_t>(shown << (24 - 8 * x)) < 0) {
                if constexpr (writes_depths)
                    at.depth[x] = static_cast<uint8_t>(depth);
                at.screen[x] = pen(x);
            }
        }
    }
}

/// A tile word, looked up.
struct Paint {
    TileStyle style;
    const uint8_t *row; ///< in the cache, the row that shows on the line being drawn
    uintptr_t pens;     ///< what a pixel's offset in bytes is added to for its colour
};

/// Draws line `line` of a strip's tile, whose visible pixels have the top bits of `visible`, and
/// moves on to the next. Unless `tested`, nothing in the buffer covers the tile.
template <LastKind kind, bool tested = true>
[[gnu::always_inline]] inline void draw_line(const TileStrip &strip, int line, TileRow visible,
                                             Paint &paint, PixelCursor at)
{
    // The depths of the row's eight pixels against the tile's, before any texel is read.
    uint32_t left = visible.left, right = visible.right;
    if constexpr (tested) {
        const uint32_t test = paint.style.test_depth;
        const auto depths = [&](int offset) {
            return load_le32(at_word<kind.aligned>(at.depth + offset));
        };
        left &= test - depths(0);
        right &= test - depths(GROUP_SIZE);
        if constexpr (kind.depths == LastDepths::KeptBehindSubScreen) {
            left &= test - depths(SUB_SCREEN_DELTA);
            right &= test - depths(SUB_SCREEN_DELTA + GROUP_SIZE);
        }
    }
    const auto *const row = reinterpret_cast<const TileRow *>(paint.row);
    paint.row += TILE_ROW_SIZE;
    if (tested && (left | right) == 0)
        return;
    uintptr_t pens = paint.pens;
    if constexpr (kind.own_palettes)
        pens = reinterpret_cast<uintptr_t>(strip.palettes[line]) + paint.style.colours;
    constexpr bool writes = kind.writes_depths();
    paint_group<writes, kind.aligned>(left & row->left, row->left, at, pens,
                                      paint.style.write_depth);
    at.advance(GROUP_SIZE);
    paint_group<writes, kind.aligned>(right & row->right, row->right, at, pens,
                                      paint.style.write_depth);
}

/// A tile that nothing in the buffer covers.
template <LastKind kind>
[[gnu::noinline]] void draw_untested_tile(const TileStrip &strip, TileRow visible, Paint paint,
                                          PixelCursor at)
{
    walk_lines<kind.walk()>(
        strip, at, [&](int line, PixelCursor line_at) __attribute__((always_inline)) {
            draw_line<kind, false>(strip, line, visible, paint, line_at);
        });
}

/// The depth at and above which the buffer holds no pixel yet, as a test depth.
uint32_t untouched_test;

/// The layer being drawn.
struct LastLayer {
    LayerSetup tiles;
    uint32_t untouched_test;
};

/// Draws a tile of the strip, whose visible pixels have the top bits of `visible`.
template <LastKind kind>
[[gnu::always_inline]] inline void draw_tile(const LastLayer &layer, const TileStrip &strip,
                                             uint32_t word, TileRow visible, PixelCursor at)
{
    const TileRow *rows;
    if (!find_rows(layer.tiles, word, rows))
        return;
    Paint paint;
    paint.style = layer.tiles.Styles[word >> TILE_PALETTE_SHIFT];
    paint.row =
        reinterpret_cast<const uint8_t *>(rows) + paint.style.flip + strip.row * TILE_ROW_SIZE;
    paint.pens = reinterpret_cast<uintptr_t>(layer.tiles.Colours) + paint.style.colours;
    // A tile in front of everything, such as BG3's with priority, can skip the test.
    if (paint.style.test_depth >= layer.untouched_test) [[unlikely]]
        return draw_untested_tile<kind>(strip, visible, paint, at);
    walk_lines<kind.walk()>(
        strip, at, [&](int line, PixelCursor line_at) __attribute__((always_inline)) {
            draw_line<kind>(strip, line, visible, paint, line_at);
        });
}

template <LastKind kind> [[gnu::noinline]] void draw_tiles(const TileStrip &tiles)
{
    // Copies, which the compiler knows that the stores to the screen cannot change.
    const LastLayer layer = {BG, untouched_test};
    const TileStrip strip = tiles;
    walk_tiles<PixelSize::Single>(
        strip, [&](uint32_t word, TileRow mask, PixelCursor at) __attribute__((always_inline)) {
            draw_tile<kind>(layer, strip, word, {mask.left & TOP_BITS, mask.right & TOP_BITS}, at);
        });
}

template <LastKind kind> void draw_at_alignment(const TileStrip &strip)
{
    if (takes_word_code<kind.line_step>(strip))
        draw_tiles<LastKind{kind.depths, kind.own_palettes, kind.line_step, kind.cut, true}>(strip);
    else
        draw_tiles<kind>(strip);
}

template <LastDepths depths, int line_step, bool cut = false>
void draw_by_palettes(const TileStrip &strip)
{
    if (strip.palettes)
        draw_at_alignment<LastKind{depths, true, line_step, cut}>(strip);
    else
        draw_at_alignment<LastKind{depths, false, line_step, cut}>(strip);
}

/// Most strips have all eight lines of their tiles, a whole buffer line apart: their lines are
/// drawn without counting them, at known distances. The strips that the edges of a batch cut are
/// drawn at the known step of the frontend's buffer too, only their end counted.
template <LastDepths depths, int line_step> bool draw_at_known_step(const TileStrip &strip)
{
    if (strip.line_step != line_step)
        return false;
    if (strip.lines == TILE_SIDE)
        draw_by_palettes<depths, line_step>(strip);
    else if (cut_at_known_step<line_step>(strip))
        draw_by_palettes<depths, line_step, true>(strip);
    else
        return false;
    return true;
}

template <LastDepths depths> void draw_last_layer(const TileStrip &strip)
{
    // 8-bit tiles do not mark their opaque pixels.
    if (!marks_opaque(BG.Depth))
        return DrawTiles(strip);
    if (!draw_at_known_step<depths, HIRES_WIDTH>(strip) &&
        !draw_at_known_step<depths, SCREEN_WIDTH>(strip))
        draw_by_palettes<depths, 0>(strip);
}

constexpr std::array LAST_LAYER_DRAWERS = {&draw_last_layer<LastDepths::Left>,
                                           &draw_last_layer<LastDepths::KeptBehindSubScreen>};

} // namespace

TileDrawer last_layer_drawer(uint8_t untouched, LastDepths depths)
{
    untouched_test = in_every_byte(0x7F + untouched);
    return LAST_LAYER_DRAWERS[static_cast<size_t>(depths)];
}

} // namespace snes
