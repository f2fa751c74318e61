// The picture, drawn a whole line at a time from the registers and memories as they stand when
// the line's drawing period ends, but for the objects, which are those of the line before, and a
// background just switched on, which waits two lines. A background switched on or off while its
// line is drawn changes from the pixel that the write reached. There is no mosaic and no limit to
// the sprites on a line, and the bitmap modes have no colour effects.
#pragma once

#include "cores/gba/video/display_registers.h"

#include <cstdint>

namespace gba {

// Where in their textures BG2 (index 0) and BG3 start the current line, with 8 fractional bits.
// The system loads them from BGnX and BGnY; every line drawn moves them on.
extern int32_t affine_reference_x[2];
extern int32_t affine_reference_y[2];

// Draws line VCOUNT of GBAScreen; nothing when that is not a visible line.
void update_scanline();

// Takes the objects of the next line from OAM if it changed, as the picture does after each line it
// draws and before the first.
void read_oam_for_next_line();

// A byte each, the layers that DISPCNT enabled early in each of the last three lines, the latest
// lowest, and more above them (video.cpp).
constexpr uint32_t LINE_BITS = 8;
constexpr uint32_t LAST_LINES_MASK = 0xFFFFFF;
extern uint32_t line_layers;

// Notes the layers that DISPCNT enables as a line begins, visible or not, and again after a write
// of DISPCNT early in the line. A background switched on appears on the second line after the one
// that began with it off. The first runs at every line, in line.
inline void note_line_start()
{
    line_layers =
        (line_layers << LINE_BITS | io16(REG_DISPCNT) >> DISPCNT_LAYERS_SHIFT) & LAST_LINES_MASK;
}
void note_display_control_write(uint16_t before);

// The reference points as a 16-byte section of the save state.
void video_read_mem_savestate();
void video_write_mem_savestate();

} // namespace gba
