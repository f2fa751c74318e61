// The picture, drawn a whole line at a time from the registers and memories as they stand when
// the line's drawing period ends, but for the objects, which are those of the line before, and a
// background or the objects just switched on, or the picture after forced blank, which wait two
// lines. A background switched on or off while its line is drawn changes from the pixel that the
// write reached, and so does the green swap; the reference points of BG2 and BG3 are those that
// the line began with (line_writes.h). Of the mosaic there is only the horizontal one of regular
// sprites; there is no limit to the sprites on a line, and the bitmap modes have no colour effects.
#pragma once

#include "cores/gba/video/display_registers.h"

#include <cstdint>

namespace gba {

// Where in their textures BG2 (index 0) and BG3 start the current line, with 8 fractional bits.
// The system loads them from BGnX and BGnY; every line drawn moves them on.
extern int32_t affine_reference_x[2];
extern int32_t affine_reference_y[2];

// The reference point that BG2X, BG2Y, BG3X or BG3Y sets, `word` its offset.
inline int32_t &reference_point_at(uint32_t word)
{
    const uint32_t background = (word - REG_BG2X) / BG_AFFINE_STRIDE;
    return (word == REG_BG2X || word == REG_BG3X ? affine_reference_x
                                                 : affine_reference_y)[background];
}

// Draws line VCOUNT of GBAScreen; nothing when that is not a visible line.
void update_scanline();

// A line's pixels are drawn one after another from FIRST_PIXEL_CYCLE into it, CYCLES_A_PIXEL
// apart. What changes at `cycle` shows from the first pixel drawn then or later (SCREEN_WIDTH or
// more where none is left); the figures give the console's pictures of such changes.
constexpr uint32_t FIRST_PIXEL_CYCLE = 55;
constexpr uint32_t CYCLES_A_PIXEL = 4;

constexpr uint32_t pixel_reached(uint32_t cycle)
{
    return cycle <= FIRST_PIXEL_CYCLE
               ? 0
               : (cycle - FIRST_PIXEL_CYCLE + CYCLES_A_PIXEL - 1) / CYCLES_A_PIXEL;
}

// Takes the objects of the next line from OAM if it changed, as the picture does after each line it
// draws and before the first.
void read_oam_for_next_line();

// A byte each, DISPCNT's forced blank and, above it, the backgrounds and objects that it enabled,
// early in each of the last three lines, the latest line lowest, and more above them (video.cpp).
constexpr uint32_t LINE_BITS = 8;
constexpr uint32_t LAST_LINES_MASK = 0xFFFFFF;
constexpr uint32_t SETTLING_LAYERS = 0x1F;
constexpr uint32_t LINE_FORCED_BLANK = 0x01;
extern uint32_t line_layers;

inline uint32_t line_record(uint16_t dispcnt)
{
    static_assert(DISPCNT_FORCED_BLANK << 1 == 1u << DISPCNT_LAYERS_SHIFT);
    return dispcnt >> (DISPCNT_LAYERS_SHIFT - 1) & (SETTLING_LAYERS << 1 | LINE_FORCED_BLANK);
}

// Begins the record of a line that starts with DISPCNT at `dispcnt`.
inline void record_line_start(uint16_t dispcnt)
{
    line_layers = (line_layers << LINE_BITS | line_record(dispcnt)) & LAST_LINES_MASK;
}

// Notes the layers that DISPCNT enables as a line begins, visible or not, and again after a write
// of DISPCNT early in the line. A background or the objects switched on, or forced blank switched
// off, show on the second line after the one that began without them. The first runs at every
// line, in line; a write made past the line's start before its event ran has noted the start
// already.
extern bool line_start_noted;
inline void note_line_start()
{
    if (line_start_noted) [[unlikely]] {
        line_start_noted = false;
        return;
    }
    record_line_start(io16(REG_DISPCNT));
}
void note_display_control_write(uint16_t before);

// The reference points as a 16-byte section of the save state.
void video_read_mem_savestate();
void video_write_mem_savestate();

} // namespace gba
