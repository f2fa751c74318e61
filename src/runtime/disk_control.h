// The virtual disk tray of a core that has one: the EVENT_CMD_DISK_ commands.
#pragma once

#include <string>

void event_disk_control_toggle_eject();

// Puts the next or the previous image in the tray; false while the tray is closed.
bool event_disk_control_next();
bool event_disk_control_prev();

// Adds an image and inserts it; the save files follow it. False when the core cannot do that.
bool event_disk_control_append_image(const std::string &path);
