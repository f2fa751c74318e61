#include "cores/gba/video/compositor.h"

#include "cores/gba/video/backgrounds.h"
#include "cores/gba/video/color_effects.h"
#include "cores/gba/video/sprite_lists.h"
#include "cores/gba/video/sprites.h"

namespace gba {
namespace {

// Back to front. An entry is a background's number, or LAYER_OBJ plus a sprite priority.
uint8_t layer_order[BACKGROUND_COUNT + PRIORITY_COUNT];
uint32_t layer_count;

template <render_variant variant>
void draw_background(uint32_t background, line_span span, line_entry<variant> *line)
{
    if (display_mode() == 0 || background < FIRST_AFFINE_BACKGROUND)
        render_scanline_text<variant>(background, span, line);
    else if (display_mode() < FIRST_BITMAP_MODE)
        render_scanline_affine<variant>(background, span, line);
    else if constexpr (variant == render_variant::normal)
        render_scanline_bitmap(span, line);
}

template <render_variant variant>
void draw_layer(uint32_t layer, line_span span, line_entry<variant> *line, uint32_t mask)
{
    if (layer >= LAYER_OBJ) {
        if (bit(mask, LAYER_OBJ))
            render_scanline_obj<variant>(layer - LAYER_OBJ, span, line);
    } else if (bit(mask, layer)) {
        draw_background<variant>(layer, span, line);
    }
}

// The first column from `column` on that no layer has decided, or the span's end. Marks are
// tested two at a time.
int32_t first_open_pixel(int32_t column, line_span span)
{
    const uint16_t *marks = decided.marks;
    if (column % 2 != 0 && column < span.end && marks[column] == decided.mark)
        ++column;
    if (column % 2 != 0)
        return column;
    const uint32_t both_decided = decided.mark * 0x10001u;
    const int32_t last_pair = span.end & ~1;
#pragma GCC unroll 4
    for (; column < last_pair; column += 2)
        if (load<uint32_t>(marks, column * sizeof(uint16_t)) != both_decided)
            break;
    return column < span.end && marks[column] == decided.mark ? column + 1 : column;
}

template <render_variant variant>
void draw_layers(line_span span, line_entry<variant> *line, uint32_t mask)
{
    fill_line(line, span,
              variant == render_variant::normal ? palette_ram[0] : target_flags(LAYER_BACKDROP));
    if constexpr (FRONT_TO_BACK<variant>) {
        decided.open();
        int32_t open = span.start;
        for (uint32_t i = layer_count; i-- > 0 && open < span.end;) {
            draw_layer<variant>(layer_order[i], span, line, mask);
            open = first_open_pixel(open, span);
        }
    } else {
        for (const uint32_t layer : std::span(layer_order, layer_count))
            draw_layer<variant>(layer, span, line, mask);
    }
}

// Lines on which nothing blends are built in place.
void compose_opaque(color_effect effect, line_span span, uint16_t *line, uint32_t mask)
{
    if (effect == color_effect::none)
        return draw_layers<render_variant::normal>(span, line, mask);

    draw_layers<render_variant::color16>(span, line, mask);
    if (effect == color_effect::brighten)
        expand_brighten(line, span);
    else
        expand_darken(line, span);
}

void compose_translucent(color_effect effect, line_span span, uint16_t *line, uint32_t mask)
{
    uint32_t entries[SCREEN_WIDTH];
    if (effect == color_effect::blend)
        draw_layers<render_variant::alpha>(span, entries, mask);
    else
        draw_layers<render_variant::color32>(span, entries, mask);

    if (effect == color_effect::brighten)
        expand_brighten_partial_alpha(entries, line, span);
    else if (effect == color_effect::darken)
        expand_darken_partial_alpha(entries, line, span);
    else
        expand_blend(entries, line, span);
}

} // namespace

void order_layers(uint32_t enabled)
{
    // Within a priority, lower-numbered backgrounds are in front, and sprites in front of those.
    uint32_t count = 0;
    for (uint32_t priority = PRIORITY_COUNT; priority-- > 0;) {
        for (uint32_t background = BACKGROUND_COUNT; background-- > 0;)
            if (bit(enabled, background) && control_of(background).priority() == priority)
                layer_order[count++] = background;
        if (bit(enabled, LAYER_OBJ) && !sprites_on_line(priority).empty())
            layer_order[count++] = LAYER_OBJ + priority;
    }
    layer_count = count;
}

void render_scanline_conditional(line_span span, uint16_t *line, uint32_t mask)
{
    if (display_mode() >= FIRST_BITMAP_MODE)
        return compose_opaque(color_effect::none, span, line, mask);

    const color_effect effect = mask & ENABLE_EFFECTS ? active_color_effect() : color_effect::none;
    if (effect == color_effect::blend || obj_alpha_count[current_line()] != 0)
        compose_translucent(effect, span, line, mask);
    else
        compose_opaque(effect, span, line, mask);
}

} // namespace gba
