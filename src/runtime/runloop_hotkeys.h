// The hotkeys that act only while a game runs, and pausing. These are the CHECK and SHADER_DIR
// requests of runloop_ctl(), and answer as runloop.h says.
#pragma once

#include "runtime/runloop.h"

bool hotkeys_check_state(const event_cmd_state_t &binds);
bool hotkeys_check_idle_state(const event_cmd_state_t &binds);
bool hotkeys_check_pause_state(const event_cmd_state_t &binds);
bool hotkeys_check_slowmotion(bool pressed);

bool hotkeys_check_movie();
bool hotkeys_close_finished_playback();
bool hotkeys_start_recording();
bool hotkeys_stop_recording();

// The list through which the shader hotkeys step.
bool hotkeys_list_shaders();
void hotkeys_forget_shaders();
