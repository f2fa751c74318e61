// The SuperFX's drawing: a screen of the console's planar tiles in the chip's RAM.
#pragma once

#include "cores/snes/chips/superfx_state.h"

namespace snes {

// Takes the screen's place, height and depth from SCBR and SCMR, and puts that depth's PLOT and
// RPIX into the opcode table.
void fx_set_up_screen(GsuState &gsu);

void fx_color(GsuState &gsu);
void fx_getc(GsuState &gsu);
void fx_cmode(GsuState &gsu);

} // namespace snes
