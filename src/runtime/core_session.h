// Starting a core with its content, and stopping it: the sequences behind EVENT_CMD_CORE_INIT,
// EVENT_CMD_CORE_DEINIT, EVENT_CMD_CONTROLLERS_INIT and the commands that restart the drivers.
#pragma once

#include "runtime/kesta.h"

// After a failure the core is still bound, and has to be stopped.
bool event_init_core(kesta_core_type type);

// Also stops the drivers.
void event_deinit_core();

// Tells the core which device each user has, where that is not the plain joypad.
void event_init_controllers();

// Stops and starts all drivers under the running core.
void event_reset_context();

// The same, keeping the core's GPU context if it asks for that, and putting the menu right.
void event_reinit_drivers();

void event_reinit_audio();
