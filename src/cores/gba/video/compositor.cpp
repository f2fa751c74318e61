#include "cores/gba/video/compositor.h"

#include "cores/gba/video/backgrounds.h"
#include "cores/gba/video/color_effects.h"
#include "cores/gba/video/sprite_lists.h"
#include "cores/gba/video/sprites.h"

#include <array>

namespace gba {
namespace {

// Back to front. An entry is a background's number, or LAYER_OBJ plus a sprite priority.
uint8_t layer_order[BACKGROUND_COUNT + PRIORITY_COUNT];
uint32_t layer_count;

// In the order, each layer has a bit of its own, and the bits from the highest down are back to
// front: the priorities from 3 to 0, and within one the backgrounds from BG3 to BG0 (`place` 0 to
// 3), then the sprites (`place` 4).
constexpr uint32_t layer_slot(uint32_t priority, uint32_t place)
{
    return 31 - (PRIORITY_COUNT - 1 - priority) * (BACKGROUND_COUNT + 1) - place;
}

// The layer of each bit, counted from the highest.
constexpr auto LAYER_IN_SLOT = [] {
    std::array<uint8_t, 32> layers{};
    for (uint32_t priority = 0; priority < PRIORITY_COUNT; ++priority) {
        for (uint32_t background = 0; background < BACKGROUND_COUNT; ++background)
            layers[31 - layer_slot(priority, BACKGROUND_COUNT - 1 - background)] = background;
        layers[31 - layer_slot(priority, BACKGROUND_COUNT)] = LAYER_OBJ + priority;
    }
    return layers;
}();

// Tells whether the background is known to be opaque everywhere in the span.
template <render_variant variant>
bool draw_background(uint32_t background, line_span span, line_entry<variant> *line)
{
    if (display_mode() == 0 || background < FIRST_AFFINE_BACKGROUND)
        return render_scanline_text<variant>(background, span, line);
    if (display_mode() < FIRST_BITMAP_MODE)
        render_scanline_affine<variant>(background, span, line);
    else if constexpr (variant == render_variant::normal)
        render_scanline_bitmap(span, line);
    return false;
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
// tested eight at a time: no stamp of an earlier span has all the bits of this span's stamp,
// since it is smaller.
int32_t first_open_pixel(int32_t column, line_span span)
{
    for (; column % 2 != 0; ++column)
        if (column == span.end || !decided.is_decided(column))
            return column;
    constexpr uint32_t STAMPS = (0xFFFF & ~(STAMP_STEP - 1)) * 0x10001u;
    const uint32_t both = decided.stamp * 0x10001u;
    const auto pair_at = [&](int32_t i) {
        return load<uint32_t>(decided.marks, i * sizeof(uint16_t));
    };
    for (; column + 8 <= span.end; column += 8)
        if ((pair_at(column) & pair_at(column + 2) & pair_at(column + 4) & pair_at(column + 6) &
             STAMPS) != both)
            break;
    while (column < span.end && decided.is_decided(column))
        ++column;
    return column;
}

// Puts the backdrop where no background has decided the pixel, from `column` on.
template <typename Entry>
void fill_open_pixels(Entry *line, int32_t column, line_span span, uint32_t backdrop)
{
    for (; column < span.end; ++column)
        if (!decided.is_decided(column))
            line[column] = backdrop;
}

// Whether the backgrounds of the last span drawn front to back decided all of it. When they did,
// the next span is not filled with the backdrop ahead, but only where they leave it open.
bool backdrop_was_hidden;

// Front to back: the backdrop, the backgrounds, and then the sprites, which lie in front of all
// backgrounds of their priority and of those behind. Once the backgrounds decide every pixel, the
// sprites behind all of them are left out.
template <render_variant variant>
[[gnu::always_inline]] inline void draw_front_to_back(line_span span, line_entry<variant> *line,
                                                      uint32_t mask, uint32_t backdrop)
{
    const bool filled = !backdrop_was_hidden;
    if (filled)
        fill_line(line, span, backdrop);
    uint32_t shown_priorities = PRIORITY_COUNT;
    bool first = true;
    int32_t open = span.start;
    for (int32_t i = layer_count - 1; i >= 0; --i) {
        const uint32_t layer = layer_order[i];
        if (layer >= LAYER_OBJ || !bit(mask, layer))
            continue;
        const uint32_t priority = control_of(layer).priority();
        decided.start_background(priority, first);
        first = false;
        if (draw_background<variant>(layer, span, line))
            open = span.end;
        else
            open = first_open_pixel(open, span);
        if (open == span.end) {
            shown_priorities = priority + 1;
            break;
        }
    }
    backdrop_was_hidden = open == span.end;
    if (!filled)
        fill_open_pixels(line, open, span, backdrop);
    if (!bit(mask, LAYER_OBJ))
        return;
    for (int32_t i = layer_count - 1; i >= 0; --i) {
        const uint32_t layer = layer_order[i];
        if (layer < LAYER_OBJ)
            continue;
        if (layer - LAYER_OBJ >= shown_priorities)
            break;
        decided.start_sprites(layer - LAYER_OBJ);
        render_scanline_obj<variant>(layer - LAYER_OBJ, span, line);
    }
}

// The sprites of every priority share one bit of the mask.
bool is_enabled(uint32_t layer, uint32_t mask)
{
    return bit(mask, std::min(layer, LAYER_OBJ));
}

// An affine background that wraps covers every pixel of the span.
bool covers_the_span(uint32_t layer)
{
    return layer >= FIRST_AFFINE_BACKGROUND && layer < LAYER_OBJ && display_mode() != 0 &&
           display_mode() < FIRST_BITMAP_MODE && control_of(layer).wraps();
}

// Back to front, over the backdrop. A lowest layer that covers the span puts the backdrop where
// it is transparent itself, and saves the fill.
template <render_variant variant>
void draw_back_to_front(line_span span, uint32_t *line, uint32_t mask)
{
    const uint32_t backdrop = target_flags(LAYER_BACKDROP);
    const uint8_t *layer = layer_order;
    const uint8_t *const end = layer_order + layer_count;
    while (layer != end && !is_enabled(*layer, mask))
        ++layer;
    if (layer != end && covers_the_span(*layer))
        render_scanline_affine_lowest<variant>(*layer++, span, line, backdrop);
    else
        fill_line(line, span, backdrop);
    for (; layer != end; ++layer)
        draw_layer<variant>(*layer, span, line, mask);
}

template <render_variant variant>
void draw_layers(line_span span, line_entry<variant> *line, uint32_t mask)
{
    if constexpr (FRONT_TO_BACK<variant>) {
        decided.open();
        draw_front_to_back<variant>(
            span, line, mask,
            variant == render_variant::normal ? line_colors[0] : target_flags(LAYER_BACKDROP));
    } else {
        draw_back_to_front<variant>(span, line, mask);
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
    uint32_t slots = 0;
#pragma GCC unroll 4
    for (uint32_t background = 0; background < BACKGROUND_COUNT; ++background)
        if (bit(enabled, background))
            slots |= 1u << layer_slot(control_of(background).priority(),
                                      BACKGROUND_COUNT - 1 - background);
    if (bit(enabled, LAYER_OBJ))
        for (uint32_t priority = 0; priority < PRIORITY_COUNT; ++priority)
            if (obj_priority_count[priority][current_line()] != 0)
                slots |= 1u << layer_slot(priority, BACKGROUND_COUNT);

    uint32_t count = 0;
    for (; slots != 0; slots &= ~(0x80000000u >> __builtin_clz(slots)))
        layer_order[count++] = LAYER_IN_SLOT[__builtin_clz(slots)];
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
