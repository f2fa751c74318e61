// A screen for the real drivers where there is none. The linker sends the framebuffer context's
// window surface to an off-screen one, and SDL uses its own off-screen driver.
#pragma once

#include "gfx/video_fixture.h"

#include <atomic>

namespace fake {

struct display_t {
    bool has_framebuffer = true;
    bool plain_gles2 = false; // the GL denies having any extension
    int width = 0;
    int height = 0;

    // Calls that the drivers have made.
    std::atomic<unsigned> swaps, draws, texture_allocations, vertex_uploads;
};

extern display_t display;

} // namespace fake

class Display : public Video {
protected:
    Display();

    // As Video::start, on a framebuffer of the window's size unless one has been given.
    bool start(unsigned width, unsigned height,
               zelto_pixel_format format = ZELTO_PIXEL_FORMAT_XRGB8888);

    fake::display_t &display = fake::display;
};
