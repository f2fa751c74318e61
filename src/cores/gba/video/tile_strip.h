// Draws a row of texels across consecutive 8x8 tiles: the inner loop of text backgrounds and of
// sprites that are neither rotated nor scaled. Texel 0 is transparent.
#pragma once

#include "cores/gba/video/line.h"

namespace gba {

constexpr uint32_t TILE_SIDE = 8;
constexpr uint32_t PALETTE_BANK_SIZE = 16;

// `depth` is the bits of a texel, 4 or 8, and so also the bytes of a row of eight.
template <uint32_t depth> constexpr uint32_t TILE_BYTES = TILE_SIDE *depth;

template <typename Pen> struct tile_row {
    const uint8_t *texels; // word-aligned
    bool flipped;
    Pen pen;
};

template <uint32_t depth> uint32_t texel_in_row(const uint8_t *texels, uint32_t column)
{
    if constexpr (depth == 8)
        return texels[column];
    else
        return field(load<uint32_t>(texels, 0), column * depth, depth);
}

// Not zero when a texel of the word is 0: a texel's highest bit is set after it borrows.
template <uint32_t depth> uint32_t transparent_texels(uint32_t word)
{
    constexpr uint32_t LOWEST_BITS = 0xFFFFFFFF / ((1u << depth) - 1);
    constexpr uint32_t HIGHEST_BITS = LOWEST_BITS << (depth - 1);
    return (word - LOWEST_BITS) & ~word & HIGHEST_BITS;
}

// `holes` becomes non-zero where a texel is transparent.
template <uint32_t depth, bool flipped, typename Entry, typename Pen>
[[gnu::always_inline]] inline void draw_whole_tile(Entry *out, const uint8_t *texels, Pen pen,
                                                   uint32_t &holes)
{
    constexpr uint32_t TEXELS_PER_WORD = 32 / depth;
#pragma GCC unroll 2
    for (uint32_t first = 0; first < TILE_SIDE; first += TEXELS_PER_WORD) {
        const uint32_t word = load<uint32_t>(texels, first * depth / 8);
        holes |= transparent_texels<depth>(word);
        if (word == 0)
            continue;
#pragma GCC unroll 8
        for (uint32_t i = 0; i < TEXELS_PER_WORD; ++i) {
            draw_texel(pen, out[flipped ? TILE_SIDE - 1 - (first + i) : first + i],
                       field(word, i * depth, depth));
        }
    }
}

template <uint32_t depth, typename Entry, typename Pen>
[[gnu::always_inline]] inline Entry *draw_tile_part(Entry *out, tile_row<Pen> row, uint32_t from,
                                                    uint32_t to, uint32_t &holes)
{
    const uint32_t mirror = row.flipped ? TILE_SIDE - 1 : 0;
    for (uint32_t column = from; column != to; ++column, ++out) {
        const uint32_t texel = texel_in_row<depth>(row.texels, column ^ mirror);
        holes |= texel == 0;
        draw_texel(row.pen, *out, texel);
    }
    return out;
}

// Draws `count` pixels, beginning `skip` pixels into the first tile. `next_tile` gives the
// tile_row of each tile in turn. Tells whether every texel drawn was opaque.
template <uint32_t depth, typename Entry, typename NextTile>
[[gnu::always_inline]] inline bool draw_tile_strip(Entry *out, uint32_t skip, uint32_t count,
                                                   NextTile next_tile)
{
    uint32_t holes = 0;
    if (skip != 0) {
        const uint32_t head = std::min(count, TILE_SIDE - skip);
        out = draw_tile_part<depth>(out, next_tile(), skip, skip + head, holes);
        count -= head;
    }
    const uint32_t tail = count % TILE_SIDE;
    for (const Entry *end = out + count - tail; out != end; out += TILE_SIDE) {
        const auto row = next_tile();
        if (row.flipped)
            draw_whole_tile<depth, true>(out, row.texels, row.pen, holes);
        else
            draw_whole_tile<depth, false>(out, row.texels, row.pen, holes);
    }
    if (tail != 0)
        draw_tile_part<depth>(out, next_tile(), 0, tail, holes);
    return holes == 0;
}

} // namespace gba
