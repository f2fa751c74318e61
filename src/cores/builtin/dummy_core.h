// The core that runs behind the menu while there is no content. It shows a flat dark picture,
// makes no sound and refuses all content.
#pragma once

#include "runtime/core.h"

extern const zelto_core_t ruzidaze_dummy_core;
