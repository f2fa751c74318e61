// HDMA: the DMA channels' other use, which sends a few bytes to B-bus registers (or takes them
// from there) in each line's H-blank, as a table in memory directs. All that it keeps of a table
// is in the channel's registers, where a program may read and change it: the table's place
// ($43x8), the line counter ($43xA), whose top bit says whether a line sends data, and an indirect
// table's data address ($43x5). It comes first: a general transfer on a channel that it runs, the
// frame's set-up included, ends there.
#pragma once

#include <cstdint>

namespace snes {

// The length of the processor's bus cycle that waits for HDMA to give the bus back, where the
// processor stopped in the middle of an instruction; 0 for a bus cycle of the program's fetches.
inline int32_t HdmaHeldCycle = 0;

// A frame has begun whose HDMA has not been set up yet.
inline bool HdmaSetUpDue = false;

// Starts the enabled channels at the top of their tables, when a frame begins: each reads its
// first entry, and a table that is empty ends at once.
void MvxStartHDMA();

// Serves one line: first the transfers of the channels, then each one's count of lines. Returns
// the channels that go on.
uint8_t MvxDoHDMA(uint8_t channels);

// Of the channels that $420C enables, those whose tables have not ended in this frame.
uint8_t running_hdma_channels(uint8_t enabled);

// After a state load: the channels that run. A state from before the line counter held its top
// bit, `counted_apart`, is brought to this form.
void resume_hdma(bool counted_apart);

// A channel's address registers changed, so its next line looks its data up again.
void forget_hdma_source(unsigned channel);

// A channel's mode or direction changed: its next line is sent with every test, from where its
// data was found.
void hdma_channel_changed(unsigned channel);

} // namespace snes
