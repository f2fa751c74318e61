// The colour effects. Each expansion turns a span of entries (see line.h) into final colours.
// All of them truncate, and coefficients above 16 count as 16.
#pragma once

#include "cores/gba/video/line.h"

namespace gba {

enum class color_effect {
    none,
    blend,
    brighten,
    darken,
};

// Drops the tables of the palette, which has changed.
void forget_scaled_palette();

// The effect that BLDCNT selects, or none when its targets or coefficients leave nothing to do.
color_effect active_color_effect();

// Blends each first target that covers a second target.
void expand_blend(const uint32_t *entries, uint16_t *line, line_span span);

// Change every first target, in place.
void expand_brighten(uint16_t *line, line_span span);
void expand_darken(uint16_t *line, line_span span);

// Blend the semi-transparent sprites that cover a second target; change the other first targets.
void expand_brighten_partial_alpha(const uint32_t *entries, uint16_t *line, line_span span);
void expand_darken_partial_alpha(const uint32_t *entries, uint16_t *line, line_span span);

} // namespace gba
