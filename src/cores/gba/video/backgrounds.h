// The three kinds of background. Each draws a span of the current line over what the line holds,
// and leaves it where the background is transparent.
#pragma once

#include "cores/gba/video/line.h"

namespace gba {

// A scrolling map of tiles that can be flipped. Tells whether every pixel of the span was opaque.
template <render_variant variant>
bool render_scanline_text(uint32_t background, line_span span, line_entry<variant> *line);

// A square map of 256-colour tiles that can be rotated and scaled.
template <render_variant variant>
void render_scanline_affine(uint32_t background, line_span span, line_entry<variant> *line);

// The same as the lowest layer of a span that is drawn back to front, over no backdrop yet: it
// puts `backdrop` where it is transparent. Only a background that wraps reaches every pixel.
template <render_variant variant>
void render_scanline_affine_lowest(uint32_t background, line_span span, uint32_t *line,
                                   uint32_t backdrop);

// BG2 of display modes 3, 4 and 5, in final colours.
void render_scanline_bitmap(line_span span, uint16_t *line);

} // namespace gba
