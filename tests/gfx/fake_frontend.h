// The rest of the frontend as the video output sees it. The video tests link no other area, so that
// they can play the run loop, the input front, the recorder and the menu as they please.
#pragma once

#include "gfx/video_driver.h"
#include "runtime/config/settings.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace fake {

struct frontend_t {
    settings_t settings;
    const video_driver_t *platform_driver = nullptr; // takes the place of the configured one
    std::string message;                             // shown with every frame
    std::vector<std::string> pushed_messages;
    std::string failed_step;
    bool idle = false;
    bool paused = false;
    bool nonblock_forced = false;
    bool rewinding = false;
    bool input_blocked = false;
    std::array<unsigned, 2> buttons{}; // bit n is joypad id n
    std::vector<uint8_t> core_memory;
    std::function<void()> menu_frame;
    void *recorder = nullptr;
    std::vector<unsigned> recorded_widths;
};

extern frontend_t frontend;

// Puts the frontend, its system information and its global record back as they start.
void frontend_reset();

} // namespace fake
