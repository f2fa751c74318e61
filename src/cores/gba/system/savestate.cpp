#include "cores/gba/system/savestate.h"

namespace gba {

uint8_t *g_state_buffer_ptr;

} // namespace gba
