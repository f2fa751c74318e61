// The last background that a screen draws, where much of it is hidden by the layers in front.
#pragma once

#include "cores/snes/ppu/tile_drawers.h"

namespace snes {

/// What the last background does with the depths.
enum class LastDepths {
    Left, ///< leaves them as they are, where no pass reads them afterwards
    /// Writes them where it shows, as DrawTiles does, and draws nothing where the sub screen has a
    /// layer in front of it: the main screen's background, where the final pixel is the sub
    /// screen's wherever the sub screen's depth is the greater, and the sub screen is drawn
    /// already.
    KeptBehindSubScreen,
};

/// The drawer for the strips of the screen's last background, one screen pixel for each tile
/// pixel, as DrawTiles draws them but for the depths, which `depths` says. Every other layer of
/// the screen must be drawn already, and every depth in the buffers tested must lie below
/// `untouched`, until the background is drawn.
TileDrawer last_layer_drawer(uint8_t untouched, LastDepths depths);

} // namespace snes
