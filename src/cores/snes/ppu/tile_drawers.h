// The innermost loops of backgrounds and sprites: they fetch tiles from the cache and put their
// opaque pixels into the screen being drawn, wherever the depth there is low enough.
#pragma once

#include "cores/snes/ppu/colour_math.h"
#include "cores/snes/ppu/tile_cache.h"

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

constexpr uint32_t in_every_byte(uint8_t value)
{
    return value * 0x01010101u;
}

/// Which pixels a drawer covers and what it leaves there, in the form that four depth bytes are
/// compared and stored in at once.
struct DepthRule {
    uint32_t test; ///< less a depth byte, this has its top bit set when the byte is low enough
    uint32_t write;
};

/// Covers depths below `test`. All depths are below 128.
constexpr DepthRule depth_rule(uint8_t test, uint8_t write)
{
    return {in_every_byte(0x7F + test), in_every_byte(write)};
}

/// The layer being drawn.
struct LayerSetup {
    TileDepth Depth;
    const CachedTile *TileCache;
    const TileState *TileCacheState;
    uint32_t FirstTile;      ///< where tile number 0 lies in the cache
    uint32_t TileMask;       ///< wraps a place in the cache as the video memory wraps
    const uint16_t *Colours; ///< the first palette
    uint32_t PaletteMask;    ///< TILE_PALETTE, or 0 where a tile can reach every colour
    uint32_t PaletteShift;   ///< to the right, from those bits to the palette's first colour
    std::array<DepthRule, 2> Depths; ///< without and with TILE_PRIORITY
};

inline LayerSetup BG;

/// Points `BG` at tiles of a depth that begin at a byte address in video memory.
void select_tiles(TileDepth depth, uint32_t address, const uint16_t *colours);

/// Tiles side by side, or some of their rows. The first and the last may be cut.
struct TileStrip {
    const uint16_t *words;
    int first_pixel; ///< the pixels left out of the first tile, as it appears on the screen
    int width;       ///< in tile pixels
    int offset;      ///< of the first tile's left edge, even when that is left out
    int row;         ///< the first row, before any flip
    int lines;       ///< at least 1, and no more than the tiles have left
    int line_step;   ///< added to the offset for each line
};

/// One pixel of a tile, blown up to a rectangle.
struct LargePixel {
    uint16_t word;
    int column, row; ///< before any flip
    int offset, width, lines;
};

/// The screen pixels that a tile's pixel becomes.
enum class PixelSize {
    Half, ///< every other one is dropped
    Single,
    DoubleWidth,
    DoubleBoth,
};

using TileDrawer = void (*)(const TileStrip &);
using LargePixelDrawer = void (*)(const LargePixel &);

TileDrawer tile_drawer(ColourMath math);
LargePixelDrawer large_pixel_drawer(ColourMath math);

/// The drawers of modes 5 and 6, which know no colour math.
TileDrawer scaled_tile_drawer(PixelSize size);

} // namespace snes
