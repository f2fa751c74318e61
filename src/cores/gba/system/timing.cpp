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
#include <utility>

namespace gba {

timing_record timing_loop = {
    .execute_cycles = HDRAW_CYCLES,
    .video_count = HDRAW_CYCLES,
    .slice_cycles_left = HDRAW_CYCLES,
};

namespace {

constexpr uint32_t LAST_VISIBLE_LINE = SCREEN_HEIGHT - 1;

// The processor takes an interrupt before the first instruction that starts this many cycles or
// more after the request.
constexpr int32_t IRQ_ENTRY_DELAY = 3;

constexpr int32_t WAKE_CYCLES = 7;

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

    update_gbc_sound(timing_loop.cpu_ticks);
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
        timing_loop.video_count += HBLANK_CYCLES;
        return requests | begin_hblank();
    }

    timing_loop.video_count += HDRAW_CYCLES;
    const uint32_t line = io16(REG_VCOUNT);
    if (line != LAST_VISIBLE_LINE)
        return requests | begin_line(line + 1 == LINE_COUNT ? 0 : line + 1, status);

    // A state holds nothing of this stack, nor an entry that waits.
    if (std::exchange(timing_loop.irq_entry_wait, 0) > 0)
        take_interrupt_if_due();
    request(requests);
    carried = 0;
    switch_to_main_thread();
    timing_loop.slice_cycles_left =
        static_cast<int32_t>(timing_loop.execute_cycles); // of the machine as it is now
    return begin_vblank_if_due();
}

constexpr uint32_t TIMER_IRQS = 0xF * IRQ_TIMER0;
// The interrupts that the slice's end may request.
constexpr uint32_t SLICE_END_IRQS = TIMER_IRQS | IRQ_HBLANK | IRQ_VBLANK | IRQ_VCOUNT;

// Whether the next display event may request an interrupt that IE enables.
bool display_may_request(uint16_t enabled)
{
    const uint16_t status = io16(REG_DISPSTAT);
    if (!(status & DISPSTAT_HBLANK))
        return (status & DISPSTAT_HBLANK_IRQ) && (enabled & IRQ_HBLANK);
    const uint32_t line = io16(REG_VCOUNT) + 1u == LINE_COUNT ? 0 : io16(REG_VCOUNT) + 1u;
    return (line == SCREEN_HEIGHT && (status & DISPSTAT_VBLANK_IRQ) && (enabled & IRQ_VBLANK)) ||
           (line == status >> 8u && (status & DISPSTAT_VCOUNT_IRQ) && (enabled & IRQ_VCOUNT));
}

// Whether the next display event starts a DMA, which code that reads the bus sees at its exact
// instruction too.
bool display_may_start_dma()
{
    if (!open_bus_is_read_lately())
        return false;
    const uint16_t status = io16(REG_DISPSTAT);
    if (!(status & DISPSTAT_HBLANK))
        return !(status & DISPSTAT_VBLANK) && dma_waits_for(DMA_START_HBLANK);
    return io16(REG_VCOUNT) == LAST_VISIBLE_LINE && dma_waits_for(DMA_START_VBLANK);
}

// Whether a timer's interrupt, or a DMA that the display starts, comes by `soon`. These take calls,
// and are looked at out of line so that choosing a slice saves few registers.
[[gnu::noinline]] bool timer_or_transfer_may_request(uint16_t enabled, uint32_t soon,
                                                     bool display_is_soon)
{
    return ((enabled & TIMER_IRQS) && timer_may_request_by(soon)) ||
           (display_is_soon && display_may_start_dma());
}

// Whether an event that may request an interrupt comes at the slice's end or soon after it: the
// code has to stop at the exact instruction there, not to run on past the next one. A request that
// IE does not enable can be neither taken nor end a halt: most games enable none of these, or only
// at times, and then pay only for the look at a DMA that the display starts. The display's own
// requests are looked at first, in line; the rest only where they can answer, the timers where IE
// enables one of theirs and a transfer where code has read the open bus.
bool slice_end_may_request()
{
    if (timing_loop.irq_entry_wait > 0)
        return true;
    const uint16_t enabled = io16(REG_IE) & SLICE_END_IRQS;
    if (!enabled && !dma_bus.open_bus_reads.any)
        return false;
    const uint32_t soon = timing_loop.execute_cycles + STEP_WINDOW;
    const bool display_is_soon = static_cast<uint32_t>(timing_loop.video_count) <= soon;
    if (display_is_soon && enabled && display_may_request(enabled))
        return true;
    if (!(enabled & TIMER_IRQS) && !dma_bus.open_bus_reads.any)
        return false;
    return timer_or_transfer_may_request(enabled, soon, display_is_soon);
}

void choose_slice(int32_t carried)
{
    timing_loop.execute_cycles = cycles_to_serial_end(
        cycles_to_next_overflow(static_cast<uint32_t>(timing_loop.video_count)));
    if (timing_loop.irq_entry_wait > 0)
        timing_loop.execute_cycles =
            std::min(timing_loop.execute_cycles, static_cast<uint32_t>(timing_loop.irq_entry_wait));
    // A halted processor has nothing to step through: it wakes at a slice's end.
    timing_loop.slice_steps = 0;
    if (reg[CPU_HALT_STATE] == CPU_ACTIVE && slice_end_may_request()) {
        timing_loop.slice_steps = timing_loop.execute_cycles <= STEP_WINDOW;
        if (!timing_loop.slice_steps)
            timing_loop.execute_cycles -=
                STEP_WINDOW; // where stepping begins: nothing happens there
    }
    timing_loop.slice_cycles_left = static_cast<int32_t>(timing_loop.execute_cycles) - carried;
    timing_loop.slice_held_cycles = carried;
}

// Requests raised at the slice's end, which the processor has run past by `carried` cycles. An
// interrupt is entered only where the processor is IRQ_ENTRY_DELAY cycles past its request.
void request_at_end(uint32_t requests, int32_t carried)
{
    if (!requests)
        return;
    if (reg[CPU_HALT_STATE] != CPU_ACTIVE) {
        raise_interrupt(requests);
        if (reg[CPU_HALT_STATE] == CPU_ACTIVE)
            timing_loop.slice_cycles_left -= WAKE_CYCLES;
        return;
    }
    if (carried >= IRQ_ENTRY_DELAY)
        return raise_interrupt(requests);
    io16(REG_IF) |= requests;
    if (interrupt_is_due() && timing_loop.irq_entry_wait <= 0)
        timing_loop.irq_entry_wait = IRQ_ENTRY_DELAY - 1; // the slice that ends there tests past it
}

} // namespace

void take_interrupt_after_entry_delay()
{
    // The slice that ends a cycle short of the delay tests past it.
    const auto at = static_cast<int32_t>(slice_cycles_used()) + IRQ_ENTRY_DELAY - 1;
    if (timing_loop.irq_entry_wait <= 0 || timing_loop.irq_entry_wait > at)
        timing_loop.irq_entry_wait = at;
    shorten_slice(static_cast<uint32_t>(at));
}

namespace {

void finish_slice()
{
    // Code runs on to the first test of its budget past the slice's end, and the next slice is
    // shorter by what it ran past. A state taken at a frame's hand-off holds none of that, so
    // nothing is carried across one, for a loaded state to go on as the machine that saved it.
    int32_t carried = std::max(-timing_loop.slice_cycles_left, 0);
    timing_loop.slice_overrun = static_cast<uint32_t>(carried);
    timing_loop.slice_cycles_left =
        static_cast<int32_t>(timing_loop.execute_cycles); // what happens now, happens at its end
    timing_loop.cpu_ticks += timing_loop.execute_cycles;
    reg[CHANGED_PC_STATUS] = 0;
    if (timing_loop.irq_entry_wait > 0) {
        timing_loop.irq_entry_wait -= static_cast<int32_t>(timing_loop.execute_cycles);
        if (timing_loop.irq_entry_wait <= 0)
            take_interrupt_if_due(); // unless the processor has masked it meanwhile
    }
    if (gb_mix.gbc_sound_update)
        update_gbc_sound(timing_loop.cpu_ticks);

    uint32_t requests = advance_timers() | advance_serial(timing_loop.execute_cycles);
    timing_loop.video_count -= static_cast<int32_t>(timing_loop.execute_cycles);
    if (timing_loop.video_count <= 0)
        requests = step_display(requests, carried);
    request_at_end(requests, carried);
    // A transfer that ran meanwhile holds the processor into the next slice.
    carried += static_cast<int32_t>(timing_loop.execute_cycles) - timing_loop.slice_cycles_left;
    choose_slice(carried);
}

} // namespace

void init_main()
{
    reset_dma();
    reset_timers();
    timing_loop.cpu_ticks = 0;
    timing_loop.execute_cycles = HDRAW_CYCLES;
    timing_loop.slice_cycles_left = HDRAW_CYCLES;
    timing_loop.slice_held_cycles = 0;
    timing_loop.slice_steps = 0;
    timing_loop.irq_entry_wait = 0;
    timing_loop.video_count = HDRAW_CYCLES;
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

uint32_t transfers_at_slice_end()
{
    if (static_cast<uint32_t>(timing_loop.video_count) > timing_loop.execute_cycles ||
        !display_may_start_dma())
        return DMA_INACTIVE;
    return io16(REG_DISPSTAT) & DISPSTAT_HBLANK ? DMA_START_VBLANK : DMA_START_HBLANK;
}

uint32_t slice_cycles_used()
{
    // A slice ends at the first test of the budget past its end, and time runs on till then.
    return static_cast<uint32_t>(std::max(
        static_cast<int32_t>(timing_loop.execute_cycles) - timing_loop.slice_cycles_left, 0));
}

uint32_t cycles_into_line()
{
    // The next display event is the H-blank's start, or the next line's.
    const bool in_hblank = io16(REG_DISPSTAT) & DISPSTAT_HBLANK;
    const int32_t event = in_hblank ? HDRAW_CYCLES + HBLANK_CYCLES : HDRAW_CYCLES;
    return static_cast<uint32_t>(event - timing_loop.video_count) + slice_cycles_used();
}

void shorten_slice(uint32_t length, bool may_request)
{
    // Stepping begins STEP_WINDOW cycles before the event, or now. A slice that ends sooner finds
    // the event close when it ends.
    uint32_t end = length;
    if (may_request && length <= slice_cycles_used() + STEP_WINDOW)
        timing_loop.slice_steps = 1;
    else if (may_request)
        end -= STEP_WINDOW;
    if (end >= timing_loop.execute_cycles)
        return;
    timing_loop.slice_cycles_left -= static_cast<int32_t>(timing_loop.execute_cycles - end);
    timing_loop.execute_cycles = end;
}

uint32_t update_gba()
{
    do
        finish_slice();
    while (reg[CPU_HALT_STATE] != CPU_ACTIVE);
    return static_cast<uint32_t>(timing_loop.slice_cycles_left);
}

uint32_t update_gba_at_instruction()
{
    // A transfer that a store has started waits for the instruction after the store (dma.h).
    if (dma_start_is_held() && go_on_with_held_dma_start())
        return static_cast<uint32_t>(timing_loop.slice_cycles_left);
    return update_gba();
}

uint32_t resume_gba()
{
    timing_loop.irq_entry_wait = 0; // never pending at a frame's hand-off
    timing_loop.slice_cycles_left = static_cast<int32_t>(timing_loop.execute_cycles);
    request_at_end(begin_vblank_if_due(), 0);
    choose_slice(static_cast<int32_t>(timing_loop.execute_cycles) -
                 timing_loop.slice_cycles_left); // transfers' time
    return reg[CPU_HALT_STATE] == CPU_ACTIVE ? static_cast<uint32_t>(timing_loop.slice_cycles_left)
                                             : update_gba();
}

bool timing_state_is_possible(uint32_t dispstat, uint32_t vcount)
{
    const bool is_power_on = vcount == 0 && !(dispstat & DISPSTAT_HBLANK);
    return (is_power_on || is_frame_end(dispstat, vcount)) && !(dispstat & DISPSTAT_VBLANK) &&
           timing_loop.execute_cycles > 0 && timing_loop.execute_cycles <= HDRAW_CYCLES &&
           timing_loop.video_count > 0 && timing_loop.video_count <= int32_t{HDRAW_CYCLES};
}

} // namespace gba
