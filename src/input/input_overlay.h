// On-screen controls. Shows the active overlay of the loaded set through the video driver and turns
// touches into buttons, sticks and keys of the first user. The on-screen keyboard is such a set
// too. Without a set every function but input_overlay_init does nothing.
#pragma once

#include <cstdint>

// Removes the set shown and, when overlays are enabled, starts loading the configured one in the
// background.
void input_overlay_init();
void input_overlay_free();
bool input_overlay_is_alive();

// Shows the overlay that the last touched "next" button named, or else the following one.
void input_overlay_next(float opacity);
// Scales every overlay about its centre.
void input_overlay_set_scale_factor(float scale);
void input_overlay_set_alpha_mod(float opacity);

// For the input front: reads the touches, then merges their outcome into its answers.
void input_poll_overlay(float opacity);
void input_state_overlay(int16_t &result, unsigned port, unsigned device, unsigned index,
                         unsigned id);
bool input_overlay_key_pressed(unsigned id);
