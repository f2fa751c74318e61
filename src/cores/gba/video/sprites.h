// Draws the sprites of the current line, regular and affine, in either tile mapping.
#pragma once

#include "cores/gba/video/oam.h"

namespace gba {

// Draws the sprites of one priority over what the span holds.
template <render_variant variant>
void render_scanline_obj(uint32_t priority, line_span span, line_entry<variant> *line);

// Copies `source` to `line` wherever the sprite is opaque within the span.
void render_scanline_obj_copy(oam_entry sprite, line_span span, const uint16_t *source,
                              uint16_t *line);

} // namespace gba
