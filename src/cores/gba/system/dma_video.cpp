#include "cores/gba/system/dma_video.h"

#include "cores/gba/system/bus.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/video/memory_writes.h"

namespace gba {
namespace {

// Where a transfer's unit goes in the memories that the picture shows, if it goes there.
uint16_t *video_place_of(uint32_t address, bool &is_palette)
{
    is_palette = region_of(address) == REGION_PALETTE;
    if (is_palette)
        return palette_ram + address % PALETTE_SIZE / 2;
    if (region_of(address) == REGION_VRAM && !in_bitmap_hole(address))
        return reinterpret_cast<uint16_t *>(vram + vram_offset(address));
    return nullptr;
}

// Whether a unit can be read ahead of the copy, which reads it again: memory whose reads have no
// effects.
bool reads_plainly(uint32_t address)
{
    const uint32_t region = region_of(address);
    return region == REGION_EWRAM || region == REGION_IWRAM ||
           (region >= REGION_PALETTE && region < REGION_EEPROM);
}

// Where the run stands in the display's time: the line and its cycle at the processor's standing
// point, and what the picture reads of VRAM, which nothing changes while the transfer runs.
struct run_clock {
    line_moment start;
    vram_fetches fetches;

    // The cycle after the standing point, from `at` on, at which VRAM is free for a halfword.
    uint32_t vram_free_from(uint32_t at) const
    {
        const uint32_t position = start.cycle + at;
        const uint32_t line = (start.line + position / LINE_CYCLES) % LINE_COUNT;
        if (line >= SCREEN_HEIGHT)
            return at;
        const uint32_t cycle = position % LINE_CYCLES;
        return at + (gba::vram_free_from(fetches, cycle) - cycle);
    }
};

} // namespace

bool meets_video_memory(uint32_t source, uint32_t destination)
{
    return region_of(source) == REGION_VRAM || region_of(destination) == REGION_VRAM ||
           region_of(destination) == REGION_PALETTE;
}

uint32_t time_video_run(const dma_run &run, uint32_t unit_size, uint32_t first_access, uint32_t end)
{
    const int32_t undrawn = cycles_to_undrawn_line();
    if (static_cast<int32_t>(end) < undrawn)
        return 0; // it ends before a line that is drawn begins
    const run_clock clock = {line_now(), vram_fetches_now()};
    const bool reads_vram = region_of(run.source) == REGION_VRAM;
    const bool writes_vram = region_of(run.destination) == REGION_VRAM;
    const uint32_t halves = unit_size / 2;
    // A unit of VRAM is read or written a halfword at a time, each in a cycle of its own.
    const auto access_vram = [&](uint32_t at) {
        for (uint32_t half = 0; half < halves; ++half)
            at = clock.vram_free_from(at) + 1;
        return at;
    };
    const uint32_t now = cycles_now();
    bool notes = reads_plainly(run.source);
    // Each half of a unit's last place and what it wrote there, for a run that writes one place.
    uint16_t *last_place[2] = {};
    uint16_t last_value[2] = {};
    uint32_t at = first_access, plain = first_access;
    for (uint32_t unit = 0; unit < run.unit_count; ++unit) {
        const access_kind kind = unit == 0 ? ACCESS_NONSEQUENTIAL : ACCESS_SEQUENTIAL;
        const uint32_t source = run.source + unit * static_cast<uint32_t>(run.source_step);
        const uint32_t destination =
            run.destination + unit * static_cast<uint32_t>(run.destination_step);
        const uint32_t read_cost = access_cost(source, unit_size, kind);
        const uint32_t write_cost = access_cost(destination, unit_size, kind);
        plain += read_cost + write_cost;
        at = reads_vram ? access_vram(at) : at + read_cost;
        const uint32_t write_at = writes_vram ? clock.vram_free_from(at) : at;
        at = writes_vram ? access_vram(at) : at + write_cost;
        if (!notes || static_cast<int32_t>(write_at) < undrawn)
            continue;
        const uint32_t value = unit_size == 4 ? read_memory32(source) : read_memory16(source);
        for (uint32_t half = 0; half < halves && notes; ++half) {
            bool is_palette;
            uint16_t *const place = video_place_of(destination + 2 * half, is_palette);
            if (place == nullptr)
                break;
            const uint16_t before = place == last_place[half] ? last_value[half] : *place;
            last_place[half] = place;
            last_value[half] = static_cast<uint16_t>(value >> 16 * half);
            notes = note_video_memory_write({.at = now + write_at + half,
                                             .place = place,
                                             .before = before,
                                             .after = last_value[half],
                                             .is_palette = is_palette});
        }
    }
    return at - plain;
}

} // namespace gba
