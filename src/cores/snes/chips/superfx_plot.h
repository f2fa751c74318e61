// The SuperFX's drawing: a screen of the console's planar tiles in the chip's RAM.
#pragma once

#include "cores/snes/chips/superfx_state.h"

namespace snes {

// Takes the screen's place, height and depth from SCBR and SCMR, and puts that depth's PLOT and
// RPIX, PLOT's for the options too, into the opcode tables.
void fx_set_up_screen(GsuState &gsu);

// Sets the options, and so PLOT's handler.
void fx_cmode(GsuState &gsu);

// The options that CMODE sets.
enum PlotOption : uint8_t {
    POR_OPAQUE = 1 << 0,      // colour 0 is drawn too
    POR_DITHER = 1 << 1,      // every other pixel takes the colour's high nibble
    POR_HIGH_NIBBLE = 1 << 2, // a new colour is its source's high nibble
    POR_FREEZE_HIGH = 1 << 3, // a new colour replaces only the low nibble
    POR_SPRITES = 1 << 4,     // the screen is laid out as sprite tiles
};

// COLOR and GETC: a new colour, under the options.
inline void fx_take_colour(GsuState &gsu, uint8_t colour)
{
    const uint8_t options = gsu.plotOptionReg;
    if (options & (POR_HIGH_NIBBLE | POR_FREEZE_HIGH)) [[unlikely]] {
        if (options & POR_HIGH_NIBBLE)
            colour = (colour >> 4) * 0x11;
        if (options & POR_FREEZE_HIGH)
            colour = (gsu.colorReg & 0xF0) | (colour & 0x0F);
    }
    gsu.colorReg = colour;
}

inline void fx_set_colour(GsuState &gsu, uint8_t colour)
{
    fx_take_colour(gsu, colour);
    fx_next(gsu);
}

inline void fx_color(GsuState &gsu)
{
    fx_set_colour(gsu, *gsu.sourceReg & 0xFF);
}

inline void fx_getc(GsuState &gsu)
{
    fx_set_colour(gsu, gsu.romBuffer);
}

} // namespace snes
