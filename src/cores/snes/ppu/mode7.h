// Mode 7: one plane of 1024 by 1024 pixels, seen through a matrix that may change on every line.
// It takes no mosaic.
#pragma once

#include "cores/snes/ppu/colour_math.h"

namespace snes {

/// Draws the batch's lines of the plane into the screen being drawn, as BG1 or as BG2. BG2 is the
/// extended background, whose pixels have seven bits of colour and a priority bit. Without
/// `keep_depths` the depths are tested but left as they were, for a screen that nothing is drawn
/// into afterwards and whose depths nothing reads.
void DrawBGMode7Background16(int layer, LayerDepths depths, bool keep_depths);

/// The layer of the plane that a screen with `enabled` layers draws, or -1 for none.
int plane_layer(uint8_t enabled);

/// Whether the plane, drawn last on a main screen without colour math, reaches every pixel of every
/// line of the batch, so that it puts the backdrop itself where it is transparent and nothing lies
/// behind it, and the backdrop need not be filled first.
bool Mode7PaintsBackdrop();

} // namespace snes
