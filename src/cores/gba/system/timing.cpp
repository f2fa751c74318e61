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
#include "cores/gba/video/line_writes.h"
#include "cores/gba/video/video.h"

#include <algorithm>
#include <utility>

namespace gba {

timing_record timing_loop = {
    .execute_cycles = HDRAW_CYCLES,
    .video_count = HDRAW_CYCLES,
    .slice_cycles_left = HDRAW_CYCLES,
};
int32_t display_plain_reads_up_to;

namespace {

constexpr uint32_t LAST_VISIBLE_LINE = SCREEN_HEIGHT - 1;

// The processor takes an interrupt before the first instruction that starts this many cycles or
// more after the request.
constexpr int32_t IRQ_ENTRY_DELAY = 3;

// It sees a write of IME this many cycles after the write, set or cleared.
constexpr int32_t IME_SEEN_DELAY = 3;

// A halted processor that a request wakes enters the interrupt this many cycles after the event,
// and after the H-blank's start 2 cycles sooner: the hardware suite's H-blank flag rows time the
// processor's wake from H-blank against the flag, and its DMA row its wake from V-blank.
constexpr int32_t WAKE_CYCLES = 7;
constexpr int32_t HBLANK_WAKE_CYCLES = WAKE_CYCLES - 2;

} // namespace

// VCOUNT and DISPSTAT's flags show where the display stands from a few cycles after each event
// on, and a read sees them at its own cycle (show_display_registers). A state is taken at a
// frame's hand-off, where they show it exactly, and gives it back.
display_position display;

namespace {

constexpr uint32_t DISPSTAT_FLAGS = DISPSTAT_VBLANK | DISPSTAT_HBLANK | DISPSTAT_VCOUNT_MATCH;

// The console changes its registers a few cycles apart after each event: VCOUNT and the V-blank
// and H-blank flags with the line, its V-count match flag a cycle later; the H-blank flag with the
// H-blank's start. Each request reaches IF 2 cycles after its flag: V-blank's and H-blank's 2
// cycles after their event, V-count's 3. A request that IE enables is raised at the event itself,
// for the processor to take it 2 cycles after its cycle (entry_delay_of); the others wait in
// `deferred` till their cycle, when a read of IF, a write of IE or IME, or the next event raises
// them.
constexpr int32_t VCOUNT_MATCH_DELAY = 1;
constexpr int32_t REQUEST_DELAY = 2; // of the V-blank and H-blank requests
constexpr int32_t VCOUNT_REQUEST_DELAY = VCOUNT_MATCH_DELAY + REQUEST_DELAY;
constexpr int32_t LAST_REQUEST_DELAY = VCOUNT_REQUEST_DELAY;
static_assert(LAST_REQUEST_DELAY <= 3, "display_reads_unchanged() waits for the last request");
uint32_t deferred;

// Code runs past an event before the slice that ends there does: the requests of the event to come
// that a read has raised meanwhile. The event raises again only those that IE enables and the game
// has not acknowledged since, for the processor to take them as it would have.
uint32_t raised_early;

// Translated code reads the display's registers from the register file, without calling
// show_display_registers() or show_display_requests(), where they cannot differ from what the
// last event settled there: display_plain_reads_up_to (timing.h).
constexpr int32_t EVERY_READ_SHOWS = INT32_MIN;

uint32_t line_after(uint32_t line)
{
    return line + 1 == LINE_COUNT ? 0 : line + 1;
}

uint32_t line_before(uint32_t line)
{
    return line == 0 ? LINE_COUNT - 1 : line - 1;
}

// V-blank lasts from line 160 to 226: the last line's flag is clear.
bool is_vblank_line(uint32_t line)
{
    return line >= SCREEN_HEIGHT && line != LINE_COUNT - 1;
}

uint16_t vcount_match_flag(uint32_t line, uint16_t status)
{
    return line == status >> 8u ? DISPSTAT_VCOUNT_MATCH : 0;
}

display_position position_after(display_position at)
{
    return at.in_hblank ? display_position{line_after(at.line), false}
                        : display_position{at.line, true};
}

// Where a read stands: the position that the display has reached, and the cycles since.
struct display_moment {
    display_position at;
    int32_t since;
};

display_moment display_now()
{
    // Where the processor has run past the next event, the slice's end has not stepped the display
    // to it yet; a transfer's read may come several events on.
    display_moment now = {display, cycles_since_event()};
    for (;;) {
        const int32_t length = now.at.in_hblank ? HBLANK_CYCLES : HDRAW_CYCLES;
        if (now.since < length)
            return now;
        now = {position_after(now.at), now.since - length};
    }
}

// Reads see what the last event settled from a cycle after it, and till the next line's start
// where that is the next event, while no request waits.
// A line's V-count match flag changes a cycle after its start; the rest of either period reads
// what its event settled.
static_assert(HBLANK_CYCLES < HDRAW_CYCLES);
constexpr int32_t OPEN = HDRAW_CYCLES - VCOUNT_MATCH_DELAY;

void choose_display_read_window()
{
    display_plain_reads_up_to = deferred ? EVERY_READ_SHOWS : OPEN;
}

// Shows a position of the display in VCOUNT and DISPSTAT, `since` cycles after its event.
void show_display_at(display_position at, int32_t since)
{
    uint16_t &status = io16(REG_DISPSTAT);
    const uint32_t matching_line =
        at.in_hblank || since >= VCOUNT_MATCH_DELAY ? at.line : line_before(at.line);
    const uint16_t flags = (is_vblank_line(at.line) ? DISPSTAT_VBLANK : 0) |
                           (at.in_hblank ? DISPSTAT_HBLANK : 0) |
                           vcount_match_flag(matching_line, status);
    io16(REG_VCOUNT) = static_cast<uint16_t>(at.line);
    status = static_cast<uint16_t>((status & ~DISPSTAT_FLAGS) | flags);
}

void settle_display_registers()
{
    show_display_at(display, LAST_REQUEST_DELAY);
}

// Of the requests of an event, those that have come `since` cycles after it.
uint32_t requests_due(uint32_t requests, int32_t since)
{
    if (since >= VCOUNT_REQUEST_DELAY)
        return requests;
    return since >= REQUEST_DELAY ? requests & ~IRQ_VCOUNT : 0;
}

void raise_deferred_requests(int32_t since)
{
    const uint32_t due = requests_due(deferred, since);
    io16(REG_IF) |= due;
    deferred &= ~due;
}

void raise_all_deferred_requests()
{
    if (deferred)
        io16(REG_IF) |= std::exchange(deferred, 0);
}

// After a pause between frames, in which the frontend may have loaded a state.
void take_display_from_registers()
{
    note_line_extras();
    display = {io16(REG_VCOUNT), (io16(REG_DISPSTAT) & DISPSTAT_HBLANK) != 0};
    deferred = 0;
    raised_early = 0;
    choose_display_read_window();
}

uint32_t request_if(uint32_t enable, uint32_t interrupt)
{
    return io16(REG_DISPSTAT) & enable ? interrupt : 0;
}

// The requests of the event that brings the display to `at`.
[[gnu::always_inline]] inline uint32_t requests_at(display_position at)
{
    if (at.in_hblank)
        return request_if(DISPSTAT_HBLANK_IRQ, IRQ_HBLANK);
    uint32_t requests = 0;
    if (at.line == io16(REG_DISPSTAT) >> 8u)
        requests = request_if(DISPSTAT_VCOUNT_IRQ, IRQ_VCOUNT);
    if (at.line == SCREEN_HEIGHT)
        requests |= request_if(DISPSTAT_VBLANK_IRQ, IRQ_VBLANK);
    return requests;
}

// Each display step returns the requests of its event that IE enables, less those that a read
// raised early, and defers the others; it opens the window that a read or a wait had shut.
[[gnu::always_inline]] inline uint32_t take_requests(uint32_t requests, bool was_shut)
{
    if (!requests) [[likely]] {
        if (was_shut) {
            raised_early = 0;
            display_plain_reads_up_to = OPEN;
        }
        return 0;
    }
    if (was_shut)
        requests &= ~std::exchange(raised_early, 0) | (io16(REG_IF) & io16(REG_IE));
    if (!requests) {
        choose_display_read_window();
        return 0;
    }
    deferred = requests & ~io16(REG_IE);
    choose_display_read_window();
    return requests & io16(REG_IE);
}

uint32_t begin_hblank()
{
    display.in_hblank = true;
    // Only the H-blank flag changes, where no read has shown more meanwhile and no request waits,
    // which is where the window is not shut.
    const bool was_shut = display_plain_reads_up_to == EVERY_READ_SHOWS;
    if (was_shut) {
        raise_all_deferred_requests();
        settle_display_registers();
    } else {
        io16(REG_DISPSTAT) |= DISPSTAT_HBLANK;
    }
    if (display.line < SCREEN_HEIGHT) {
        update_scanline();
        dma_trigger(DMA_START_HBLANK);
    }
    return take_requests(requests_at({display.line, true}), was_shut);
}

[[gnu::always_inline]] inline uint32_t begin_line(uint32_t line)
{
    // Requests wait, or a read raised some early, only where the window is shut.
    const bool was_shut = display_plain_reads_up_to == EVERY_READ_SHOWS;
    if (was_shut)
        raise_all_deferred_requests();
    display = {line, false};
    // settle_display_registers(), in short, as it runs at every line
    uint16_t &status = io16(REG_DISPSTAT);
    const bool matches = line == status >> 8u;
    status = static_cast<uint16_t>((status & ~DISPSTAT_FLAGS) |
                                   (is_vblank_line(line) ? DISPSTAT_VBLANK : 0) |
                                   (matches ? DISPSTAT_VCOUNT_MATCH : 0));
    io16(REG_VCOUNT) = static_cast<uint16_t>(line);
    note_line_start();
    if (dma[GENERAL_CHANNEL].start_timing == DMA_START_SPECIAL)
        dma_capture_line(line);
    return take_requests(requests_at({line, false}), was_shut);
}

bool is_frame_end(uint32_t dispstat, uint32_t vcount)
{
    return vcount == LAST_VISIBLE_LINE && (dispstat & DISPSTAT_HBLANK);
}

// The first thing after a pause between frames. The frontend may have loaded a state meanwhile, so
// it goes by the machine alone. A state taken before the first frame has no frame to finish.
uint32_t begin_vblank_if_due()
{
    if (!is_frame_end(io16(REG_DISPSTAT), io16(REG_VCOUNT)))
        return 0;

    update_gbc_sound(timing_loop.cpu_ticks);
    latch_affine_references();
    dma_trigger(DMA_START_VBLANK);
    return begin_line(SCREEN_HEIGHT);
}

// Whether the processor, `at` cycles into the running slice, sees an interrupt due: IME set, or
// cleared too lately for it to see.
bool interrupt_seen_due(int32_t at)
{
    return is_requested() && !(reg[REG_CPSR] & PSR_IRQ_DISABLE) &&
           ((io16(REG_IME) & 1) || timing_loop.ime_clear_wait > at);
}

void take_interrupt_seen_due(int32_t at)
{
    if (interrupt_seen_due(at))
        enter_interrupt();
}

void request(uint32_t interrupts)
{
    if (interrupts)
        raise_interrupt(interrupts);
}

// Adds the display's requests to those of the timers. Across a frame's hand-off, what the
// processor ran past the slice's end is carried in the state (timing_loop.slice_overrun).
uint32_t step_display(uint32_t requests, int32_t &carried)
{
    if (!display.in_hblank) {
        timing_loop.video_count += HBLANK_CYCLES;
        return requests | begin_hblank();
    }

    timing_loop.video_count += HDRAW_CYCLES;
    if (display.line != LAST_VISIBLE_LINE)
        return requests | begin_line(line_after(display.line));

    // The state taken at the hand-off shows the display as it stands.
    raise_all_deferred_requests();
    settle_display_registers();
    finish_line_writes();

    // A state holds nothing of this stack, nor an entry or a write of IME that waits.
    if (std::exchange(timing_loop.irq_entry_wait, 0) > 0)
        take_interrupt_seen_due(carried);
    timing_loop.ime_clear_wait = 0;
    request(requests);
    switch_to_main_thread();
    carried = static_cast<int32_t>(timing_loop.slice_overrun);
    take_display_from_registers();
    timing_loop.slice_cycles_left =
        static_cast<int32_t>(timing_loop.execute_cycles); // of the machine as it is now
    return begin_vblank_if_due();
}

constexpr uint32_t TIMER_IRQS = 0xF * IRQ_TIMER0;
// The interrupts that the slice's end may request.
constexpr uint32_t SLICE_END_IRQS = TIMER_IRQS | IRQ_HBLANK | IRQ_VBLANK | IRQ_VCOUNT;

// Whether the next display event may request an interrupt that IE enables.
[[gnu::always_inline]] inline bool display_may_request(uint16_t enabled)
{
    const uint16_t status = io16(REG_DISPSTAT);
    if (!display.in_hblank)
        return (status & DISPSTAT_HBLANK_IRQ) && (enabled & IRQ_HBLANK);
    const uint32_t line = line_after(display.line);
    return (line == SCREEN_HEIGHT && (status & DISPSTAT_VBLANK_IRQ) && (enabled & IRQ_VBLANK)) ||
           (line == status >> 8u && (status & DISPSTAT_VCOUNT_IRQ) && (enabled & IRQ_VCOUNT));
}

// Whether the next display event starts a DMA, which code that reads the bus sees at its exact
// instruction too.
bool display_may_start_dma()
{
    if (!open_bus_is_read_lately())
        return false;
    if (!display.in_hblank)
        return display.line < SCREEN_HEIGHT && dma_waits_for(DMA_START_HBLANK);
    return display.line == LAST_VISIBLE_LINE && dma_waits_for(DMA_START_VBLANK);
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
[[gnu::always_inline]] inline bool slice_end_may_request()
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

// The cycles to the next event of the display, the timers or the serial port.
[[gnu::always_inline]] inline uint32_t cycles_to_next_event()
{
    return cycles_to_serial_end(
        cycles_to_next_overflow(static_cast<uint32_t>(timing_loop.video_count)));
}

void choose_slice(int32_t carried)
{
    timing_loop.execute_cycles = cycles_to_next_event();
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

// The cycles from an event to the first instruction before which the processor may take its
// interrupt: the display's come to the processor as late as they come to IF, and 2 cycles later.
int32_t entry_delay_of(uint32_t requests)
{
    if (requests & ~(IRQ_HBLANK | IRQ_VBLANK | IRQ_VCOUNT))
        return IRQ_ENTRY_DELAY;
    return (requests & IRQ_VCOUNT ? VCOUNT_REQUEST_DELAY : REQUEST_DELAY) + 2;
}

int32_t wake_cycles_of(uint32_t requests)
{
    return requests == IRQ_HBLANK ? HBLANK_WAKE_CYCLES : WAKE_CYCLES;
}

// Requests raised at the slice's end, which the processor has run past by `carried` cycles. An
// interrupt is entered only where the processor is IRQ_ENTRY_DELAY cycles past its request.
void request_at_end(uint32_t requests, int32_t carried)
{
    if (!requests)
        return;
    const int32_t delay = entry_delay_of(requests);
    if (reg[CPU_HALT_STATE] != CPU_ACTIVE) {
        raise_interrupt(requests);
        if (reg[CPU_HALT_STATE] == CPU_ACTIVE)
            timing_loop.slice_cycles_left -= wake_cycles_of(requests);
        return;
    }
    io16(REG_IF) |= requests;
    if (!interrupt_seen_due(carried))
        return;
    if (carried >= delay)
        return enter_interrupt();
    if (timing_loop.irq_entry_wait <= 0)
        timing_loop.irq_entry_wait = delay - 1; // the slice that ends there tests past it
}

} // namespace

void ime_written(bool was_set)
{
    const auto used = static_cast<int32_t>(slice_cycles_used());
    if (!(io16(REG_IME) & 1)) {
        if (was_set)
            timing_loop.ime_clear_wait = used + IME_SEEN_DELAY;
        return;
    }
    timing_loop.ime_clear_wait = 0;
    if (was_set || !interrupt_is_due())
        return;
    // The slice that ends a cycle short of the delay tests past it.
    const int32_t at = used + IME_SEEN_DELAY - 1;
    if (timing_loop.irq_entry_wait <= 0 || timing_loop.irq_entry_wait > at)
        timing_loop.irq_entry_wait = at;
    shorten_slice(static_cast<uint32_t>(at));
}

namespace {

[[gnu::always_inline]] inline void finish_slice()
{
    // Code runs on to the first test of its budget past the slice's end, and the next slice is
    // shorter by what it ran past. A state taken at a frame's hand-off holds it too.
    int32_t carried = std::max(-timing_loop.slice_cycles_left, 0);
    timing_loop.slice_overrun = static_cast<uint32_t>(carried);
    timing_loop.slice_cycles_left =
        static_cast<int32_t>(timing_loop.execute_cycles); // what happens now, happens at its end
    timing_loop.cpu_ticks += timing_loop.execute_cycles;
    reg[CHANGED_PC_STATUS] = 0;
    if (timing_loop.ime_clear_wait > 0)
        timing_loop.ime_clear_wait = std::max(
            timing_loop.ime_clear_wait - static_cast<int32_t>(timing_loop.execute_cycles), 0);
    if (timing_loop.irq_entry_wait > 0) {
        timing_loop.irq_entry_wait -= static_cast<int32_t>(timing_loop.execute_cycles);
        if (timing_loop.irq_entry_wait <= 0)
            take_interrupt_seen_due(carried); // unless the processor has masked it meanwhile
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

// Whether the processor waits through the slice: halted, or held by a transfer past its end, for
// longer than code runs between two tests of its budget, so that the slice has nothing for it.
[[gnu::always_inline]] inline bool processor_waits()
{
    return reg[CPU_HALT_STATE] != CPU_ACTIVE ||
           (timing_loop.slice_cycles_left <= 0 &&
            timing_loop.slice_held_cycles > static_cast<int32_t>(STEP_WINDOW));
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
    timing_loop.slice_overrun = 0;
    timing_loop.irq_entry_wait = 0;
    timing_loop.ime_clear_wait = 0;
    timing_loop.video_count = HDRAW_CYCLES;
    display = {};
    deferred = 0;
    raised_early = 0;
    choose_display_read_window();
    forget_line_writes();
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
    return display.in_hblank ? DMA_START_VBLANK : DMA_START_HBLANK;
}

uint32_t cycles_into_line()
{
    // The next display event is the H-blank's start, or the next line's.
    const int32_t event = display.in_hblank ? LINE_CYCLES : HDRAW_CYCLES;
    return static_cast<uint32_t>(event - cycles_to_display_event());
}

line_moment line_now()
{
    const uint32_t cycle = cycles_into_line();
    if (cycle >= LINE_CYCLES)
        return {line_after(display.line), cycle - LINE_CYCLES};
    return {display.line, cycle};
}

int32_t cycles_to_undrawn_line()
{
    const int32_t to_event = cycles_to_display_event();
    const uint32_t line = display.in_hblank ? line_after(display.line) : display.line;
    int32_t to_start = display.in_hblank ? to_event : to_event - int32_t{HDRAW_CYCLES};
    if (line >= SCREEN_HEIGHT) // the next frame's first
        to_start += static_cast<int32_t>((LINE_COUNT - line) * LINE_CYCLES);
    return to_start + static_cast<int32_t>(LINE_TAKES_WRITES_AT);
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

namespace {

// The slices that the processor waits through, halted or held by a transfer past the next slice's
// end, after one that it has: an interrupt entered on the way has moved it.
[[gnu::noinline]] void finish_slices_while_waiting()
{
    uint32_t changed_pc = reg[CHANGED_PC_STATUS];
    do {
        finish_slice();
        changed_pc |= reg[CHANGED_PC_STATUS];
    } while (processor_waits());
    reg[CHANGED_PC_STATUS] = changed_pc;
}

} // namespace

uint32_t update_gba()
{
    finish_slice();
    if (processor_waits()) [[unlikely]]
        finish_slices_while_waiting();
    return static_cast<uint32_t>(timing_loop.slice_cycles_left);
}

uint32_t update_gba_at_instruction()
{
    // A transfer that a store has started waits for the instruction after the store (dma.h).
    if (dma_start_is_held() && go_on_with_held_dma_start())
        return static_cast<uint32_t>(timing_loop.slice_cycles_left);
    return update_gba();
}

void step_to_requests_now_enabled()
{
    if (timing_loop.slice_steps || reg[CPU_HALT_STATE] != CPU_ACTIVE || !slice_end_may_request())
        return;
    // The slice ends at the event, or already a window before it where it was chosen to step.
    const uint32_t event = cycles_to_next_event();
    if (timing_loop.execute_cycles + STEP_WINDOW > event)
        shorten_slice(event);
}

void show_display_registers()
{
    if (display_reads_plain_now())
        return;
    const display_moment now = display_now();
    show_display_at(now.at, now.since);
    // What the register file holds now is not what the event settled, till the next one.
    if (now.since < LAST_REQUEST_DELAY || now.at.line != display.line ||
        now.at.in_hblank != display.in_hblank) {
        display_plain_reads_up_to = EVERY_READ_SHOWS;
    }
}

void show_display_requests()
{
    if (display_reads_plain_now())
        return;
    const int32_t left = cycles_to_display_event();
    if (left > 0) {
        if (deferred)
            raise_deferred_requests(cycles_since_event());
        return;
    }
    // All of the last event's have come, and those of the next that are due.
    raise_deferred_requests(LAST_REQUEST_DELAY);
    const uint32_t due = requests_due(requests_at(position_after(display)), -left) & ~raised_early;
    if (due) {
        io16(REG_IF) |= due;
        raised_early |= due;
        display_plain_reads_up_to = EVERY_READ_SHOWS; // for the event to find them
    }
}

void raise_display_requests_before_interrupt_control()
{
    if (deferred) // they would be taken no sooner than the next event
        raise_deferred_requests(LAST_REQUEST_DELAY);
}

uint32_t resume_gba()
{
    timing_loop.irq_entry_wait = 0; // never pending at a frame's hand-off, nor a write of IME
    timing_loop.ime_clear_wait = 0;
    take_display_from_registers();
    timing_loop.slice_cycles_left = static_cast<int32_t>(timing_loop.execute_cycles);
    const auto overrun = static_cast<int32_t>(timing_loop.slice_overrun);
    request_at_end(begin_vblank_if_due(), overrun);
    choose_slice(overrun + static_cast<int32_t>(timing_loop.execute_cycles) -
                 timing_loop.slice_cycles_left); // and transfers' time
    return processor_waits() ? update_gba() : static_cast<uint32_t>(timing_loop.slice_cycles_left);
}

bool timing_state_is_possible(uint32_t dispstat, uint32_t vcount)
{
    const bool is_power_on = vcount == 0 && !(dispstat & DISPSTAT_HBLANK);
    return (is_power_on || is_frame_end(dispstat, vcount)) && !(dispstat & DISPSTAT_VBLANK) &&
           timing_loop.execute_cycles > 0 && timing_loop.execute_cycles <= HDRAW_CYCLES &&
           timing_loop.video_count > 0 && timing_loop.video_count <= int32_t{HDRAW_CYCLES};
}

} // namespace gba
