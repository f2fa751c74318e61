// The sprites, which the console calls objects. It shows at most 32 of them on a line and fetches
// at most 34 of their tiles; what exceeds that is dropped and reported in $213E.
#pragma once

#include "cores/snes/ppu/colour_math.h"

namespace snes {

enum ObjOverflow : uint8_t {
    OBJ_RANGE_OVER = 0x40, ///< too many objects
    OBJ_TIME_OVER = 0x80,  ///< too many tiles
};

/// Lists the objects of each line anew and clears `IPPU.ObjChanged`.
void MvxSetupOBJ();

/// The overflows of a line and of all lines above it, by the latest lists.
uint8_t obj_overflow_down_to(int line);

/// The sprites whose pixels are marked for colour math.
enum class ObjMath {
    None,
    UpperPalettes, ///< palettes 4 to 7
    AllPalettes,
};

/// Draws the batch's sprites, which must be the first layer of the screen being drawn.
void DrawOBJS(ObjMath math);

} // namespace snes
