// What the two users of an SDL window, the "sdl2" driver and the "sdl_gl" context, have in common.
#pragma once

#include "gfx/video_context_driver.h"

#include <SDL.h>

// The window flag for the kind of fullscreen that the settings ask for.
Uint32 sdl_fullscreen_flag();

// Takes the quit and window events from SDL's queue, which keeps the others for the input driver.
// The size changes only along with `resize`.
void sdl_check_window(gfx_ctx_size_t &window);

// Whether the window has both the keyboard and the pointer.
bool sdl_window_has_focus(SDL_Window *window);

// Starts SDL's video. Without a runtime folder no Wayland display can be reached, and SDL's attempt
// would only print the client library's complaint, so Wayland is left out then, unless the user
// chose SDL's drivers himself.
bool sdl_start_video();
