// The picture's reads of VRAM while it draws a line, and the writes of VRAM and the palette that a
// transfer makes meanwhile, which the line shows from the pixel that each reaches.
//
// From cycle 32 of a visible line the picture reads VRAM for a pixel every 4 cycles: a bitmap's
// pixel in the first of them, and for each affine background a map entry and a tile's pixel, BG2
// in the first two and BG3 in the last two, an access of VRAM waiting meanwhile. The affine
// backgrounds' reads run on into the H-blank: the console's picture of a transfer that waits for
// both of them has it move only 122 halfwords in a line. The text backgrounds' reads, a few in 8
// pixels, and the objects' are left out, and so are the processor's own waits: translated code
// charges an access its plain cost.
//
// A transfer runs at once, but its units land each at its cycle (dma.h): the units that change
// VRAM or the palette where the line being drawn, or one not drawn yet, has begun are noted here
// with what they replaced, and the line is drawn in parts, each from the memories as they stood
// at its first pixel. The processor's own writes show on the whole line in which they land. Where
// a line takes more writes than there is room for, the lines left show the memories as they are.
#pragma once

#include "cores/gba/video/line.h"

#include <cstdint>

namespace gba {

constexpr uint32_t FETCH_START_CYCLE = 32;
constexpr uint32_t CYCLES_A_FETCH = 4;
constexpr uint32_t AFFINE_FETCH_END_CYCLE = 1020;

// The cycles of each 4 from FETCH_START_CYCLE in which the picture reads VRAM, as bits 0-3, and
// the cycle of a line at which its reads end, for the display mode and the backgrounds that
// DISPCNT shows now.
struct vram_fetches {
    uint32_t busy;
    uint32_t end;
};
vram_fetches vram_fetches_now();

// The first cycle from `cycle` of a visible line, which may lie past the line's end, in which
// VRAM is free.
inline uint32_t vram_free_from(const vram_fetches &fetches, uint32_t cycle)
{
    constexpr uint32_t ALL = (1u << CYCLES_A_FETCH) - 1;
    if (fetches.busy == 0 || cycle < FETCH_START_CYCLE || cycle >= fetches.end)
        return cycle;
    if (fetches.busy == ALL)
        return fetches.end;
    while (cycle < fetches.end && fetches.busy >> (cycle - FETCH_START_CYCLE) % CYCLES_A_FETCH & 1)
        ++cycle;
    return cycle;
}

// A halfword of VRAM or the palette that a transfer changes, at the cycle of its write, counted
// as timing_loop.cpu_ticks is.
struct video_memory_write {
    uint32_t at;
    uint16_t *place;
    uint16_t before;
    uint16_t after;
    bool is_palette;
};

// Notes such a write, which has yet to be made, where it changes the place, or where the last
// noted write to it does. False where there is no room for it, and none is kept any more.
bool note_video_memory_write(const video_memory_write &write);

// How many writes are noted.
extern uint32_t video_memory_writes_waiting;

// Draws the line that is drawn now, whose drawing period has just ended, in its parts: `draw`
// draws the pixels of a span of the line, or more of them, from the memories as they stand. A
// line has at most MOST_PARTS; the writes that would part it more show from the last part on.
// The writes noted for lines to come stay.
constexpr uint32_t MOST_PARTS = 32;
void draw_line_in_parts(uint16_t *line, void (*draw)(uint16_t *, uint32_t, line_span),
                        uint32_t shown);

// Forgets the writes of the line drawn now, where it is not drawn, and every write, as at a
// frame's hand-off: nothing is drawn in V-blank, and a state holds none of them.
void pass_line_of_video_memory_writes();
void forget_video_memory_writes();

} // namespace gba
