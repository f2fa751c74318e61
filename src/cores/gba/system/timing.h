// The timing loop. The processor runs in slices that end at the next display event or timer
// overflow; between two slices everything else catches up. At the end of line 159 the loop switches
// to the frontend, so every frame hand-off, state and reset happens at that one point.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gba {

constexpr uint32_t CPU_CLOCK = 1 << 24; // Hz
// H-blank, its flag, interrupt and transfers, begins 1006 cycles into the line, a little after the
// last pixel of the line has been drawn.
constexpr uint32_t HDRAW_CYCLES = 1006;
constexpr uint32_t HBLANK_CYCLES = 226;
constexpr uint32_t LINE_COUNT = 228;
constexpr uint32_t FRAME_CYCLES = LINE_COUNT * (HDRAW_CYCLES + HBLANK_CYCLES);

extern uint32_t cpu_ticks;          // cycles since the reset
extern "C" uint32_t execute_cycles; // the length of the running slice
extern "C" int32_t video_count;     // cycles to the next display event

// What translated code had left of the running slice when it last called the host, which may set
// it lower; negative once it has run past the slice's end.
extern "C" int32_t slice_cycles_left;

// Whether translated code tests the time before every instruction in the running slice, 1 or 0:
// where the slice ends at an event that may request an interrupt, which is taken at its exact
// instruction. A slice that would be longer ends STEP_WINDOW cycles before such an event, and the
// next one steps.
extern "C" uint32_t slice_steps;
constexpr uint32_t STEP_WINDOW = 64; // cycles, beyond the longest run of code between two tests

// What the running slice had taken before the processor went on in it: the cycles that it had run
// past the end of the last, and those for which transfers held it.
extern int32_t slice_held_cycles;

// How far the processor ran past the end of the slice that is finishing: where it stands as
// the slice's events happen.
extern uint32_t slice_overrun;

// The blanking period whose transfers start at the running slice's end, or DMA_INACTIVE.
uint32_t transfers_at_slice_end();

// The cycles that the processor has used of the running slice, at most all of them.
uint32_t slice_cycles_used();

// The cycles of the current line that have passed where the processor stands.
uint32_t cycles_into_line();

// The line where the processor stands, which it may have entered before the slice that ends at the
// line's start has stepped the display, and the cycles of it that have passed.
struct line_moment {
    uint32_t line;
    uint32_t cycle;
};
line_moment line_now();

// The cycles from where the processor stands to the start of the first visible line whose drawing
// period has not begun, or 0 less those of the one it stands in.
int32_t cycles_to_undrawn_line();

// Ends the running slice `length` cycles after its start, unless it ends sooner. For an event that
// `may_request` an interrupt, the processor steps up to it.
void shorten_slice(uint32_t length, bool may_request = true);

// Has the processor take the interrupt that a write has let in as it takes a request: before the
// first instruction that starts a few cycles after the write, which the running slice steps to.
void take_interrupt_after_entry_delay();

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

// Where the cycles left to the next display event (video_count less those used of the slice) are
// more than 0 and at most this, reads of VCOUNT, DISPSTAT, IE and IF find in the register file what
// they would show at their cycle.
extern "C" int32_t display_plain_reads_up_to;

inline bool display_reads_plain_now()
{
    const int32_t used = std::max(static_cast<int32_t>(execute_cycles) - slice_cycles_left, 0);
    const int32_t left = video_count - used;
    return left > 0 && left <= display_plain_reads_up_to;
}

// Bring VCOUNT and DISPSTAT's flags, or the display's bits of IF, up to the cycle of a read.
void show_display_registers();
void show_display_requests();

// Raises the display's requests that wait for their cycle now, before a write of IE or IME that
// may enable one: a few cycles early, rather than at the next event.
void raise_display_requests_before_interrupt_control();

// Takes the display registers of the state, which are not loaded yet when it is checked.
bool timing_state_is_possible(uint32_t dispstat, uint32_t vcount);

} // namespace gba
