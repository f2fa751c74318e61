// Windows: regions of the screen that each enable their own layers and effects. WIN0 lies over
// WIN1, that over the OBJ window (the opaque texels of window sprites), and that over the outside.
#pragma once

#include <cstdint>

namespace gba {

// Composes the whole current line, region by region.
void render_scanline_window(uint16_t *line);

} // namespace gba
