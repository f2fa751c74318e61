// The two commands that write the configuration. Both report their outcome on screen.
#pragma once

// Writes the file in use, or the per-core file, when the configuration is to be saved on exit.
void event_save_current_config();

// Writes a new file named after the core, which becomes the file in use.
bool event_save_core_config();
