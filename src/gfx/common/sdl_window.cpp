/*
 * Starts SDL's video and reads a window's state for its users: quit requests, new sizes and focus.
 * sdl_start_video has to run before there is a window to check, and sdl_check_window is meant for
 * repeated polling.
 */
#include "gfx/common/sdl_window.h"

#include "runtime/config/settings.h"

#include <cstdlib>
#include <string>
#include <string_view>

Uint32 sdl_fullscreen_flag()
{
    return config_get_ptr()->video.windowed_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP
                                                       : SDL_WINDOW_FULLSCREEN;
}

void sdl_check_window(gfx_ctx_size_t &window)
{
    SDL_PumpEvents();
    SDL_Event event;
    // The type range runs from SDL_QUIT to SDL_WINDOWEVENT, so keyboard, mouse and controller
    // events, which have higher numbers, stay queued. Of several resizes the last one counts.
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUIT, SDL_WINDOWEVENT) > 0) {
        if (event.type == SDL_QUIT || event.type == SDL_APP_TERMINATING) {
            window.quit = true;
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_RESIZED) {
            window.resize = true;
            window.width = event.window.data1;
            window.height = event.window.data2;
        }
    }
}

bool sdl_window_has_focus(SDL_Window *window)
{
    // Comparing with the whole mask demands both flags; a test for nonzero would accept either
    // one.
    constexpr Uint32 both = SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_MOUSE_FOCUS;
    return (SDL_GetWindowFlags(window) & both) == both;
}

bool sdl_start_video()
{
    const char *runtime_folder = std::getenv("XDG_RUNTIME_DIR");
    const char *display = std::getenv("WAYLAND_DISPLAY");
    // An absolute path in WAYLAND_DISPLAY names the socket by itself and needs no runtime folder.
    const bool wayland_reachable =
        (runtime_folder && *runtime_folder) || (display && *display == '/');
    if (!wayland_reachable && !SDL_GetHint(SDL_HINT_VIDEODRIVER)) {
        std::string others;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); i++)
            if (std::string_view name = SDL_GetVideoDriver(i); name != "wayland")
                others.append(others.empty() ? "" : ",").append(name);
        // SDL reads this hint as it starts video, so it must be set before SDL_InitSubSystem. From
        // x11, wayland and dummy the list becomes "x11,dummy".
        SDL_SetHint(SDL_HINT_VIDEODRIVER, others.c_str());
    }
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}
