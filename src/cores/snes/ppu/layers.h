// The layers that each mode has, and how they stack.
#pragma once

#include "cores/snes/ppu/clip_windows.h"

#include <cstdint>

namespace snes {

enum class ScreenPass {
    Sub,
    SubFillingHoles, ///< its one background puts the fixed colour where it is transparent
    Main,
    MainWithColourMath ///< its pixels carry the mark of their colour math in their depths
};

/// Draws the batch's lines of all layers that are enabled on a screen, but for those of
/// `left_out`. With colour math, both screens mark their pixels for the main screen, and the
/// depths of every layer are kept.
void RenderScreen(ScreenPass pass, uint8_t left_out = 0);

/// Whether the last background that the main screen draws, but for those of `left_out`, covers
/// the backdrop wherever the backdrop would show, so that it need not be filled first.
bool MainScreenHidesBackdrop(uint8_t left_out = 0);

/// Whether the sub screen's only layer is one background that covers exactly `bands`, drawn a tile
/// pixel to a screen pixel over nothing but the fills, so that it can put the fixed colour where it
/// is transparent in place of a fill of the fixed colour first (ScreenPass::SubFillingHoles).
bool SubScreenFillsHoles(const BandList &bands);

} // namespace snes
