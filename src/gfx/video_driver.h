// The video front: the one way to the screen for the rest of the frontend. It chooses and starts a
// driver, carries each core frame to it (conversion, cache, recorder, software filter) and forwards
// every other request. Aspect ratios are in video_viewport.h, frame timing in video_monitor.h.
//
// Call it from the main thread. Under threaded video the drivers, on the video thread, use only
// the window size, the aspect ratio, the RGBA flag and video_driver_get_ptr().
#pragma once

#include "api/ruzidaze.h"
#include "gfx/video_driver_interface.h"
#include "gfx/video_monitor.h"
#include "gfx/video_viewport.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct kesta_softfilter_t;

// Beside each request: its argument, where it has one. A missing argument gives false.
enum kesta_display_ctl_state {
    KESTA_DISPLAY_CTL_NONE,
    KESTA_DISPLAY_CTL_INIT,   // starts video and, with it, input; a failure goes to zelto_fail()
    KESTA_DISPLAY_CTL_DEINIT, // stops both
    KESTA_DISPLAY_CTL_DESTROY,
    KESTA_DISPLAY_CTL_DESTROY_DATA,
    KESTA_DISPLAY_CTL_SUPPORTS_RGBA, // textures take red in the low byte
    KESTA_DISPLAY_CTL_SET_RGBA,
    KESTA_DISPLAY_CTL_UNSET_RGBA,
    KESTA_DISPLAY_CTL_DEFAULT_SETTINGS, // the console screen settings of the global record
    KESTA_DISPLAY_CTL_LOAD_SETTINGS,    // config_file_t *
    KESTA_DISPLAY_CTL_SAVE_SETTINGS,    // config_file_t *
    KESTA_DISPLAY_CTL_MONITOR_RESET,
    KESTA_DISPLAY_CTL_MONITOR_ADJUST_SYSTEM_RATES,
    KESTA_DISPLAY_CTL_APPLY_STATE_CHANGES,
    KESTA_DISPLAY_CTL_FIND_DRIVER,
    KESTA_DISPLAY_CTL_FRAME_FILTER_ALIVE,
    KESTA_DISPLAY_CTL_FRAME_FILTER_IS_32BIT,
    KESTA_DISPLAY_CTL_GET_PREV_VIDEO_OUT,
    KESTA_DISPLAY_CTL_GET_NEXT_VIDEO_OUT,
    KESTA_DISPLAY_CTL_HAS_WINDOWED,
    KESTA_DISPLAY_CTL_SUPPORTS_RECORDING,
    KESTA_DISPLAY_CTL_SUPPORTS_VIEWPORT_READ,
    KESTA_DISPLAY_CTL_SUPPORTS_READ_FRAME_RAW,
    KESTA_DISPLAY_CTL_IS_FOCUSED,
    KESTA_DISPLAY_CTL_IS_ALIVE,
    KESTA_DISPLAY_CTL_SET_ASPECT_RATIO, // applies the configured preset
    KESTA_DISPLAY_CTL_SET_VIEWPORT_CORE,
    KESTA_DISPLAY_CTL_SET_VIEWPORT_CONFIG,
    KESTA_DISPLAY_CTL_SET_VIEWPORT_SQUARE_PIXEL,
    KESTA_DISPLAY_CTL_RESET_CUSTOM_VIEWPORT,
    KESTA_DISPLAY_CTL_READ_VIEWPORT,      // uint8_t *: see video_driver_t::read_viewport
    KESTA_DISPLAY_CTL_SET_NONBLOCK_STATE, // bool *
    KESTA_DISPLAY_CTL_SET_STUB_FRAME,     // frames are swallowed until the request below
    KESTA_DISPLAY_CTL_UNSET_STUB_FRAME,
    KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER,
    KESTA_DISPLAY_CTL_CACHED_FRAME_HAS_VALID_FB, // the last frame exists only on the GPU
    KESTA_DISPLAY_CTL_CACHED_FRAME_SET_PTR,      // the pixels
    KESTA_DISPLAY_CTL_SHOW_MOUSE,
    KESTA_DISPLAY_CTL_HIDE_MOUSE,
    KESTA_DISPLAY_CTL_GET_FRAME_COUNT, // uint64_t **, out
    KESTA_DISPLAY_CTL_SET_OWN_DRIVER,
    KESTA_DISPLAY_CTL_UNSET_OWN_DRIVER,
    KESTA_DISPLAY_CTL_OWNS_DRIVER,
    KESTA_DISPLAY_CTL_DEINIT_HW_CONTEXT,
    KESTA_DISPLAY_CTL_IS_HW_CONTEXT,
    KESTA_DISPLAY_CTL_HW_CONTEXT_GET, // zelto_hw_render_callback **, out
    KESTA_DISPLAY_CTL_SET_VIDEO_CACHE_CONTEXT,
    KESTA_DISPLAY_CTL_UNSET_VIDEO_CACHE_CONTEXT,
    KESTA_DISPLAY_CTL_IS_VIDEO_CACHE_CONTEXT,
    KESTA_DISPLAY_CTL_SET_VIDEO_CACHE_CONTEXT_ACK,
    KESTA_DISPLAY_CTL_UNSET_VIDEO_CACHE_CONTEXT_ACK,
    KESTA_DISPLAY_CTL_IS_VIDEO_CACHE_CONTEXT_ACK,
    KESTA_DISPLAY_CTL_SET_ACTIVE,
    KESTA_DISPLAY_CTL_UNSET_ACTIVE,
    KESTA_DISPLAY_CTL_IS_ACTIVE,
    KESTA_DISPLAY_CTL_HAS_GPU_RECORD,
    KESTA_DISPLAY_CTL_GPU_RECORD_GET,  // uint8_t **, out
    KESTA_DISPLAY_CTL_GPU_RECORD_INIT, // unsigned *: the size in bytes
    KESTA_DISPLAY_CTL_GPU_RECORD_DEINIT,
    KESTA_DISPLAY_CTL_GET_CURRENT_SOFTWARE_FRAMEBUFFER, // zelto_framebuffer *
    KESTA_DISPLAY_CTL_GET_HW_RENDER_INTERFACE,          // const zelto_hw_render_interface **, out
    KESTA_DISPLAY_CTL_VIEWPORT_INFO,                    // video_viewport_t *, out
    KESTA_DISPLAY_CTL_SET_TITLE_BUF, // builds the window title from the core's name and version
};

bool video_driver_ctl(kesta_display_ctl_state request, void *data = nullptr);

// The registry

// The entry at `index` ("gl", "sdl2", "null") or its identifier; null past the end.
const video_driver_t *video_driver_find_handle(int index);
const char *video_driver_find_ident(int index);

// All identifiers, joined by "|".
std::string config_get_video_driver_options();

// The running driver

// The driver's data. Under threaded video that is the wrapped driver's, unless
// `force_nonthreaded_data` asks for the wrapper's own, which its poke and overlay tables take.
void *video_driver_get_ptr(bool force_nonthreaded_data);

// Null without a driver; "Thread wrapper" under threaded video.
const char *video_driver_get_ident();

// Whether the running driver was started on a thread of its own. The setting may have changed
// since.
bool video_driver_is_threaded();

const video_poke_interface_t *video_driver_get_poke();

// The frame path

// The core's video refresh callback. `data` is null to repeat the last frame, or the core API's
// marker for a frame drawn on the GPU. The pixels must stay valid until the next call.
void video_driver_frame(const void *data, unsigned width, unsigned height, size_t pitch);

// The last frame, before filtering and with 0RGB1555 converted to RGB565: null and 0 x 0 until the
// core has sent one. Setting a null frame changes nothing; any out-pointer may be null.
void video_driver_cached_frame_set(const void *data, unsigned width, unsigned height, size_t pitch);
void video_driver_cached_frame_get(const void **data, unsigned *width, unsigned *height,
                                   size_t *pitch);

kesta_softfilter_t *video_driver_frame_filter_get_ptr();

zelto_pixel_format video_driver_get_pixel_format();
void video_driver_set_pixel_format(zelto_pixel_format format);

// The core's geometry and timing, filled when content is loaded.
zelto_system_av_info *video_viewport_get_system_av_info();

// The bytes of a pixel in the two kinds of frames and textures.
constexpr size_t video_pixel_size(bool rgb32)
{
    return rgb32 ? sizeof(uint32_t) : sizeof(uint16_t);
}

// The largest power of two, up to 8, that divides a row's size.
unsigned video_pixel_get_alignment(size_t pitch);

// Copies `height` rows that lie `pitch` bytes apart to `packed`, with nothing between them.
void video_copy_rows(uint8_t *packed, const void *rows, size_t row_size, unsigned height,
                     size_t pitch);

// The window

// Its size as the driver last reported it; either pointer may be null.
void video_driver_get_size(unsigned *width, unsigned *height);
void video_driver_set_size(const unsigned *width, const unsigned *height);

// The display aspect ratio in use. A value that is not positive and finite stands for the core's.
float video_driver_get_aspect_ratio();
void video_driver_set_aspect_ratio_value(float value);

// Native handles, reset at each start. Only the "sdl2" driver sets one: the window, an SDL_Window.
enum kesta_display_type {
    KESTA_DISPLAY_NONE,
    KESTA_DISPLAY_X11,
};
kesta_display_type video_driver_display_type_get();
void video_driver_display_type_set(kesta_display_type type);
uintptr_t video_driver_display_get();
void video_driver_display_set(uintptr_t display);
uintptr_t video_driver_window_get();
void video_driver_window_set(uintptr_t window);

// Forwarded to the driver (see video_driver_interface.h); each does nothing, and gives false, 0 or
// null, when the driver lacks the operation.

bool video_driver_set_shader(kesta_shader_type type, const char *path);
bool video_driver_set_viewport(unsigned width, unsigned height, bool force_full, bool allow_rotate);
bool video_driver_set_rotation(unsigned rotation);
bool video_driver_set_video_mode(unsigned width, unsigned height, bool fullscreen);
bool video_driver_get_video_output_size(unsigned *width, unsigned *height);
void video_driver_set_filtering(unsigned index, bool smooth);
void video_driver_set_osd_msg(const char *msg, const font_params *params, void *font);
void video_driver_set_texture_enable(bool enable, bool full_screen);
void video_driver_set_texture_frame(const void *frame, bool rgb32, unsigned width, unsigned height,
                                    float alpha);
bool video_driver_texture_load(const texture_image *image, texture_filter_type filter,
                               uintptr_t *id);
bool video_driver_texture_unload(uintptr_t *id); // and sets it to 0
uintptr_t video_driver_get_current_framebuffer();
zelto_proc_address_t video_driver_get_proc_address(const char *symbol);
std::vector<uint8_t> video_driver_read_frame_raw(unsigned *width, unsigned *height, size_t *pitch);

// The operations of this table take video_driver_get_ptr(true) as their data.
bool video_driver_overlay_interface(const video_overlay_interface_t **iface);
