#include "cores/gba/video/affine_pictures.h"
#include "cores/gba/video/backgrounds.h"
#include "cores/gba/video/texture_walk.h"
#include "cores/gba/video/tile_strip.h"

#include <type_traits>

namespace gba {
namespace {

// A field of `from` moved to the bottom, and the low `width` bits of `put` laid over it from
// `lowest` on. As one piece the compiler cannot take the two apart, which costs it a copy between.
template <unsigned field_lowest, unsigned field_width, unsigned lowest, unsigned width>
inline uint32_t field_with(uint32_t from, uint32_t put)
{
#if defined(__mips_isa_rev) && __mips_isa_rev >= 2
    uint32_t result;
    asm("ext %0, %1, %3, %4\n\tins %0, %2, %5, %6"
        : "=&r"(result)
        : "r"(from), "r"(put), "i"(field_lowest), "i"(field_width), "i"(lowest), "i"(width));
    return result;
#else
    return insert_field<lowest, width>(field(from, field_lowest, field_width), put);
#endif
}

// The map holds one byte for each tile, and a tile one byte for each texel. Each size of map has
// a loop of its own, in which finding a texel takes shifts and masks by constants. It is not
// inlined, so that the compiler takes the addresses of map and tiles as they are and does not
// add video memory's address to them again at each texel.
template <uint32_t size, typename Entry, typename Pen>
[[gnu::noinline]] void draw_affine_map(const uint8_t *map, const uint8_t *tiles, texture_walk walk,
                                       line_span span, Entry *line, Pen pen)
{
    constexpr uint32_t map_shift = SMALLEST_AFFINE_MAP_SHIFT + size;
    constexpr uint32_t side_shift = 3;
    static_assert(TILE_SIDE == 1 << side_shift);
    constexpr uint32_t texel_shift = FRACTION_BITS;
    constexpr uint32_t tile_shift = texel_shift + side_shift;
    static_assert(TILE_BYTES<8> == 1 << 2 * side_shift);
    // The row's offset is taken with the fraction's top bits below it, which the column replaces.
    walk_texture_finely(line, span, walk, [=](Entry &out, uint32_t x, uint32_t y) {
        const uint32_t tile =
            map[field_with<tile_shift, map_shift, map_shift, map_shift>(x, y >> tile_shift)];
        const uint32_t row =
            field_with<texel_shift - side_shift, 2 * side_shift, 2 * side_shift, 8>(y, tile);
        draw_texel(pen, out, tiles[insert_field<0, side_shift>(row, x >> texel_shift)]);
    });
}

// The same from the background's picture, a byte for each texel: a load where a map costs two.
template <uint32_t size, typename Entry, typename Pen>
[[gnu::noinline]] void draw_affine_picture(const uint8_t *picture, texture_walk walk,
                                           line_span span, Entry *line, Pen pen)
{
    constexpr uint32_t side_shift = 3 + SMALLEST_AFFINE_MAP_SHIFT + size;
    walk_texture_finely(line, span, walk, [=](Entry &out, uint32_t x, uint32_t y) {
        const uint32_t at =
            field_with<FRACTION_BITS, side_shift, side_shift, side_shift>(x, y >> FRACTION_BITS);
        draw_texel(pen, out, picture[at]);
    });
}

// Calls `draw` with the map's size as a constant, for the loop of that size.
template <typename Draw> void with_map_size(uint32_t size, Draw draw)
{
    using std::integral_constant;
    switch (size) {
    case 0:
        return draw(integral_constant<uint32_t, 0>{});
    case 1:
        return draw(integral_constant<uint32_t, 1>{});
    case 2:
        return draw(integral_constant<uint32_t, 2>{});
    default:
        return draw(integral_constant<uint32_t, 3>{});
    }
}

template <typename Entry, typename Pen>
void draw_affine(uint32_t background, line_span span, Entry *line, Pen pen)
{
    const background_control control = control_of(background);
    const texture_walk walk = background_walk(background);
    const uint32_t side = TILE_SIDE << (SMALLEST_AFFINE_MAP_SHIFT + control.size());
    if (!control.wraps())
        span = clip_to_texture(span, walk, side, side);

    if (const uint8_t *picture = affine_picture_of_line[background - FIRST_AFFINE_BACKGROUND]) {
        return with_map_size(control.size(), [&](auto size) {
            draw_affine_picture<size>(picture, walk, span, line, pen);
        });
    }
    const uint8_t *map = vram + control.map_offset();
    const uint8_t *tiles = vram + control.tiles_offset();
    with_map_size(control.size(),
                  [&](auto size) { draw_affine_map<size>(map, tiles, walk, span, line, pen); });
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
