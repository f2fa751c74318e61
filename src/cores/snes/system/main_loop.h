// The machine's heartbeat: one pass for each instruction of the console's processor, with the
// sound processor and the SA-1 in step, and the events that divide each scanline.
#pragma once

namespace snes {

// Runs until the line counter has wrapped past the frame's last line.
void MvxMainLoop();

// Handles the event in CPU.NextEventKind and schedules the next one.
void MvxDoHBlankProcessing();

// Turns the H-IRQ dot into a cycle position and fits it into the current line's events, if the
// H timer is on.
void MvxUpdateHTimer();

} // namespace snes
