// Puts the layers of the current line in order and composes spans of it into final colours.
#pragma once

#include "cores/gba/video/line.h"

namespace gba {

// A layer-enable mask has a bit for each background, one for the sprites, and this one.
constexpr uint32_t ENABLE_EFFECTS = 0x20;
constexpr uint32_t ENABLE_ALL = 0x3F;

// Sorts the enabled layers back to front, for all spans of the current line.
void order_layers(uint32_t enabled);

// Writes every pixel of a span that is not empty, from the layers and effects that `mask` enables.
// `line` is word-aligned.
void render_scanline_conditional(line_span span, uint16_t *line, uint32_t mask);

} // namespace gba
