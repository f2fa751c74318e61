#include "cores/gba/system/timing.h"

#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/cpu/processor.h"
#include "cores/gba/sound/gb_channels.h"
#include "cores/gba/sound/sound.h"
#include "cores/gba/system/bus.h"
#include "cores/gba/system/cpu_thread.h"
#include "cores/gba/system/dma.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/io_writes.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/serial.h"
#include "cores/gba/system/timers.h"
#include "cores/gba/video/video.h"

#include <algorithm>

namespace gba {

uint32_t cpu_ticks;
uint32_t execute_cycles = HDRAW_CYCLES;
int32_t video_count = HDRAW_CYCLES;
int32_t slice_cycles_left = HDRAW_CYCLES;
int32_t slice_held_cycles;

namespace {

constexpr uint32_t LAST_VISIBLE_LINE = SCREEN_HEIGHT - 1;

// Each display step returns the interrupts that it requests.
uint32_t request_if(uint32_t enable, uint32_t interrupt)
{
    return io16(REG_DISPSTAT) & enable ? interrupt : 0;
}

uint32_t begin_hblank()
{
    const uint16_t status = io16(REG_DISPSTAT);
    if (!(status & DISPSTAT_VBLANK)) {
        update_scanline();
        dma_trigger(DMA_START_HBLANK);
    }
    io16(REG_DISPSTAT) = status | DISPSTAT_HBLANK;
    return request_if(DISPSTAT_HBLANK_IRQ, IRQ_HBLANK);
}

uint32_t begin_line(uint32_t line, uint16_t status)
{
    const bool matches = line == status >> 8u;
    status &= ~(DISPSTAT_VBLANK | DISPSTAT_HBLANK | DISPSTAT_VCOUNT_MATCH);
    if (line >= SCREEN_HEIGHT)
        status |= DISPSTAT_VBLANK;
    if (matches)
        status |= DISPSTAT_VCOUNT_MATCH;
    io16(REG_VCOUNT) = line;
    io16(REG_DISPSTAT) = status;
    note_line_start();
    return matches ? request_if(DISPSTAT_VCOUNT_IRQ, IRQ_VCOUNT) : 0;
}

bool is_frame_end(uint32_t dispstat, uint32_t vcount)
{
    return vcount == LAST_VISIBLE_LINE && (dispstat & DISPSTAT_HBLANK);
}

// The first thing after a pause between frames. The frontend may have loaded a state meanwhile, so
// it goes by the machine alone. A state taken before the first frame has no frame to finish.
uint32_t begin_vblank_if_due()
{
    const uint16_t status = io16(REG_DISPSTAT);
    if (!is_frame_end(status, io16(REG_VCOUNT)))
        return 0;

    update_gbc_sound(cpu_ticks);
    latch_affine_references();
    dma_trigger(DMA_START_VBLANK);
    const uint32_t requests = begin_line(SCREEN_HEIGHT, status);
    return requests | request_if(DISPSTAT_VBLANK_IRQ, IRQ_VBLANK);
}

void request(uint32_t interrupts)
{
    if (interrupts)
        raise_interrupt(interrupts);
}

// Adds the display's requests to those of the timers. At a frame's hand-off nothing is carried.
uint32_t step_display(uint32_t requests, int32_t &carried)
{
    const uint16_t status = io16(REG_DISPSTAT);
    if (!(status & DISPSTAT_HBLANK)) {
        video_count += HBLANK_CYCLES;
        return requests | begin_hblank();
    }

    video_count += HDRAW_CYCLES;
    const uint32_t line = io16(REG_VCOUNT);
    if (line != LAST_VISIBLE_LINE)
        return requests | begin_line(line + 1 == LINE_COUNT ? 0 : line + 1, status);

    request(requests); // a state holds nothing of this stack
    carried = 0;
    switch_to_main_thread();
    slice_cycles_left = static_cast<int32_t>(execute_cycles); // of the machine as it is now
    return begin_vblank_if_due();
}

void choose_slice(int32_t carried)
{
    execute_cycles =
        cycles_to_serial_end(cycles_to_next_overflow(static_cast<uint32_t>(video_count)));
    slice_cycles_left = static_cast<int32_t>(execute_cycles) - carried;
    slice_held_cycles = carried;
}

void finish_slice()
{
    // Code runs on to the first test of its budget past the slice's end, and the next slice is
    // shorter by what it ran past. A state taken at a frame's hand-off holds none of that, so
    // nothing is carried across one, for a loaded state to go on as the machine that saved it.
    int32_t carried = std::max(-slice_cycles_left, 0);
    slice_cycles_left =
        static_cast<int32_t>(execute_cycles); // what happens now, happens at its end
    cpu_ticks += execute_cycles;
    reg[CHANGED_PC_STATUS] = 0;
    if (gbc_sound_update)
        update_gbc_sound(cpu_ticks);

    uint32_t requests = advance_timers() | advance_serial(execute_cycles);
    video_count -= static_cast<int32_t>(execute_cycles);
    if (video_count <= 0)
        requests = step_display(requests, carried);
    request(requests);
    // A transfer that ran meanwhile holds the processor into the next slice.
    carried += static_cast<int32_t>(execute_cycles) - slice_cycles_left;
    choose_slice(carried);
}

} // namespace

void init_main()
{
    reset_dma();
    reset_timers();
    cpu_ticks = 0;
    execute_cycles = HDRAW_CYCLES;
    slice_cycles_left = HDRAW_CYCLES;
    slice_held_cycles = 0;
    video_count = HDRAW_CYCLES;
    forget_all_code();
}

void reset_gba()
{
    init_main();
    init_memory();
    set_access_timing(io16(REG_WAITCNT)); // no code is translated yet
    init_cpu(true);
    reset_sound();
}

uint32_t slice_cycles_used()
{
    // A slice ends at the first test of the budget past its end, and time runs on till then.
    return static_cast<uint32_t>(
        std::max(static_cast<int32_t>(execute_cycles) - slice_cycles_left, 0));
}

void shorten_slice(uint32_t length)
{
    if (length >= execute_cycles)
        return;
    slice_cycles_left -= static_cast<int32_t>(execute_cycles - length);
    execute_cycles = length;
}

uint32_t update_gba()
{
    do
        finish_slice();
    while (reg[CPU_HALT_STATE] != CPU_ACTIVE);
    return static_cast<uint32_t>(slice_cycles_left);
}

uint32_t resume_gba()
{
    slice_cycles_left = static_cast<int32_t>(execute_cycles);
    request(begin_vblank_if_due());
    choose_slice(static_cast<int32_t>(execute_cycles) - slice_cycles_left); // transfers' time
    return reg[CPU_HALT_STATE] == CPU_ACTIVE ? static_cast<uint32_t>(slice_cycles_left)
                                             : update_gba();
}

bool timing_state_is_possible(uint32_t dispstat, uint32_t vcount)
{
    const bool is_power_on = vcount == 0 && !(dispstat & DISPSTAT_HBLANK);
    return (is_power_on || is_frame_end(dispstat, vcount)) && !(dispstat & DISPSTAT_VBLANK) &&
           execute_cycles > 0 && execute_cycles <= HDRAW_CYCLES && video_count > 0 &&
           video_count <= int32_t{HDRAW_CYCLES};
}

} // namespace gba
