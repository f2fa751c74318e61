// The last background that a screen draws, where much of it is hidden by the layers in front.
#pragma once

#include "cores/snes/ppu/tile_drawers.h"

namespace snes {

/// Whether a pass after the screen's layers reads the depths that they leave.
enum class LaterDepths {
    Unread,
    Read,
};

/// Draws a strip of the screen's last background, one screen pixel for each tile pixel, as
/// DrawTiles does. Every layer in front of it must be drawn already, and no later layer of the
/// screen may read the depths of its pixels.
TileDrawer last_layer_drawer(LaterDepths depths);

} // namespace snes
