// The straight path that a span of the screen takes through a rotated or scaled texture: an
// affine background, a bitmap or an affine sprite.
#pragma once

#include "cores/gba/video/line.h"
#include "cores/gba/video/video.h"

namespace gba {

constexpr uint32_t FRACTION_BITS = 8;
constexpr int32_t ONE_TEXEL = 1 << FRACTION_BITS;

// One coordinate. It is unsigned so that any value may wrap.
struct texture_axis {
    uint32_t origin; // at screen column 0
    int32_t step;    // for each column

    uint32_t at(int32_t column) const { return origin + step * column; }
};

struct texture_walk {
    texture_axis x;
    texture_axis y;
};

inline texture_walk background_walk(uint32_t background)
{
    const uint32_t i = background - FIRST_AFFINE_BACKGROUND;
    return {{uint32_t(affine_reference_x[i]), affine_step(REG_BG2PA, i)},
            {uint32_t(affine_reference_y[i]), affine_step(REG_BG2PC, i)}};
}

// The screen columns at which the coordinate lies inside a texture of `texels`.
inline line_span columns_inside(texture_axis axis, uint32_t texels)
{
    // No step leads back into a texture from this far away within one line.
    constexpr int32_t OUT_OF_REACH = 1 << 24;

    const int32_t limit = texels * ONE_TEXEL;
    int32_t origin = axis.origin;
    int32_t step = axis.step;
    if (origin < -OUT_OF_REACH || origin > OUT_OF_REACH)
        return {};
    if (step == 0)
        return origin >= 0 && origin < limit ? WHOLE_LINE : line_span{};
    if (step < 0) {
        origin = limit - 1 - origin;
        step = -step;
    }
    const auto first_column_at = [&](int32_t value) { return (value - origin + step - 1) / step; };
    return {first_column_at(0), first_column_at(limit)};
}

inline line_span clip_to_texture(line_span span, texture_walk walk, uint32_t width, uint32_t height)
{
    return overlap(span, overlap(columns_inside(walk.x, width), columns_inside(walk.y, height)));
}

// Calls `draw(entry, x, y)` for each column, with its position in texels and their fractions.
template <typename Entry, typename Draw>
[[gnu::always_inline]] inline void walk_texture_finely(Entry *line, line_span span,
                                                       texture_walk walk, Draw draw)
{
    if (span.empty())
        return;
    uint32_t x = walk.x.at(span.start);
    uint32_t y = walk.y.at(span.start);
    Entry *out = line + span.start;
    const Entry *end = line + span.end;

    // A loop of its own for a level path lets the compiler work out the row once.
    if (walk.y.step == 0) {
#pragma GCC unroll 4
        for (; out != end; ++out, x += walk.x.step)
            draw(*out, x, y);
    } else {
#pragma GCC unroll 4
        for (; out != end; ++out, x += walk.x.step, y += walk.y.step)
            draw(*out, x, y);
    }
}

// The same in whole texels.
template <typename Entry, typename Draw>
[[gnu::always_inline]] inline void walk_texture(Entry *line, line_span span, texture_walk walk,
                                                Draw draw)
{
    walk_texture_finely(line, span, walk, [=](Entry &out, uint32_t x, uint32_t y) {
        draw(out, x >> FRACTION_BITS, y >> FRACTION_BITS);
    });
}

} // namespace gba
