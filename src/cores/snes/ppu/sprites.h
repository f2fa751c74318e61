// The sprites, which the console calls objects. It shows at most 32 of them on a line and fetches
// at most 34 of their tiles; what exceeds that is dropped and reported in $213E.
#pragma once

#include "cores/snes/ppu/colour_math.h"
#include "cores/snes/system/ppu_state.h"

namespace snes {

enum ObjOverflow : uint8_t {
    OBJ_RANGE_OVER = 0x40, ///< too many objects
    OBJ_TIME_OVER = 0x80,  ///< too many tiles
};

/// Brings the lists of the lines up to date, and clears `IPPU.ObjChanged` and
/// `IPPU.ObjListsStale`: after the first, every object is placed anew; after the second, only the
/// objects that moved are counted again.
void MvxSetupOBJ();

/// Whether the lists must be brought up to date before they are used.
inline bool obj_lists_stale()
{
    return IPPU.ObjChanged || IPPU.ObjListsStale;
}

/// Takes a new decoding of an object, which with `new_tiles` differs in its tiles or their
/// attributes. The pending lines are drawn first where it changes what one of them shows. An
/// object that no line meets, before or after, changes nothing else; one whose look changes has
/// its tiles read again; one that moves is counted again on its lines.
void MvxChangeObject(uint8_t number, const PpuObject &object, bool new_tiles);

/// Makes `first` the object that the lines list first, and with `by_line` each line one object
/// later than the line above. Like the priority rotation that it follows, it takes effect on the
/// pending lines too, but for those before a change of their looks.
void MvxReorderOBJ(uint8_t first, bool by_line);

/// The pending lines have been drawn, or given up.
void MvxObjLinesDrawn();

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
