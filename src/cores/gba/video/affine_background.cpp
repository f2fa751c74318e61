#include "cores/gba/video/backgrounds.h"
#include "cores/gba/video/texture_walk.h"
#include "cores/gba/video/tile_strip.h"

namespace gba {
namespace {

constexpr uint32_t SMALLEST_MAP_SHIFT = 4; // 16 tiles a side

// The map holds one byte for each tile, and a tile one byte for each texel. Each size of map has
// a loop of its own, in which finding a texel takes shifts and masks by constants. It is not
// inlined, so that the compiler takes the addresses of map and tiles as they are and does not
// add video memory's address to them again at each texel.
template <uint32_t size, typename Entry, typename Pen>
[[gnu::noinline]] void draw_affine_map(const uint8_t *map, const uint8_t *tiles, texture_walk walk,
                                       line_span span, Entry *line, Pen pen)
{
    constexpr uint32_t map_shift = SMALLEST_MAP_SHIFT + size;
    constexpr uint32_t last_tile = (1 << map_shift) - 1;
    constexpr uint32_t side_shift = 3;
    static_assert(TILE_SIDE == 1 << side_shift);
    walk_texture(line, span, walk, [=](Entry &out, uint32_t x, uint32_t y) {
        const uint32_t tile =
            map[insert_field<map_shift, map_shift>(x / TILE_SIDE & last_tile, y / TILE_SIDE)];
        const uint32_t row = insert_field<side_shift, side_shift>(tile * TILE_BYTES<8>, y);
        draw_texel(pen, out, tiles[insert_field<0, side_shift>(row, x)]);
    });
}

template <typename Entry, typename Pen>
void draw_affine(uint32_t background, line_span span, Entry *line, Pen pen)
{
    const background_control control = control_of(background);
    const texture_walk walk = background_walk(background);
    const uint32_t side = TILE_SIDE << (SMALLEST_MAP_SHIFT + control.size());
    if (!control.wraps())
        span = clip_to_texture(span, walk, side, side);

    const uint8_t *map = vram + control.map_offset();
    const uint8_t *tiles = vram + control.tiles_offset();
    switch (control.size()) {
    case 0:
        return draw_affine_map<0>(map, tiles, walk, span, line, pen);
    case 1:
        return draw_affine_map<1>(map, tiles, walk, span, line, pen);
    case 2:
        return draw_affine_map<2>(map, tiles, walk, span, line, pen);
    default:
        return draw_affine_map<3>(map, tiles, walk, span, line, pen);
    }
}

} // namespace

template <render_variant variant>
void render_scanline_affine(uint32_t background, line_span span, line_entry<variant> *line)
{
    with_layer_pen<variant>(background, line,
                            [&](auto pen) { draw_affine(background, span, line, pen); });
}

template <render_variant variant>
void render_scanline_affine_lowest(uint32_t background, line_span span, uint32_t *line,
                                   uint32_t backdrop)
{
    with_layer_pen<variant>(background, line, [&](auto pen) {
        constexpr bool keeps_below = std::is_same_v<decltype(pen), entry_pen<covering::keep_below>>;
        const uint32_t below = keeps_below ? backdrop << ENTRY_BELOW_SHIFT : 0;
        draw_affine(background, span, line, lowest_pen{pen.base | below, backdrop});
    });
}

template void render_scanline_affine<render_variant::normal>(uint32_t, line_span, uint16_t *);
template void render_scanline_affine<render_variant::color16>(uint32_t, line_span, uint16_t *);
template void render_scanline_affine<render_variant::color32>(uint32_t, line_span, uint32_t *);
template void render_scanline_affine<render_variant::alpha>(uint32_t, line_span, uint32_t *);
template void render_scanline_affine_lowest<render_variant::color32>(uint32_t, line_span,
                                                                     uint32_t *, uint32_t);
template void render_scanline_affine_lowest<render_variant::alpha>(uint32_t, line_span, uint32_t *,
                                                                   uint32_t);

} // namespace gba
