// Turns SIGINT and SIGTERM into a request to end in good order, which the program polls.
#pragma once

// From now on a first signal makes quit_signal_received() true, and a second ends the process at
// once with status 1. Calling it again changes nothing.
void quit_signal_install();

// What to do before a second signal ends the process. It runs inside the signal's handler.
void quit_signal_set_abrupt_exit_hook(void (*hook)());

bool quit_signal_received();
