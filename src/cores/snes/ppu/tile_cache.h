// Tiles converted from video memory's bitplanes to one byte a pixel. The same bytes can be read as
// tiles of 2, 4 or 8 bits a pixel, so there is a cache for each depth. A tile is converted when it
// is first drawn; whoever writes video memory marks it stale.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace snes {

enum TileDepth : uint8_t {
    TILE_2BIT,
    TILE_4BIT,
    TILE_8BIT,
    TILE_DEPTH_COUNT
};

enum class TileState : uint8_t {
    Stale,
    Converted,
    Blank ///< converted, and every pixel is transparent
};

constexpr int TILE_SIDE = 8;
constexpr size_t MAX_TILES = 4096;

/// Eight pixels in two groups of four, each with its first pixel in the lowest byte. A byte of 0 is
/// transparent. Tiles of 2 and 4 bits keep an opaque pixel as OPAQUE_MARK | index << 1, so that the
/// drawers find which pixels are opaque without working it out, and the byte is then where the
/// colour lies in its palette, counted from OPAQUE_MARK; tiles of 8 bits keep the index.
struct TileRow {
    uint32_t left, right;
};

constexpr int TILE_ROW_SIZE = sizeof(TileRow);

constexpr uint8_t OPAQUE_MARK = 0x80;

constexpr bool marks_opaque(TileDepth depth)
{
    return depth != TILE_8BIT;
}

/// The eight rows, then the same rows mirrored from left to right, then both of those upside down,
/// so that the rows of a tile, flipped or not, follow each other downwards.
using CachedTile = std::array<TileRow, 4 * TILE_SIDE>;

/// From a cached tile's rows to those of its flipped forms, in bytes.
constexpr uint32_t ROWS_MIRRORED = TILE_SIDE * TILE_ROW_SIZE;
constexpr uint32_t ROWS_UPSIDE_DOWN = 2 * TILE_SIDE * TILE_ROW_SIZE;

/// The logarithm of a tile's size in video memory.
constexpr unsigned tile_shift(TileDepth depth)
{
    return 4 + depth;
}

constexpr size_t tile_count(TileDepth depth)
{
    return MAX_TILES >> depth;
}

/// By depth and by tile number, which is the tile's address shifted right by tile_shift().
extern std::array<std::array<TileState, MAX_TILES>, TILE_DEPTH_COUNT> TileCacheStates;
extern const std::array<CachedTile *, TILE_DEPTH_COUNT> TileCaches;
/// Whether every pixel of a converted tile is opaque. Stale tiles keep what they had.
extern std::array<std::array<bool, MAX_TILES>, TILE_DEPTH_COUNT> TileCacheSolid;

/// Blocks of video memory, by address shifted right by this, that the Mode 7 plane's own copy of
/// them has to take again.
constexpr unsigned PLANE_BLOCK_SHIFT = 9;
constexpr size_t VIDEO_MEMORY_BLOCKS = 0x10000 >> PLANE_BLOCK_SHIFT;
extern std::array<bool, VIDEO_MEMORY_BLOCKS> PlaneBlocksStale;

/// Notes a write to the video memory byte at `address`.
inline void MvxInvalidateTile(uint16_t address)
{
    PlaneBlocksStale[address >> PLANE_BLOCK_SHIFT] = true;
    TileCacheStates[TILE_2BIT][address >> tile_shift(TILE_2BIT)] = TileState::Stale;
    TileCacheStates[TILE_4BIT][address >> tile_shift(TILE_4BIT)] = TileState::Stale;
    TileCacheStates[TILE_8BIT][address >> tile_shift(TILE_8BIT)] = TileState::Stale;
}

/// Marks every tile stale, as the picture unit's reset does.
void MvxInvalidateAllTiles();

/// Brings a tile's cache entry and state up to date and returns the state.
TileState ConvertTile(TileDepth depth, uint32_t number);

} // namespace snes
