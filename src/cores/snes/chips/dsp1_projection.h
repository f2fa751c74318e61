// The DSP-1 commands that look at a ground plane through a camera.
#pragma once

#include "cores/snes/chips/dsp1_commands.h"

namespace snes {

// Places the camera: (focus x, y, z, distance from focus to eye, from eye to screen, azimuth,
// zenith) gives the horizon's offset, the vanishing line, and the ground x, y at the screen centre.
Dsp1Results DSP1_Parameter(const Dsp1Parameters &parameters);

// A screen line gives its Mode 7 matrix A, B, C, D.
Dsp1Results DSP1_Raster(const Dsp1Parameters &parameters);

// A screen point gives the ground point under it.
Dsp1Results DSP1_Target(const Dsp1Parameters &parameters);

// A point in the world gives its screen position and its scale.
Dsp1Results DSP1_Project(const Dsp1Parameters &parameters);

} // namespace snes
