/*
 * Draws a span of the current line for one text background and tells whether it left no
 * transparent pixel. The scroll registers turn screen positions into map positions, and the span
 * is cut where it crosses into another screen block. Within a block, draw_tile_strip asks for one
 * tile row after another, and the layer's pen writes the texels, so one path serves all the render
 * variants.
 */
#include "cores/gba/video/backgrounds.h"
#include "cores/gba/video/tile_strip.h"

namespace gba {
namespace {

// A map is one, two or four screen blocks of 32x32 tiles, stored left to right, top to bottom.
constexpr uint32_t BLOCK_TILES = 32;
constexpr uint32_t BLOCK_PIXELS = BLOCK_TILES * TILE_SIDE;
constexpr uint32_t MAP_ENTRY_BYTES = 2;
constexpr uint32_t MAP_ROW_BYTES = BLOCK_TILES * MAP_ENTRY_BYTES;
constexpr uint32_t BLOCK_BYTES = BLOCK_TILES * MAP_ROW_BYTES;

// What the tiles past the end of video RAM show.
alignas(4) constexpr uint8_t TRANSPARENT_ROW[TILE_SIDE] = {};

struct map_entry {
    uint32_t bits;

    uint32_t tile() const { return field(bits, 0, 10); }
    bool flips_horizontally() const { return bits & 0x400; }
    bool flips_vertically() const { return bits & 0x800; }
    uint32_t palette_bank() const { return bits >> 12; }
};

// The map entry for the pixel at (x, y), both taken modulo the map's size.
const uint8_t *map_entry_at(background_control control, uint32_t x, uint32_t y)
{
    const uint32_t blocks_across = bit(control.size(), 0) ? 2 : 1;
    const uint32_t blocks_down = bit(control.size(), 1) ? 2 : 1;
    // The masks wrap the position at the map's edge. With two blocks each way, (10, 300) lies in
    // block 1 * 2 + 0 = 2; in a map one block wide and two high, it lies in block 1.
    const uint32_t block = (y / BLOCK_PIXELS & (blocks_down - 1)) * blocks_across +
                           (x / BLOCK_PIXELS & (blocks_across - 1));
    return vram + control.map_offset() + block * BLOCK_BYTES +
           y % BLOCK_PIXELS / TILE_SIDE * MAP_ROW_BYTES +
           x % BLOCK_PIXELS / TILE_SIDE * MAP_ENTRY_BYTES;
}

// Draws `count` pixels from (x, y) of the map on, which all lie in one screen block, and tells
// whether all were opaque.
template <uint32_t depth, typename Entry, typename Pen>
bool draw_in_block(background_control control, uint32_t x, uint32_t y, uint32_t count, Entry *out,
                   Pen pen)
{
    const uint8_t *map = map_entry_at(control, x, y);
    const uint32_t upright = control.tiles_offset() + y % TILE_SIDE * depth;
    // Inverting y mirrors the row within its tile: for y = 10, row 2 becomes row 5.
    const uint32_t upside_down = control.tiles_offset() + ~y % TILE_SIDE * depth;

    // The strip calls this once for each tile, cut ones included, so stepping the map pointer
    // keeps pace with the pixels. Past the block's right edge the pointer would run into the next
    // row of the map, hence the caller's limit on `count`.
    return draw_tile_strip<depth>(out, x % TILE_SIDE, count, [&]() -> tile_row<Pen> {
        const map_entry entry = {load<uint16_t>(map, 0)};
        map += MAP_ENTRY_BYTES;
        const uint32_t row =
            entry.tile() * TILE_BYTES<depth> + (entry.flips_vertically() ? upside_down : upright);
        // Tiles of 256 colours are twice as large, so a tile number reaches up to 1023 * 64 =
        // 65472 bytes past the base. Their pen is not shifted, as the entry's palette bank plays
        // no part.
        if constexpr (depth == 8)
            return {row < VRAM_SIZE ? vram + row : TRANSPARENT_ROW, entry.flips_horizontally(),
                    pen};
        else
            return {vram + row, entry.flips_horizontally(),
                    pen.shifted(entry.palette_bank() * PALETTE_BANK_SIZE)};
    });
}

} // namespace

template <render_variant variant>
bool render_scanline_text(uint32_t background, line_span span, line_entry<variant> *line)
{
    const background_control control = control_of(background);
    const uint32_t scroll = io16(REG_BG0HOFS + background * BG_SCROLL_STRIDE);
    const uint32_t y = io16(REG_BG0VOFS + background * BG_SCROLL_STRIDE) + current_line();

    bool opaque = true;
    with_layer_pen<variant>(background, line, [&](auto pen) {
        for (int32_t column = span.start; column < span.end;) {
            const uint32_t x = scroll + column;
            // With a scroll of 250, a whole line is drawn as 6 pixels up to the block's edge, then
            // 234 from x = 256.
            const uint32_t count =
                std::min<uint32_t>(span.end - column, BLOCK_PIXELS - x % BLOCK_PIXELS);
            // `&=` does not short-circuit, so the later pieces are still drawn after one with
            // holes.
            if (control.has_256_colors())
                opaque &= draw_in_block<8>(control, x, y, count, line + column, pen);
            else
                opaque &= draw_in_block<4>(control, x, y, count, line + column, pen);
            column += count;
        }
    });
    return opaque;
}

template bool render_scanline_text<render_variant::normal>(uint32_t, line_span, uint16_t *);
template bool render_scanline_text<render_variant::color16>(uint32_t, line_span, uint16_t *);
template bool render_scanline_text<render_variant::color32>(uint32_t, line_span, uint32_t *);
template bool render_scanline_text<render_variant::alpha>(uint32_t, line_span, uint32_t *);

} // namespace gba
