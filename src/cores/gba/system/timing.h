// The timing loop. The processor runs in slices that end at the next display event or timer
// overflow; between two slices everything else catches up. At the end of line 159 the loop switches
// to the frontend, so every frame hand-off, state and reset happens at that one point.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gba {

constexpr uint32_t CPU_CLOCK = 1 << 24; // Hz
// H-blank, its flag and its transfers, begins 1007 cycles into the line, a little after the last
// pixel of the line has been drawn; its request follows 2 cycles later.
constexpr uint32_t HDRAW_CYCLES = 1007;
constexpr uint32_t HBLANK_CYCLES = 225;
constexpr uint32_t LINE_CYCLES = HDRAW_CYCLES + HBLANK_CYCLES;
constexpr uint32_t LINE_COUNT = 228;
constexpr uint32_t FRAME_CYCLES = LINE_COUNT * LINE_CYCLES;
constexpr uint32_t STEP_WINDOW = 64; // cycles, beyond the longest run of code between two tests

// Where the machine stands in time and in its running slice. A state holds the whole record but
// ime_clear_wait.
struct timing_record {
    uint32_t cpu_ticks;      // cycles since the reset
    uint32_t execute_cycles; // the length of the running slice
    int32_t video_count;     // cycles to the next display event

    // What translated code had left of the running slice when it last called the host, which may
    // set it lower; negative once it has run past the slice's end.
    int32_t slice_cycles_left;

    // Whether translated code tests the time before every instruction in the running slice, 1 or
    // 0: where the slice ends at an event that may request an interrupt, which is taken at its
    // exact instruction. A slice that would be longer ends STEP_WINDOW cycles before such an
    // event, and the next one steps.
    uint32_t slice_steps;

    // What the running slice had taken before the processor went on in it: the cycles that it had
    // run past the end of the last, and those for which transfers held it.
    int32_t slice_held_cycles;

    // How far the processor ran past the end of the slice that is finishing: where it stands as
    // the slice's events happen.
    uint32_t slice_overrun;

    // The cycles until the end of the slice where an interrupt requested at an earlier slice's
    // end is entered, or 0.
    int32_t irq_entry_wait;

    // The cycles from the running slice's start until the processor sees that IME has been
    // cleared, or 0: an interrupt that falls due before then is still taken. A state leaves it
    // out: at the frame's hand-off, where states are taken, a write that the processor is still to
    // see counts as seen, and the field is 0; the resumption after a load clears it as well.
    int32_t ime_clear_wait;
};
extern "C" timing_record timing_loop; // translated code reads and writes it too (runtime.inc)

// The blanking period whose transfers start at the running slice's end, or DMA_INACTIVE.
uint32_t transfers_at_slice_end();

// The cycles that the processor has used of the running slice, more than all of them where it has
// run past the slice's end: a slice ends at the first test of the budget past its end, and time
// runs on till then.
inline uint32_t slice_cycles_used()
{
    return static_cast<uint32_t>(std::max(
        static_cast<int32_t>(timing_loop.execute_cycles) - timing_loop.slice_cycles_left, 0));
}

// The cycle where the processor stands, counted as timing_loop.cpu_ticks is.
inline uint32_t cycles_now()
{
    return timing_loop.cpu_ticks + slice_cycles_used();
}

// Whether cycle `at` comes before `moment`, both counted so, with the count free to wrap.
constexpr bool before(uint32_t at, uint32_t moment)
{
    return static_cast<int32_t>(at - moment) < 0;
}

// The cycles from where the processor stands to the display's next event: none or fewer where it
// has run past it, before the slice that ends there has stepped the display.
inline int32_t cycles_to_display_event()
{
    return timing_loop.video_count - static_cast<int32_t>(slice_cycles_used());
}

// The cycles of the current line that have passed where the processor stands.
uint32_t cycles_into_line();

// The line where the processor stands, which it may have entered before the slice that ends at the
// line's start has stepped the display, and the cycles of it that have passed.
struct line_moment {
    uint32_t line;
    uint32_t cycle;
};
line_moment line_now();

// A line takes the reference points and the green swap as they stand after its first cycle: a write
// that lands in the cycle where reads see the line begin counts for it.
constexpr uint32_t LINE_TAKES_WRITES_AT = 1;

// The cycles from where the processor stands to the moment at which the first visible line whose
// drawing period has not begun takes its writes, or LINE_TAKES_WRITES_AT less those of the one it
// stands in.
int32_t cycles_to_undrawn_line();

// Ends the running slice `length` cycles after its start, unless it ends sooner. For an event that
// `may_request` an interrupt, the processor steps up to it.
void shorten_slice(uint32_t length, bool may_request = true);

// After a write of IME, which the processor sees a few cycles later: an interrupt that a write
// that sets it lets in is taken before the first instruction that starts so late, which the
// running slice steps to; after one that clears it, one that falls due before then is still taken.
void ime_written(bool was_set);

// After a write of IE or DISPSTAT that may let the slice's end request an interrupt that IE
// enables, which the processor takes at its exact instruction: the running slice steps up to it.
void step_to_requests_now_enabled();

// Resets the DMA channels, the timers, the display's timing and the translation caches.
void init_main();

// Resets the whole machine. The processor's coroutine has to start afresh afterwards.
void reset_gba();

// Accounts for the finished slice, and for more while the processor is halted. Returns what the
// processor has of the next slice, slice_cycles_left: its length less what the processor ran past
// the end of the last, which may leave nothing. REG_PC has to be current, and may have changed
// afterwards (CHANGED_PC_STATUS).
extern "C" uint32_t update_gba();

// The same where the processor stopped before an instruction that it may go on with: after a
// store that alerts to a halt or to a transfer (CPU_ALERT_DMA), or at the end of a slice that
// steps, which runs that transfer before the slice ends.
extern "C" uint32_t update_gba_at_instruction();

// What a fresh coroutine calls in place of update_gba(). It takes the machine up where it stands,
// which after a state load is the end of a frame, and returns the length of the first slice.
uint32_t resume_gba();

// Where the cycles left to the next display event (cycles_to_display_event()) are more than 0 and
// at most this, reads of VCOUNT, DISPSTAT, IE and IF find in the register file what they would show
// at their cycle.
extern "C" int32_t display_plain_reads_up_to;

inline bool display_reads_plain_now()
{
    const int32_t left = cycles_to_display_event();
    return left > 0 && left <= display_plain_reads_up_to;
}

// Bring VCOUNT and DISPSTAT's flags, or the display's bits of IF, up to the cycle of a read.
void show_display_registers();
void show_display_requests();

// Where the display stands as of its last event: the line, and whether its H-blank has begun.
struct display_position {
    uint32_t line;
    bool in_hblank;
};
extern display_position display;

// The cycles that have passed since the display's last event at cycle `at` of the running slice,
// where the processor stands unless another is given.
inline int32_t cycles_since_event(int32_t at = static_cast<int32_t>(slice_cycles_used()))
{
    const int32_t length = display.in_hblank ? HBLANK_CYCLES : HDRAW_CYCLES;
    return length - timing_loop.video_count + at;
}

// For a loop that reads VCOUNT, DISPSTAT, IE or IF once in `period` cycles, the last time at the
// running slice's cycle `read_at`: how many of its next reads, up to `most`, find there what that
// one found: none where that one came in the first cycles after the display's last event, in which
// they change. A read sees the next event from its cycle on, before the slice that ends there has
// stepped the display; one that `sees_hblank` (DISPSTAT's flags or IF) that of H-blank too.
inline uint32_t display_reads_unchanged(int32_t read_at, uint32_t period, uint32_t most,
                                        bool sees_hblank)
{
    constexpr int32_t SETTLED = 3; // cycles after an event, when the last request has come
    if (cycles_since_event(read_at) < SETTLED)
        return 0;
    // The cycles from that read to the next change that it would see, which the next reads must
    // not reach.
    const bool next_changes = display.in_hblank || sees_hblank;
    const int32_t to_change =
        timing_loop.video_count + (next_changes ? 0 : HBLANK_CYCLES) - read_at;
    return to_change > 0 ? std::min(static_cast<uint32_t>(to_change - 1) / period, most) : 0;
}

// Raises the display's requests that wait for their cycle now, before a write of IE or IME that
// may enable one: a few cycles early, rather than at the next event.
void raise_display_requests_before_interrupt_control();

// Takes the display registers of the state, which are not loaded yet when it is checked.
bool timing_state_is_possible(uint32_t dispstat, uint32_t vcount);

} // namespace gba
