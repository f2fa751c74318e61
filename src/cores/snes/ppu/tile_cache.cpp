#include "cores/snes/ppu/tile_cache.h"

#include "cores/snes/ppu/four_bytes.h"
#include "cores/snes/system/memory.h"
#include "ruzidaze-common/utils/byte_order.h"

namespace snes {

std::array<bool, VIDEO_MEMORY_BLOCKS> PlaneBlocksStale = [] {
    std::array<bool, VIDEO_MEMORY_BLOCKS> all{};
    all.fill(true);
    return all;
}();

namespace {

/// Planes are stored in pairs, row by row: two bytes for each of the eight rows.
constexpr int PLANE_PAIR_SIZE = 2 * TILE_SIDE;

/// A plane's byte spread over a row, one bit to a pixel, at bit `low` of the pixel's byte. The top
/// bit is the leftmost pixel.
template <int low>
constexpr auto PLANE_BITS = [] {
    std::array<TileRow, 256> table{};
    for (unsigned bits = 0; bits < table.size(); bits++) {
        for (int x = 0; x < 4; x++) {
            table[bits].left |= (bits >> (7 - x) & 1) << (8 * x + low);
            table[bits].right |= (bits >> (3 - x) & 1) << (8 * x + low);
        }
    }
    return table;
}();

template <TileDepth depth> std::array<CachedTile, tile_count(depth)> cache;

/// From four colour indices of up to 4 bits, already doubled, to their form in the cache.
constexpr uint32_t marked(uint32_t doubled_indices)
{
    static_assert(OPAQUE_MARK == 0x80, "the mark is the top bit of a byte");
    return doubled_indices | bytes_at_least(doubled_indices, 1);
}
static_assert(marked(0x0002041E) == 0x0082849E);

template <TileDepth depth> TileState convert(uint32_t number)
{
    const uint8_t *source = Memory.VideoRam + (number << tile_shift(depth));
    uint32_t any_pixel = 0;
    uint32_t opaque_columns = UINT32_MAX; // the top bit of a byte stays set while it is opaque
    CachedTile &tile = cache<depth>[number];
    for (int y = 0; y < TILE_SIDE; y++) {
        TileRow row{};
#pragma GCC unroll 8
        for (int plane = 0; plane < 2 << depth; plane++) {
            const TileRow &bits =
                PLANE_BITS<marks_opaque(depth)>[source[plane / 2 * PLANE_PAIR_SIZE + plane % 2]];
            row.left |= bits.left << plane;
            row.right |= bits.right << plane;
        }
        if constexpr (marks_opaque(depth)) {
            row = {marked(row.left), marked(row.right)};
            opaque_columns &= row.left & row.right;
        } else {
            opaque_columns &= nonzero_bytes(row.left) & nonzero_bytes(row.right);
        }
        const TileRow mirrored = {byte_swap(row.right), byte_swap(row.left)};
        tile[y] = tile[3 * TILE_SIDE - 1 - y] = row;
        tile[TILE_SIDE + y] = tile[4 * TILE_SIDE - 1 - y] = mirrored;
        any_pixel |= row.left | row.right;
        source += 2;
    }
    TileCacheSolid[depth][number] = (opaque_columns & TOP_BITS) == TOP_BITS;
    return any_pixel != 0 ? TileState::Converted : TileState::Blank;
}

constexpr std::array CONVERTERS = {convert<TILE_2BIT>, convert<TILE_4BIT>, convert<TILE_8BIT>};

} // namespace

std::array<std::array<TileState, MAX_TILES>, TILE_DEPTH_COUNT> TileCacheStates;
std::array<std::array<bool, MAX_TILES>, TILE_DEPTH_COUNT> TileCacheSolid;

const std::array<CachedTile *, TILE_DEPTH_COUNT> TileCaches = {
    cache<TILE_2BIT>.data(), cache<TILE_4BIT>.data(), cache<TILE_8BIT>.data()};

void MvxInvalidateAllTiles()
{
    TileCacheStates = {};
    PlaneBlocksStale.fill(true);
}

TileState ConvertTile(TileDepth depth, uint32_t number)
{
    return TileCacheStates[depth][number] = CONVERTERS[depth](number);
}

} // namespace snes
