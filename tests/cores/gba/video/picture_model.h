// A slow model of the GBA picture that works out one pixel at a time from the hardware's rules and
// the renderer's known simplifications. It shares no code with the renderer.
#pragma once

#include <cstdint>
#include <vector>

namespace gba::model {

// The 15-bit colours of line VCOUNT.
std::vector<uint16_t> draw_line();

} // namespace gba::model
