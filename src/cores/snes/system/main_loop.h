// The machine's heartbeat: one pass for each instruction of the console's processor, with the
// sound processor and the SA-1 in step, and the events that divide each scanline.
#pragma once

#include <cstdint>

#include "cores/snes/system/cpu_state.h"
#include "cores/snes/system/dma.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/settings.h"

namespace snes {

// Runs until the line counter has wrapped past the frame's last line.
void MvxMainLoop();

// Runs the events due before a bus cycle that begins now and takes effect `effect` cycles later:
// those that mark a moment up to its effect, those that take the bus only up to its start.
void run_events_before_access(int32_t effect);

// Handles the event in CPU.NextEventKind and schedules the next one.
void MvxDoHBlankProcessing();

// Makes an event the next, and chooses the processor's handlers to suit it: where HDMA may take
// the bus at it or at the event after it, those that keep where an instruction passes it.
void set_next_event(ScanlineEvent kind, int32_t cycle);

// Chooses them again where HDMA's channels have changed, and fits the line's HDMA in where none
// was due before.
void follow_hdma_channels();

// Schedules the event after the refresh, for a processor that waits through it: the wait takes
// the refresh's time.
void pass_refresh();

// HDMA asks for the bus 2 dots into H-blank, and for its set-up 6 dots into a frame's first line.
// The processor sees the request HDMA_SEEN_AFTER later, as consoles measure it: it stops at the
// first start of one of its bus cycles from then on, one that begins 2 cycles earlier still
// running, and HDMA takes the bus at the DMA clock's next tick.
constexpr int32_t HDMA_DELAY = 8;
constexpr int32_t HDMA_SET_UP_CYCLE = 24;
constexpr int32_t HDMA_SEEN_AFTER = 6;

// Where the processor's bus cycles begin to wait for HDMA.
inline int32_t hdma_moment()
{
    return Settings.HBlankStart + HDMA_DELAY + HDMA_SEEN_AFTER;
}

inline int32_t hdma_set_up_moment()
{
    return HDMA_SET_UP_CYCLE + HDMA_SEEN_AFTER;
}

// The length of the current line, and the number of lines in the current frame: a frame with
// interlace has one more in its even field.
int32_t current_line_cycles();
int32_t frame_lines();

// The dot that a cycle of the current line lies in.
uint16_t dot_of(int32_t cycle);

// The cycle where the H timer's flag rises on a line, from HTIME; past the line's end where that
// lies beyond it, which brings it into the next line.
int16_t htimer_position();

// Turns the H-IRQ dot into a cycle position and fits it into the current line's events, if the
// H timer is on.
void MvxUpdateHTimer();

// Fits the timer that is on, H or V alone, into the rest of the line's events, after a change of
// the switches or of VTIME. False when it is not due on the rest of this line.
bool fit_timer_into_line();

} // namespace snes
