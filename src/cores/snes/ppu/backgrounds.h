// The tile-map backgrounds of modes 0 to 6: plain, with an offset for each column (modes 2 and 4;
// mode 6 goes without), at 512 pixels a line (modes 5 and 6), and as a mosaic.
#pragma once

#include "cores/snes/ppu/tile_drawers.h"

namespace snes {

/// What the mode makes of a background.
struct BackgroundFormat {
    TileDepth tiles;
    TileStyles styles;
};

/// Whether the background is drawn in blocks of several pixels.
inline bool has_mosaic(int layer)
{
    return PPU.BgMosaic[layer] && PPU.MosaicSize > 1;
}

/// Whether the background is drawn by the drawer of its plain strips, a tile pixel to a screen
/// pixel on lines of SCREEN_WIDTH, without mosaic or column offsets.
bool DrawnPlain(int layer);

/// Whether the background, drawn on the main screen, covers all of `bands` on the batch's lines
/// with opaque pixels, so that nothing below it can show there. It answers only for backgrounds
/// `DrawnPlain`, and false for others.
bool BackgroundHides(int layer, const BackgroundFormat &format, const BandList &bands);

/// Draws the batch's lines of one background into the screen being drawn. Where it is drawn a tile
/// pixel to a screen pixel, without mosaic or column offsets, `plain` draws its strips.
void DrawBackground(int layer, const BackgroundFormat &format, TileDrawer plain);

} // namespace snes
