// The renderer as the rest of the console sees it. The main loop reports each frame and line; the
// lines are drawn later, in batches, when a register write is about to change their look and at
// the end of the frame. The registers themselves are the system's `PPU` and `IPPU` records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace snes {

/// The RGB565 picture, `IPPU.RenderedWidth` by `IPPU.RenderedHeight` pixels.
struct ScreenBuffer {
    const uint16_t *pixels;
    size_t pitch; ///< bytes from one line to the next
};

/// Clears the screen buffers, lays them out for `Settings.HiResOutput` and builds the colour
/// tables. Nothing is allocated, so there is nothing to release.
void MvxInitGFX();

ScreenBuffer MvxScreenBuffer();

/// Begins a frame (line 1) and chooses its size.
void MvxStartScreenRefresh();

/// Records the scroll values and the Mode 7 matrix of a visible line, which is then pending.
void RenderLine(uint8_t line);

/// Draws the pending lines, `IPPU.PreviousLine` up to `IPPU.CurrentLine`.
void MvxUpdateScreen();

/// Draws the pending lines before `IPPU.LookChangeLine`; see MvxDrawBeforeLookChanges().
void MvxDrawLinesBeforeLookChange();

/// Writes down the forced blanking of the lines recorded since it last changed, before it changes.
void MvxNoteBlankingChange();

/// Notes that the screen was off at some moment while the picture unit fetched the sprites of
/// `line`, in the H-blank before it, which leaves the line without them. The line is yet to be
/// recorded; marks of lines that the picture does not have are dropped.
void MvxNoteSpriteFetchBlanked(int line);

/// Gives the pending lines copies of the palettes that they were recorded with, so that a colour
/// can change without drawing them first. False where there is no room, which a frame's lines
/// never fill.
bool MvxKeepPalettesOfPendingLines();

/// Ends a frame at the start of V-blank: draws what is pending, applies the cheats and writes
/// changed battery RAM to its file.
void MvxEndScreenRefresh();

/// Keeps `text`, which is not copied, as the info text of the next 120 frames.
void MvxSetInfoString(const char *text);

} // namespace snes
