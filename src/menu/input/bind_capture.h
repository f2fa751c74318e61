// Capturing binds: waits for a key, or for a button, an axis or a hat of the user's pad, and stores
// it, for one bind or for a whole pad in turn. A bind that gets nothing in time stays as it is.
#pragma once

#include <string>

struct kesta_setting_t;

// Both push the screen that shows the prompt. False without a menu, or without a bind to capture.
bool menu_bind_capture_single(const kesta_setting_t &setting);
bool menu_bind_capture_all(const kesta_setting_t &setting);

// One frame of the capture. True when it is over; until then it writes the prompt.
bool menu_input_key_bind_iterate(std::string &prompt);

// Sets the row types of the bind being captured and of the last one.
void menu_bind_capture_set_range(unsigned begin, unsigned last);

// Drops a capture that is under way.
void menu_bind_capture_deinit();
