// The affine backgrounds as flat pictures: a byte for each texel, its palette index, row after
// row, so that a texel costs one load where the map and the tile cost two. A background gets its
// picture while it pays for itself, and the pages of VRAM that writers mark (video_memory.h) keep
// it up to date: only the cells of the map that a write reaches are made again. A background that
// changes too much has no picture and is drawn from VRAM itself.
#pragma once

#include <cstdint>

namespace gba {

// Tiles a side of the smallest affine map, as a shift; each larger size doubles the side.
constexpr uint32_t SMALLEST_AFFINE_MAP_SHIFT = 4;

// Brings the pictures up to date with VRAM before a line of display mode 1 or 2 is drawn.
// `shown` has a bit for each background that the line shows.
void prepare_affine_pictures(uint32_t shown);

// For BG2 (index 0) and BG3, the picture that the line shows, or null while it has none. Only
// what the line shows is set.
inline const uint8_t *affine_picture_of_line[2];

} // namespace gba
