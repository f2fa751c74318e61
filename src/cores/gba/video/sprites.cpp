#include "cores/gba/video/sprites.h"

#include "cores/gba/video/sprite_lists.h"
#include "cores/gba/video/texture_walk.h"
#include "cores/gba/video/tile_strip.h"

namespace gba {
namespace {

// Addresses wrap within the sprites' part of video RAM.
constexpr uint32_t OBJ_TILES_OFFSET = 0x10000;
constexpr uint32_t OBJ_TILES_SIZE = 0x8000;

// Tile numbers count 16-colour tiles, whatever the depth. The 2D mapping is a grid of 32 of them.
constexpr uint32_t TILE_NUMBER_BYTES = TILE_BYTES<4>;
constexpr uint32_t GRID_ROW_BYTES = 32 * TILE_NUMBER_BYTES;

template <uint32_t depth> struct sprite_texture {
    uint32_t first_tile;
    uint32_t tile_row_bytes;

    // The offset of the eight texels among which (x, y) lies, before wrapping.
    uint32_t row_offset(uint32_t x, uint32_t y) const
    {
        return first_tile + y / TILE_SIDE * tile_row_bytes + y % TILE_SIDE * depth +
               x / TILE_SIDE * TILE_BYTES<depth>;
    }
};

template <uint32_t depth> sprite_texture<depth> texture_of(oam_entry sprite)
{
    const bool is_1d = io16(REG_DISPCNT) & DISPCNT_OBJ_1D;
    return {sprite.tile() * TILE_NUMBER_BYTES, is_1d ? sprite.width() * depth : GRID_ROW_BYTES};
}

const uint8_t *texels_at(uint32_t offset)
{
    return vram + OBJ_TILES_OFFSET + offset % OBJ_TILES_SIZE;
}

// The width of the blocks of the objects' horizontal mosaic (MOSAIC's bits 8-11, plus one).
uint32_t mosaic_width()
{
    return field(io16(REG_MOSAIC), 8, 4) + 1;
}

// With the horizontal mosaic, the line is cut into blocks of mosaic_width() pixels from the left
// of the screen, and each pixel of a block shows what the sprite has at the block's first pixel:
// nothing where that lies left of the sprite.
template <uint32_t depth, typename Entry, typename Pen>
[[gnu::noinline]] void draw_regular_mosaic(oam_entry sprite, line_span span, Entry *line, Pen pen,
                                           uint32_t y, uint32_t block)
{
    const sprite_texture<depth> texture = texture_of<depth>(sprite);
    const uint32_t mirror = sprite.flips_horizontally() ? sprite.width() - 1 : 0;
    for (int32_t column = span.start; column < span.end; ++column) {
        const int32_t first = column - column % static_cast<int32_t>(block);
        if (first < sprite.left())
            continue;
        const uint32_t x = static_cast<uint32_t>(first - sprite.left()) ^ mirror;
        draw_texel(pen, line[column],
                   texel_in_row<depth>(texels_at(texture.row_offset(x, y)), x % TILE_SIDE));
    }
}

template <uint32_t depth, typename Entry, typename Pen>
void draw_regular(oam_entry sprite, line_span span, Entry *line, Pen pen)
{
    // Sizes are powers of two, so inverting a coordinate's bits mirrors it.
    const bool flipped = sprite.flips_horizontally();
    const uint32_t skip = span.start - sprite.left();
    const uint32_t x = skip ^ (flipped ? sprite.width() - 1 : 0);
    const uint32_t y =
        (current_line() - sprite.top()) ^ (sprite.flips_vertically() ? sprite.height() - 1 : 0);
    if (sprite.has_mosaic()) [[unlikely]] {
        if (const uint32_t block = mosaic_width(); block > 1)
            return draw_regular_mosaic<depth>(sprite, span, line, pen, y, block);
    }

    uint32_t offset = texture_of<depth>(sprite).row_offset(x, y);
    const uint32_t stride = flipped ? -TILE_BYTES<depth> : TILE_BYTES<depth>;
    draw_tile_strip<depth>(line + span.start, skip % TILE_SIDE, span.width(), [&] {
        const tile_row<Pen> row = {texels_at(offset), flipped, pen};
        offset += stride;
        return row;
    });
}

// The matrix turns the texture about its centre, which lies at the centre of the box.
texture_walk sprite_walk(oam_entry sprite)
{
    const obj_matrix matrix = obj_matrix_at(sprite.affine_group());
    const int32_t dx = -(sprite.left() + sprite.box_width() / 2);
    const int32_t dy = int32_t(current_line()) - (sprite.top() + sprite.box_height() / 2);
    const auto axis = [=](int32_t size, int32_t per_column, int32_t per_line) -> texture_axis {
        return {uint32_t(size / 2 * ONE_TEXEL + per_column * dx + per_line * dy), per_column};
    };
    return {axis(sprite.width(), matrix.pa, matrix.pb),
            axis(sprite.height(), matrix.pc, matrix.pd)};
}

template <uint32_t depth, typename Entry, typename Pen>
void draw_affine(oam_entry sprite, line_span span, Entry *line, Pen pen)
{
    const sprite_texture<depth> texture = texture_of<depth>(sprite);
    const texture_walk walk = sprite_walk(sprite);
    span = clip_to_texture(span, walk, sprite.width(), sprite.height());
    walk_texture(line, span, walk, [=](Entry &out, uint32_t x, uint32_t y) {
        draw_texel(pen, out,
                   texel_in_row<depth>(texels_at(texture.row_offset(x, y)), x % TILE_SIDE));
    });
}

template <uint32_t depth, typename Entry, typename Pen>
void draw_at_depth(oam_entry sprite, line_span span, Entry *line, Pen pen)
{
    if (sprite.is_affine())
        draw_affine<depth>(sprite, span, line, pen);
    else
        draw_regular<depth>(sprite, span, line, pen);
}

template <typename Entry, typename Pen>
[[gnu::flatten]] void draw_sprite(oam_entry sprite, line_span span, Entry *line, Pen pen)
{
    span = overlap(span, sprite.columns());
    if (span.empty())
        return;
    if (sprite.has_256_colors())
        draw_at_depth<8>(sprite, span, line, pen);
    else
        draw_at_depth<4>(sprite, span, line,
                         pen.shifted(sprite.palette_bank() * PALETTE_BANK_SIZE));
}

// Uses a sprite as a stencil.
struct copy_pen {
    const uint16_t *source;
    const uint16_t *line;

    copy_pen shifted(uint32_t) const { return *this; }
    void paint(uint16_t &out, uint32_t) const { out = source[&out - line]; }
};

// A semi-transparent sprite is a first target whatever BLDCNT says.
constexpr entry_pen<covering::sprite_over> SEMI_TRANSPARENT_PEN = {ENTRY_SPRITE |
                                                                   ENTRY_FIRST_TARGET};

} // namespace

template <render_variant variant>
void render_scanline_obj(uint32_t priority, line_span span, line_entry<variant> *line)
{
    // The list runs back to front.
    const std::span<const uint8_t> sprites = sprites_on_line(priority);
    with_layer_pen<variant, covering::sprite_over>(LAYER_OBJ, line, [&](auto pen) {
        if constexpr (FRONT_TO_BACK<variant>) {
            for (auto number = sprites.rbegin(); number != sprites.rend(); ++number)
                draw_sprite(oam_entry_at(*number), span, line, pen);
        } else {
            // Windows cut a line into spans, and a sprite that misses one costs no call.
            for (const uint8_t number : sprites) {
                const oam_entry sprite = oam_entry_at(number);
                if (overlap(span, sprite.columns()).empty())
                    continue;
                if constexpr (variant == render_variant::color32) {
                    if (sprite.mode() == obj_mode::semi_transparent) {
                        draw_sprite(sprite, span, line, SEMI_TRANSPARENT_PEN);
                        continue;
                    }
                }
                draw_sprite(sprite, span, line, pen);
            }
        }
    });
}

void render_scanline_obj_copy(oam_entry sprite, line_span span, const uint16_t *source,
                              uint16_t *line)
{
    draw_sprite(sprite, span, line, copy_pen{source, line});
}

template void render_scanline_obj<render_variant::normal>(uint32_t, line_span, uint16_t *);
template void render_scanline_obj<render_variant::color16>(uint32_t, line_span, uint16_t *);
template void render_scanline_obj<render_variant::color32>(uint32_t, line_span, uint32_t *);
template void render_scanline_obj<render_variant::alpha>(uint32_t, line_span, uint32_t *);

} // namespace gba
