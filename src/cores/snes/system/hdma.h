// HDMA: the DMA channels' other use, which sends a few bytes to B-bus registers at the start of
// each H-blank, as a table in memory directs. It comes first: a general transfer on a channel that
// it runs, the frame's set-up included, ends there.
#pragma once

#include <cstdint>

namespace snes {

// Starts the enabled channels at the top of their tables, when a frame begins.
void MvxStartHDMA();

// Serves one line. Returns the channels that go on.
uint8_t MvxDoHDMA(uint8_t channels);

// A channel's address registers changed, so its next line looks its data up again.
void forget_hdma_source(unsigned channel);

} // namespace snes
