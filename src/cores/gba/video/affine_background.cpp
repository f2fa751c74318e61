#include "cores/gba/video/backgrounds.h"
#include "cores/gba/video/texture_walk.h"
#include "cores/gba/video/tile_strip.h"

namespace gba {
namespace {

constexpr uint32_t SMALLEST_MAP_SHIFT = 4; // 16 tiles a side

// The map holds one byte for each tile, and a tile one byte for each texel.
template <typename Entry, typename Pen>
void draw_affine(uint32_t background, line_span span, Entry *line, Pen pen)
{
    const background_control control = control_of(background);
    const texture_walk walk = background_walk(background);
    const uint32_t map_shift = SMALLEST_MAP_SHIFT + control.size();
    const uint32_t last_tile = (1 << map_shift) - 1;
    const uint8_t *map = vram + control.map_offset();
    const uint8_t *tiles = vram + control.tiles_offset();

    if (!control.wraps())
        span = clip_to_texture(span, walk, TILE_SIDE << map_shift, TILE_SIDE << map_shift);

    walk_texture(line, span, walk, [=](Entry &out, uint32_t x, uint32_t y) {
        const uint8_t *map_row = map + ((y / TILE_SIDE & last_tile) << map_shift);
        const uint8_t *tile_rows = tiles + y % TILE_SIDE * TILE_SIDE;
        const uint32_t tile = map_row[x / TILE_SIDE & last_tile];
        if (const uint32_t texel = tile_rows[tile * TILE_BYTES<8> + x % TILE_SIDE]) [[likely]]
            pen.paint(out, texel);
    });
}

} // namespace

template <render_variant variant>
void render_scanline_affine(uint32_t background, line_span span, line_entry<variant> *line)
{
    with_layer_pen<variant>(background, line,
                            [&](auto pen) { draw_affine(background, span, line, pen); });
}

template void render_scanline_affine<render_variant::normal>(uint32_t, line_span, uint16_t *);
template void render_scanline_affine<render_variant::color16>(uint32_t, line_span, uint16_t *);
template void render_scanline_affine<render_variant::color32>(uint32_t, line_span, uint32_t *);
template void render_scanline_affine<render_variant::alpha>(uint32_t, line_span, uint32_t *);

} // namespace gba
