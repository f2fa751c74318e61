// The last background that a screen draws, where much of it is hidden by the layers in front.
#pragma once

#include "cores/snes/ppu/tile_drawers.h"

namespace snes {

/// The drawer for the strips of the screen's last background, one screen pixel for each tile
/// pixel, as DrawTiles draws them but for the depths, which it leaves as they are. Every other
/// layer of the screen must be drawn already, no pass may read the depths afterwards, and every
/// depth in the buffer must lie below `untouched`, until the background is drawn.
TileDrawer last_layer_drawer(uint8_t untouched);

} // namespace snes
