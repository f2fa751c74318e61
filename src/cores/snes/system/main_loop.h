// The machine's heartbeat: one pass for each instruction of the console's processor, with the
// sound processor and the SA-1 in step, and the events that divide each scanline.
#pragma once

#include <cstdint>

#include "cores/snes/system/cpu_state.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/settings.h"

namespace snes {

// Runs until the line counter has wrapped past the frame's last line.
void MvxMainLoop();

// Handles the event in CPU.NextEventKind and schedules the next one.
void MvxDoHBlankProcessing();

// Schedules the event after the refresh, for a processor that waits through it: the wait takes
// the refresh's time.
void pass_refresh_with_timer();

inline void MvxPassRefresh()
{
    if (PPU.HTimerEnabled || PPU.VTimerEnabled) [[unlikely]]
        return pass_refresh_with_timer();
    CPU.NextEventKind = EVENT_HBLANK_START;
    CPU.NextEventCycle = Settings.HBlankStart;
}

// The cycle where the H timer's IRQ rises on a line, from HTIME; past the line's end where that
// lies beyond it.
int16_t htimer_position();

// Turns the H-IRQ dot into a cycle position and fits it into the current line's events, if the
// H timer is on.
void MvxUpdateHTimer();

// Fits the timer that is on, H or V alone, into the rest of the line's events, after a change of
// the switches or of VTIME. False when it is not due on the rest of this line.
bool fit_timer_into_line();

} // namespace snes
