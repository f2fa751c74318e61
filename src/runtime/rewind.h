// Playing the game backwards: keeps a state of the core for every few frames, and loads them back
// one by one while the hotkey is held. Main thread only.
#pragma once

// Starts keeping states, when rewind is enabled and not yet running.
void init_rewind();
void state_manager_event_deinit();

// Once before each frame, with the state of the hotkey.
void state_manager_check_rewind(bool pressed);

// True during a frame that is played backwards. The video thread may ask too.
bool state_manager_frame_is_reversed();
