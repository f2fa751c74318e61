// The affine backgrounds as flat pictures: a byte for each texel, its palette index, row after
// row, so that a texel costs one load where the map and the tile cost two. A background gets its
// picture once its map and tiles have held still for a while, and the pages of VRAM that writers
// mark (video_memory.h) keep it up to date: only the cells of the map that a write reaches are
// made again. A background that keeps changing has no picture and is drawn from VRAM itself.
#pragma once

#include <cstdint>

namespace gba {

// Brings the pictures up to date with VRAM before a line of display mode 1 or 2 is drawn.
// `shown` has a bit for each background that the line shows.
void prepare_affine_pictures(uint32_t shown);

// The picture of BG2 or BG3 as its control register places it now, or null while it has none.
const uint8_t *affine_picture(uint32_t background);

} // namespace gba
