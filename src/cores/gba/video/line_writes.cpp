#include "cores/gba/video/line_writes.h"

#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/system/video_memory.h"
#include "cores/gba/video/display_registers.h"
#include "cores/gba/video/line.h"
#include "cores/gba/video/memory_writes.h"
#include "cores/gba/video/video.h"

#include <algorithm>
#include <bit>

namespace gba {

uint32_t line_writes_waiting;
uint32_t line_extras;

namespace {

constexpr uint32_t LINE_CYCLES = HDRAW_CYCLES + HBLANK_CYCLES;

// A write that waits: the cycle at which it lands, counted as timing_loop.cpu_ticks is, the
// register (BG2X, BG2Y, BG3X, BG3Y or the green swap's) and what it sets. They wait in the order in
// which they land.
struct line_write {
    uint32_t at;
    uint32_t word;
    int32_t value;
};

// A transfer's writes into one register while a line is drawn keep only the last, and those of the
// same green swap bit none: this is room for many more than a line takes. Where it runs out, the
// oldest is done early.
constexpr uint32_t ROOM = 32;
line_write waiting[ROOM];
uint32_t first_waiting;

// What the green swap was before the first of those that wait for it, and how many do.
bool swap_before_waiting;
uint32_t swaps_waiting;

uint32_t now()
{
    return timing_loop.cpu_ticks + slice_cycles_used();
}

// Whether `at` comes before `moment`, with the cycle count free to wrap.
bool before(uint32_t at, uint32_t moment)
{
    return static_cast<int32_t>(at - moment) < 0;
}

// The cycles of its H-blank or of its drawing period that have passed where a write lands.
uint32_t cycles_into_period(uint32_t delay)
{
    const uint32_t cycle = (line_now().cycle + delay) % LINE_CYCLES;
    return cycle < HDRAW_CYCLES ? cycle : cycle - HDRAW_CYCLES;
}

void take(const line_write &write)
{
    if (write.word == REG_GREEN_SWAP) {
        swap_before_waiting = write.value != 0;
        --swaps_waiting;
    } else {
        reference_point_at(write.word) = write.value;
    }
}

void take_first()
{
    take(waiting[first_waiting]);
    ++first_waiting;
    if (--line_writes_waiting == 0) {
        first_waiting = 0;
        note_line_extras();
    }
}

void take_writes_before(uint32_t moment)
{
    while (line_writes_waiting > 0 && before(waiting[first_waiting].at, moment))
        take_first();
}

line_write &add_waiting(uint32_t at, uint32_t word, int32_t value)
{
    if (first_waiting + line_writes_waiting == ROOM) {
        if (line_writes_waiting == ROOM)
            take_first();
        std::copy(waiting + first_waiting, waiting + first_waiting + line_writes_waiting, waiting);
        first_waiting = 0;
    }
    line_write &write = waiting[first_waiting + line_writes_waiting++];
    write = {at, word, value};
    note_line_extras();
    return write;
}

// The green swap that the line being drawn began with.
bool swap_at_start()
{
    return swaps_waiting > 0 ? swap_before_waiting : (io16(REG_GREEN_SWAP) & GREEN_SWAP) != 0;
}

} // namespace

bool lands_at_once(uint32_t delay)
{
    return line_writes_waiting == 0 && static_cast<int32_t>(delay) < cycles_to_undrawn_line();
}

void write_reference_point(uint32_t word, int32_t value, uint32_t delay, bool at_once)
{
    if (at_once) {
        reference_point_at(word) = value;
        return;
    }
    const uint32_t at = now() + delay;
    if (line_writes_waiting > 0) {
        // One that lands in the same period as the last that waits, for the same register, takes
        // its place.
        line_write &last = waiting[first_waiting + line_writes_waiting - 1];
        if (last.word == word && at - last.at <= cycles_into_period(delay)) {
            last = {at, word, value};
            return;
        }
    }
    add_waiting(at, word, value);
}

void write_green_swap(bool before, bool swaps, uint32_t delay, bool at_once)
{
    if (at_once)
        return note_line_extras();
    if (swaps_waiting++ == 0)
        swap_before_waiting = before;
    add_waiting(now() + delay, REG_GREEN_SWAP, swaps);
}

void take_line_writes_before_drawing()
{
    take_writes_before(now() - HDRAW_CYCLES + LINE_TAKES_WRITES_AT);
}

void take_line_writes_after_drawing(uint16_t *line)
{
    const uint32_t drawn = now();
    const uint32_t start = drawn - HDRAW_CYCLES;
    bool swaps = swap_at_start();
    uint32_t from = 0;
    while (line_writes_waiting > 0 && before(waiting[first_waiting].at, drawn)) {
        const line_write &write = waiting[first_waiting];
        if (write.word == REG_GREEN_SWAP) {
            const uint32_t pixel =
                std::min<uint32_t>(pixel_reached(write.at - start), SCREEN_WIDTH);
            if (swaps && pixel > from)
                swap_greens(line, from, pixel);
            from = std::max(from, pixel);
            swaps = write.value != 0;
        }
        take_first();
    }
    if (swaps && from < SCREEN_WIDTH)
        swap_greens(line, from, SCREEN_WIDTH);
}

void finish_line_writes()
{
    while (line_writes_waiting > 0)
        take_first();
    forget_video_memory_writes();
}

void forget_line_writes()
{
    line_writes_waiting = 0;
    first_waiting = 0;
    swaps_waiting = 0;
    forget_video_memory_writes();
}

void note_line_extras()
{
    line_extras = (line_writes_waiting + video_memory_writes_waiting) << 1 |
                  (io16(REG_GREEN_SWAP) & GREEN_SWAP);
}

void swap_greens(uint16_t *line, uint32_t from, uint32_t to)
{
    constexpr uint32_t GREENS = frame_colors(0x03E003E0);
    constexpr auto GREEN = static_cast<uint16_t>(GREENS);
    const auto take_green = [&](uint32_t column, uint16_t partner) {
        line[column] = static_cast<uint16_t>((line[column] & ~GREEN) | (partner & GREEN));
    };
    if (from % 2 != 0 && from < to) {
        take_green(from, line[from - 1]);
        ++from;
    }
    if (to % 2 != 0 && from < to) {
        take_green(to - 1, line[to]);
        --to;
    }
#pragma GCC unroll 4
    for (uint32_t offset = from * 2; offset < to * 2; offset += 4) {
        const uint32_t pair = load<uint32_t>(line, offset);
        const uint32_t greens = std::rotr(pair & GREENS, 16);
        store(line, offset, (pair & ~GREENS) | greens);
    }
}

} // namespace gba
