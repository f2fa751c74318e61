// The copy loops of DMA: one for each kind of source, kind of destination and unit size, so that
// no unit has its address decoded.
#pragma once

#include "cores/gba/system/io_writes.h"
#include "cores/gba/system/timing.h"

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

struct dma_outcome {
    bool copied; // false where the destination cannot be written
    // CPU_ALERT_SMC where translated code was overwritten, or the gravest alert of the registers
    // that were written.
    cpu_alert alert;
};

// Where a run reads the registers, the cycles from where the processor stands to the read of its
// next unit, and from that one to the one after it and between those that follow: the registers
// whose values move with time, the display's and the timers', show each unit's cycle.
struct transfer_read_moment {
    bool timed;
    int32_t next;
    int32_t gap;
    int32_t later_gaps;
};
extern transfer_read_moment transfer_read;

// While it lives, the processor's clock stands `cycles` on from where the processor does: at the
// cycle of a transfer's access, whose reads of the time see that cycle.
class clock_moved_on {
public:
    explicit clock_moved_on(int32_t cycles) : moved(cycles)
    {
        timing_loop.slice_cycles_left -= moved;
    }
    ~clock_moved_on() { timing_loop.slice_cycles_left += moved; }
    clock_moved_on(const clock_moved_on &) = delete;
    clock_moved_on &operator=(const clock_moved_on &) = delete;

private:
    int32_t moved;
};

// `unit_size` is 2 or 4. The kind of source is that of its first address. `bus` is the last unit
// that the channel moved, a halfword in both halves: what it reads where nothing answers. The
// copy leaves its own last unit there.
dma_outcome dma_copy(const dma_run &run, uint32_t unit_size, uint32_t &bus);

} // namespace gba
