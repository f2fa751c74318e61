// The innermost loops of backgrounds and sprites: they fetch tiles from the cache and put their
// opaque pixels into the screen being drawn, wherever the depth there is low enough.
#pragma once

#include "cores/snes/ppu/colour_math.h"
#include "cores/snes/ppu/four_bytes.h"
#include "cores/snes/ppu/tile_cache.h"

#include <algorithm>

namespace snes {

/// A tile word, laid out like an entry of a tile map.
enum TileWordBits : uint16_t {
    TILE_NUMBER = 0x03FF,
    TILE_PALETTE = 0x1C00,
    TILE_PRIORITY = 0x2000,
    TILE_FLIP_H = 0x4000,
    TILE_FLIP_V = 0x8000,
};

constexpr int TILE_PALETTE_SHIFT = 10;

/// Tiles are numbered in rows of sixteen where several make up a larger picture.
constexpr int TILES_PER_SHEET_ROW = 16;

/// What the attributes of a tile word, the bits above its number, mean for its pixels. The depths
/// are in the form in which four depth bytes, all below 128, are compared and stored at once.
struct alignas(16) TileStyle {
    int16_t colours; ///< in bytes, from the first palette to where the cache's pixels count from
    uint8_t flip;    ///< in bytes, from a cached tile to the top row of the form that shows
    uint32_t test_depth; ///< less a depth byte, this has its top bit set where the tile shows
    uint32_t write_depth;
};

using TileStyles = std::array<TileStyle, 0x10000 / (TILE_NUMBER + 1)>;

/// A pixel covers the depths below that of `test`, and leaves that of `write`.
constexpr TileStyles make_tile_styles(TileDepth tiles, LayerDepths test, LayerDepths write)
{
    const int palette_size = tiles == TILE_8BIT ? 0 : 1 << (2 << tiles);
    // A marked pixel is its colour's offset in bytes, plus the mark.
    const int mark = marks_opaque(tiles) ? OPAQUE_MARK : 0;
    TileStyles styles{};
    for (uint32_t attributes = 0; attributes < styles.size(); attributes++) {
        const uint32_t word = attributes << TILE_PALETTE_SHIFT;
        const bool high = word & TILE_PRIORITY;
        const int palette = (word & TILE_PALETTE) >> TILE_PALETTE_SHIFT;
        styles[attributes] = {
            .colours = static_cast<int16_t>(palette * palette_size * 2 - mark),
            .flip = static_cast<uint8_t>((word & TILE_FLIP_V ? ROWS_UPSIDE_DOWN : 0) |
                                         (word & TILE_FLIP_H ? ROWS_MIRRORED : 0)),
            .test_depth = in_every_byte(0x7F + (high ? test.high : test.low)),
            .write_depth = in_every_byte(high ? write.high : write.low),
        };
    }
    return styles;
}

/// The layer being drawn.
struct LayerSetup {
    TileDepth Depth;
    const CachedTile *TileCache;
    const TileState *TileCacheState;
    uint32_t FirstTile;      ///< where tile number 0 lies in the cache
    uint32_t TileMask;       ///< wraps a place in the cache as the video memory wraps
    const uint16_t *Colours; ///< the first palette
    const TileStyle *Styles;
};

inline LayerSetup BG;

/// Points `BG` at tiles that begin at a byte address in video memory.
inline void select_tiles(TileDepth depth, uint32_t address, const uint16_t *colours,
                         const TileStyles &styles)
{
    BG = {.Depth = depth,
          .TileCache = TileCaches[depth],
          .TileCacheState = TileCacheStates[depth].data(),
          .FirstTile = address >> tile_shift(depth),
          .TileMask = static_cast<uint32_t>(tile_count(depth) - 1),
          .Colours = colours,
          .Styles = styles.data()};
}

/// The place in the cache of the tile that a tile word names.
constexpr uint32_t tile_number(const LayerSetup &layer, uint32_t word)
{
    return (layer.FirstTile + (word & TILE_NUMBER)) & layer.TileMask;
}

/// Points `rows` at the cached rows of the tile that a tile word names, converted where they are
/// stale. False for a blank tile. `layer` is a drawer's copy of `BG`; the rare conversion takes
/// the depth from `BG` itself, which leaves the copy's fields to the common path.
[[gnu::always_inline]] inline bool find_rows(const LayerSetup &layer, uint32_t word,
                                             const TileRow *&rows)
{
    const uint32_t number = tile_number(layer, word);
    const TileState state = layer.TileCacheState[number];
    if (state != TileState::Converted) [[unlikely]] {
        if (state == TileState::Blank || ConvertTile(BG.Depth, number) == TileState::Blank)
            return false;
    }
    rows = layer.TileCache[number].data();
    return true;
}

/// Keeps the pixels from `first` up to `end`, which may lie beyond the row.
constexpr TileRow mask_between(int first, int end)
{
    const uint64_t from = UINT64_MAX << 8 * first;
    const uint64_t below = end < TILE_SIDE ? ~(UINT64_MAX << 8 * end) : UINT64_MAX;
    const uint64_t kept = from & below;
    return {static_cast<uint32_t>(kept), static_cast<uint32_t>(kept >> 32)};
}

/// Tiles side by side, or some of their rows. The first and the last may be cut.
struct TileStrip {
    const uint16_t *words;
    int first_pixel; ///< the pixels left out of the first tile, as it appears on the screen
    int width;       ///< in tile pixels
    int offset;      ///< of the first tile's left edge, even when that is left out
    int row;         ///< the first row, before any flip
    int lines;       ///< at least 1, and no more than the tiles have left
    int line_step;   ///< added to the offset for each line
    /// The palette of each line, where they differ; otherwise null, and the lines take
    /// `BG.Colours`.
    const uint16_t *const *palettes = nullptr;
};

/// A quarter of the strips, the scrolls being what they may, begin on a word of the buffer. Their
/// own code is made only for the buffer that the frontend is given, with lines of HIRES_WIDTH.
template <int line_step> constexpr bool takes_word_code(const TileStrip &strip)
{
    return line_step == HIRES_WIDTH && lies_in_words(strip.offset);
}

/// Whether a strip that the edge of a batch cuts, with its lines `line_step` apart, is drawn at
/// that known step all the same, only its end counted: in the frontend's buffer, on more than one
/// line.
template <int line_step> constexpr bool cut_at_known_step(const TileStrip &strip)
{
    return line_step == HIRES_WIDTH && strip.lines > 1;
}

/// A row of mosaic blocks over tiles side by side. Each block is its first pixel, blown up.
struct LargePixels {
    const uint16_t *words;
    int first_pixel, row; ///< where the first block begins in the first tile, before any flip
    int halved;           ///< 1 when two tile pixels go to one of the screen

    // In screen pixels
    int offset, width;
    int first_block, block;
    int lines;
};

/// The screen pixels that a tile's pixel becomes.
enum class PixelSize {
    Half, ///< every other one is dropped
    Single,
    DoubleWidth,
    DoubleBoth,
};

constexpr int tile_width(PixelSize size)
{
    if (size == PixelSize::Half)
        return TILE_SIDE / 2;
    return size == PixelSize::Single ? TILE_SIDE : 2 * TILE_SIDE;
}

constexpr TileRow WHOLE_ROW = {UINT32_MAX, UINT32_MAX};

/// How a strip's lines are walked. A strip whose lines are a known step apart is drawn at
/// distances known beforehand; unless `cut`, it has all the rows of its tiles, and no line ends it
/// early.
struct LineWalk {
    bool one_line;
    int line_step = 0;
    bool cut = false; ///< at a known step, from row `strip.row` for `strip.lines` lines
};

// The walk over a strip, which the drawers share: tile by tile from left to right, the edge tiles
// cut to the pixels that the strip shows, and in each tile line by line. What a row of a tile
// puts on the screen is the drawer's own.

/// Calls `draw(word, mask, at)` for each tile of a strip, with the pixels that it shows.
template <PixelSize size, typename DrawTile>
[[gnu::always_inline]] inline void walk_tiles(const TileStrip &strip, DrawTile draw)
{
    // In tile pixels, from the first tile's left edge
    const int first = strip.first_pixel;
    int end = first + strip.width;

    const uint16_t *word = strip.words;
    PixelCursor at = cursor_at(strip.offset);
    if (first != 0 || end < TILE_SIDE) {
        draw(*word++, mask_between(first, end), at);
        at.advance(tile_width(size));
        end -= TILE_SIDE;
    }
    for (const uint16_t *const stop = word + std::max(end, 0) / TILE_SIDE; word != stop; word++) {
        draw(*word, WHOLE_ROW, at);
        at.advance(tile_width(size));
    }
    if (end % TILE_SIDE > 0)
        draw(*word, mask_between(0, end % TILE_SIDE), at);
}

/// Calls `draw(line, at)` for each line of a strip's tile, where `at` is the tile's place on the
/// first.
template <LineWalk walk, typename DrawLine>
[[gnu::always_inline]] inline void walk_lines(const TileStrip &strip, PixelCursor at, DrawLine draw)
{
    if constexpr (walk.line_step != 0) {
        // Each line lies at a constant distance from the first, which the loads and stores of
        // its pixels take as they are.
#pragma GCC unroll 8
        for (int line = 0; line < TILE_SIDE; line++) {
            if (walk.cut && line == strip.lines)
                return;
            PixelCursor line_at = at;
            line_at.advance(line * walk.line_step);
            draw(line, line_at);
        }
    } else {
        const uint8_t *const end =
            at.depth + (walk.one_line ? 0 : (strip.lines - 1) * strip.line_step);
        for (int line = 0;; line++) {
            draw(line, at);
            if (walk.one_line || at.depth == end)
                return;
            at.advance(strip.line_step);
        }
    }
}

/// Room for the palettes of a strip's lines.
using LinePalettes = std::array<const uint16_t *, TILE_SIDE>;

/// The palettes of `lines` buffer lines from `line` on, each from colour `first_colour`, for
/// `TileStrip::palettes`: null where the lines share their palette. `fields` is 1 where there
/// are two buffer lines for each recorded one.
const uint16_t *const *line_palettes(int line, int lines, int fields, int first_colour,
                                     LinePalettes &room);

using TileDrawer = void (*)(const TileStrip &);
using LargePixelDrawer = void (*)(const LargePixels &);

/// Draws a strip of tiles, one screen pixel for each tile pixel.
void DrawTiles(const TileStrip &strip);

/// The same, where the buffer holds nothing but the fills below every layer, and no strip of the
/// layer overlaps another: its depths need no test.
void DrawTilesOverFills(const TileStrip &strip);

/// The same, where the layer covers every pixel of the fixed colour's fill on the sub screen, in
/// place of that fill: it puts `GFX.FixedColour` wherever it is transparent, and leaves the depths
/// there as the fill of the fixed colour's depth left them.
void DrawTilesFillingHoles(const TileStrip &strip);

/// Draws a row of mosaic blocks.
void DrawLargePixels(const LargePixels &pixels);

/// The drawers for each size of pixel: modes 5 and 6, and sprites in them.
TileDrawer scaled_tile_drawer(PixelSize size);

} // namespace snes
