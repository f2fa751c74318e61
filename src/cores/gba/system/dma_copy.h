// The copy loops of DMA: one for each kind of source, kind of destination and unit size, so that
// no unit has its address decoded.
#pragma once

#include <cstdint>

namespace gba {

// The addresses are aligned to the unit, and the destination stays inside its region.
struct dma_run {
    uint32_t source;
    uint32_t destination;
    int32_t source_step;
    int32_t destination_step;
    uint32_t unit_count;
};

enum class dma_outcome {
    skipped, // the source cannot be read or the destination cannot be written
    copied,
    overwrote_code,
};

// `unit_size` is 2 or 4. The kind of source is that of its first address.
dma_outcome dma_copy(const dma_run &run, uint32_t unit_size);

} // namespace gba
