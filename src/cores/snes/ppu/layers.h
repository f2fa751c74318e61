// The layers that each mode has, and how they stack.
#pragma once

namespace snes {

enum class ScreenPass {
    Sub,
    Main,
    MainWithColourMath ///< after the sub screen has been prepared
};

/// Draws the batch's lines of all layers that are enabled on a screen.
void RenderScreen(ScreenPass pass);

} // namespace snes
