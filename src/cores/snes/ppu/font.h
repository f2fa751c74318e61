// A small outlined font for writing straight into a screen buffer. The core itself writes nothing
// on its frames; messages are the frontend's business.
#pragma once

#include <cstdint>

namespace snes {

constexpr int FONT_WIDTH = 8;
constexpr int FONT_HEIGHT = 9;

/// Draws a character in `Settings.DisplayColour` with a black outline, its top left at `position`.
/// The character's top bit is ignored, and control codes draw nothing.
void DisplayChar(uint16_t *position, char character);

} // namespace snes
