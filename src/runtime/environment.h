// The environment callback: how a core asks the frontend for directories, interfaces and options,
// and tells it about itself. The commands and their records are in api/ruzidaze.h.
#pragma once

#include "api/ruzidaze.h"

// False for a command that is unknown or refused; the core then keeps its defaults.
bool kesta_environment_cb(unsigned cmd, void *data);

// The log function that a core is given.
[[gnu::format(printf, 2, 3)]] void kesta_log_ruzidaze(zelto_log_level level, const char *format,
                                                      ...);
