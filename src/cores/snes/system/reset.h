// Resetting the whole machine. Battery RAM, the cheat list and the settings stay as they are.
#pragma once

namespace snes {

// Power-on.
void MvxReset();

// The reset button: work RAM and the controllers' state survive.
void MvxSoftReset();

} // namespace snes
