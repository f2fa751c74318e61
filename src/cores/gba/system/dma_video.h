// A transfer's accesses of the video memories while the picture reads them: those of VRAM wait for
// the picture's reads of it, and the writes of VRAM and the palette that land where a line being
// drawn, or one not drawn yet, has begun are noted for the picture, which shows each from the pixel
// that it reaches (video/memory_writes.h). Elsewhere, and in V-blank, they take their plain costs.
#pragma once

#include "cores/gba/system/dma_copy.h"

#include <cstdint>

namespace gba {

// Whether a run from `source` to `destination` meets the video memories.
bool meets_video_memory(uint32_t source, uint32_t destination);

// For such a run of units of `unit_size` bytes, whose first access begins `first_access` cycles
// after where the processor stands and whose plain costs end it `end` cycles after: the cycles
// that its accesses of VRAM wait. Its writes are noted before it is copied, which changes none
// of them.
uint32_t time_video_run(const dma_run &run, uint32_t unit_size, uint32_t first_access,
                        uint32_t end);

} // namespace gba
