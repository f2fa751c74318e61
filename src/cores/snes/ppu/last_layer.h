// The last background that a screen draws, where much of it is hidden by the layers in front.
#pragma once

#include "cores/snes/ppu/tile_drawers.h"

namespace snes {

/// Whether a pass after the screen's layers reads the depths that they leave.
enum class LaterDepths {
    Unread,
    Read,
};

/// The drawer for the strips of the screen's last background, one screen pixel for each tile
/// pixel, as DrawTiles draws them. Every other layer of the screen must be drawn already, and
/// every depth in the buffer lie below `untouched`, until the background is drawn.
TileDrawer last_layer_drawer(LaterDepths depths, uint8_t untouched);

} // namespace snes
