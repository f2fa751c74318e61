// The video front's state, and what its files offer one another. Not for use outside src/gfx.
#pragma once

#include "gfx/video_driver.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct video_front_t {
    const video_driver_t *current_video = nullptr; // the wrapper, under threaded video
    void *data = nullptr;
    const video_poke_interface_t *poke = nullptr;
    bool threaded = false;

    uint64_t frame_count = 0; // frames handed to the driver, redraws included
    zelto_pixel_format pix_fmt = ZELTO_PIXEL_FORMAT_0RGB1555;
    zelto_system_av_info av_info{};
    zelto_hw_render_callback hw_render{};
    std::vector<uint8_t> record_gpu_buffer;

    // Shared with the video thread.
    std::atomic<unsigned> video_width = 0;
    std::atomic<unsigned> video_height = 0;
    std::atomic<float> aspect_ratio = 1;
    std::atomic<bool> use_rgba = false;

    bool active = false;            // frames are drawn
    bool stub_frame = false;        // frames are swallowed
    bool data_own = false;          // somebody else frees the driver's data
    bool cache_context = false;     // the core wants its GL context kept across a restart
    bool cache_context_ack = false; // and the driver has kept it

    kesta_display_type display_type = KESTA_DISPLAY_NONE;
    uintptr_t display = 0;
    uintptr_t window = 0;

    bool has_hw_context() const { return hw_render.context_type != ZELTO_HW_CONTEXT_NONE; }
};

extern video_front_t video_front;

// ---- video_lifecycle.cpp

void video_find_driver();
bool init_video();
void uninit_video_input();

// ---- video_frame.cpp

// Loads the configured software filter, if any, for the core's format and largest frame.
void init_video_filter();

// Prepares the conversion of 0RGB1555 frames when the core sends them. False without memory.
bool init_video_pixel_converter(unsigned input_scale);

// Drops the filter and the converter, and makes a small black picture the cached frame.
void deinit_video_frame_path();
void video_frame_cache_reset();

// What the driver will be given: the size in units of KESTA_SCALE_BASE, and the pixel format.
unsigned video_frame_input_scale();
bool video_frame_is_rgb32();

void video_frame_cache_set_pixels(const void *pixels);
bool video_driver_cached_frame();
