// The front's dispatcher and the requests that it passes on to the driver.
#include "gfx/video_front.h"

#include "gfx/common/optional_call.h"
#include "gfx/video_context_driver.h"
#include "gfx/video_thread_wrapper.h"
#include "intl/msg_hash.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/dispatch.h"
#include "runtime/global.h"
#include "ruzidaze-common/file/config_file.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>
#include <bit>
#include <cmath>

video_front_t video_front;

namespace {

using poke_t = video_poke_interface_t;

template <typename Operation> bool driver_has(Operation video_driver_t::*operation)
{
    return video_front.current_video && video_front.current_video->*operation;
}

template <typename Operation, typename... Arguments>
auto driver_call(Operation video_driver_t::*operation, Arguments... arguments)
{
    return optional_call(video_front.current_video, operation, video_front.data, arguments...);
}

template <typename Operation, typename... Arguments>
auto poke_call(Operation poke_t::*operation, Arguments... arguments)
{
    return optional_call(video_front.poke, operation, video_front.data, arguments...);
}

// For the requests that succeed with any driver that has a poke table.
template <typename Operation, typename... Arguments>
bool poke_request(Operation poke_t::*operation, Arguments... arguments)
{
    poke_call(operation, arguments...);
    return video_front.poke != nullptr;
}

bool step_video_output(void (*poke_t::*operation)(void *), gfx_ctx_ctl_state context_request)
{
    return video_front.poke && (poke_call(operation) || gfx_ctx_ctl(context_request));
}

void destroy()
{
    video_front_t &front = video_front;
    front.use_rgba = false;
    front.data_own = front.active = front.cache_context = front.cache_context_ack = false;
    front.record_gpu_buffer = std::vector<uint8_t>();
    front.current_video = nullptr;
}

void destroy_data()
{
    video_front.data = nullptr;
}

void default_console_settings()
{
    auto &console = global_get_ptr()->console;
    console.screen.gamma_correction = 0;
    console.flickerfilter_enable = false;
    console.softfilter_enable = false;
    console.screen.resolutions.current.id = 0;
}

void load_console_settings(const config_file_t &conf)
{
    auto &console = global_get_ptr()->console;
    if (bool gamma; config_get_bool(conf, "gamma_correction", gamma))
        console.screen.gamma_correction = gamma;
    config_get_bool(conf, "flicker_filter_enable", console.flickerfilter_enable);
    config_get_bool(conf, "soft_filter_enable", console.softfilter_enable);
    if (int index; config_get_int(conf, "soft_filter_index", index))
        console.screen.soft_filter_index = index;
    if (int id; config_get_int(conf, "current_resolution_id", id))
        console.screen.resolutions.current.id = id;
    if (int index; config_get_int(conf, "flicker_filter_index", index))
        console.screen.flicker_filter_index = index;
}

void save_console_settings(config_file_t &conf)
{
    const auto &console = global_get_ptr()->console;
    config_set_bool(conf, "gamma_correction", console.screen.gamma_correction != 0);
    config_set_bool(conf, "flicker_filter_enable", console.flickerfilter_enable);
    config_set_bool(conf, "soft_filter_enable", console.softfilter_enable);
    config_set_int(conf, "soft_filter_index", console.screen.soft_filter_index);
    config_set_int(conf, "current_resolution_id", console.screen.resolutions.current.id);
    config_set_int(conf, "flicker_filter_index", console.screen.flicker_filter_index);
}

bool supports_viewport_read()
{
    const bool only_on_gpu =
        video_front.has_hw_context() && !driver_has(&video_driver_t::read_frame_raw);
    return (config_get_ptr()->video.gpu_screenshot || only_on_gpu) &&
           driver_has(&video_driver_t::read_viewport) && driver_has(&video_driver_t::viewport_info);
}

void reset_custom_viewport()
{
    video_viewport_t &custom = *video_viewport_get_custom();
    custom.x = custom.y = 0;
    custom.width = custom.height = 0;
}

void set_nonblock_state(bool nonblock)
{
    driver_call(&video_driver_t::set_nonblock_state, nonblock);
}

bool cached_frame_is_on_gpu()
{
    const void *pixels = nullptr;
    video_driver_cached_frame_get(&pixels, nullptr, nullptr, nullptr);
    return pixels == ZELTO_HW_FRAME_BUFFER_VALID;
}

void deinit_hw_context()
{
    if (video_front.hw_render.context_destroy)
        video_front.hw_render.context_destroy();
    video_front.hw_render = {};
}

uint8_t *gpu_record_buffer()
{
    return video_front.record_gpu_buffer.empty() ? nullptr : video_front.record_gpu_buffer.data();
}

void free_gpu_record_buffer()
{
    video_front.record_gpu_buffer = std::vector<uint8_t>();
}

void build_title()
{
    zelto_system_info core{};
    core_ctl(CORE_CTL_ZELTO_GET_SYSTEM_INFO, &core);
    std::string title = msg_hash_to_str(MSG_KESTAVANE);
    for (const char *word : {core.library_name, core.library_version})
        title.append(" ").append(string_or_empty(word));
    video_monitor_set_title(title);
}

} // namespace

bool video_driver_ctl(kesta_display_ctl_state request, void *data)
{
    video_front_t &front = video_front;
    switch (request) {
    case KESTA_DISPLAY_CTL_NONE:
        break;
    case KESTA_DISPLAY_CTL_INIT:
        return init_video();
    case KESTA_DISPLAY_CTL_DEINIT:
        return ctl_call(uninit_video_input);
    case KESTA_DISPLAY_CTL_DESTROY:
        return ctl_call(destroy);
    case KESTA_DISPLAY_CTL_DESTROY_DATA:
        return ctl_call(destroy_data);
    case KESTA_DISPLAY_CTL_SUPPORTS_RGBA:
        return front.use_rgba;
    case KESTA_DISPLAY_CTL_SET_RGBA:
    case KESTA_DISPLAY_CTL_UNSET_RGBA:
        return ctl_set(front.use_rgba, request == KESTA_DISPLAY_CTL_SET_RGBA);
    case KESTA_DISPLAY_CTL_DEFAULT_SETTINGS:
        return ctl_call(default_console_settings);
    case KESTA_DISPLAY_CTL_LOAD_SETTINGS:
        return ctl_with<const config_file_t>(data, load_console_settings);
    case KESTA_DISPLAY_CTL_SAVE_SETTINGS:
        return ctl_with<config_file_t>(data, save_console_settings);
    case KESTA_DISPLAY_CTL_MONITOR_RESET:
        return ctl_call(video_monitor_reset);
    case KESTA_DISPLAY_CTL_MONITOR_ADJUST_SYSTEM_RATES:
        return ctl_call(video_monitor_adjust_system_rates);
    case KESTA_DISPLAY_CTL_APPLY_STATE_CHANGES:
        return poke_request(&poke_t::apply_state_changes);
    case KESTA_DISPLAY_CTL_FIND_DRIVER:
        return ctl_call(video_find_driver);
    case KESTA_DISPLAY_CTL_FRAME_FILTER_ALIVE:
        return video_driver_frame_filter_get_ptr();
    case KESTA_DISPLAY_CTL_FRAME_FILTER_IS_32BIT:
        return video_driver_frame_filter_get_ptr() && video_frame_is_rgb32();
    case KESTA_DISPLAY_CTL_GET_PREV_VIDEO_OUT:
        return step_video_output(&poke_t::get_video_output_prev, GFX_CTL_GET_VIDEO_OUTPUT_PREV);
    case KESTA_DISPLAY_CTL_GET_NEXT_VIDEO_OUT:
        return step_video_output(&poke_t::get_video_output_next, GFX_CTL_GET_VIDEO_OUTPUT_NEXT);
    case KESTA_DISPLAY_CTL_HAS_WINDOWED:
        return driver_call(&video_driver_t::has_windowed);
    case KESTA_DISPLAY_CTL_SUPPORTS_RECORDING:
        return config_get_ptr()->video.gpu_record && driver_has(&video_driver_t::read_viewport);
    case KESTA_DISPLAY_CTL_SUPPORTS_VIEWPORT_READ:
        return supports_viewport_read();
    case KESTA_DISPLAY_CTL_SUPPORTS_READ_FRAME_RAW:
        return driver_has(&video_driver_t::read_frame_raw);
    case KESTA_DISPLAY_CTL_IS_FOCUSED:
        return driver_call(&video_driver_t::focus);
    case KESTA_DISPLAY_CTL_IS_ALIVE:
        return !front.current_video || !front.data || driver_call(&video_driver_t::alive);
    case KESTA_DISPLAY_CTL_SET_ASPECT_RATIO:
        return poke_call(&poke_t::set_aspect_ratio, config_get_ptr()->video.aspect_ratio_idx);
    case KESTA_DISPLAY_CTL_SET_VIEWPORT_CORE:
        return video_viewport_set_core();
    case KESTA_DISPLAY_CTL_SET_VIEWPORT_CONFIG:
        return video_viewport_set_config();
    case KESTA_DISPLAY_CTL_SET_VIEWPORT_SQUARE_PIXEL:
        return video_viewport_set_square_pixel();
    case KESTA_DISPLAY_CTL_RESET_CUSTOM_VIEWPORT:
        return ctl_call(reset_custom_viewport);
    case KESTA_DISPLAY_CTL_READ_VIEWPORT:
        return data && driver_call(&video_driver_t::read_viewport, static_cast<uint8_t *>(data));
    case KESTA_DISPLAY_CTL_SET_NONBLOCK_STATE:
        return ctl_with<const bool>(data, set_nonblock_state);
    case KESTA_DISPLAY_CTL_SET_STUB_FRAME:
    case KESTA_DISPLAY_CTL_UNSET_STUB_FRAME:
        return ctl_set(front.stub_frame, request == KESTA_DISPLAY_CTL_SET_STUB_FRAME);
    case KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER:
        return video_driver_cached_frame();
    case KESTA_DISPLAY_CTL_CACHED_FRAME_HAS_VALID_FB:
        return cached_frame_is_on_gpu();
    case KESTA_DISPLAY_CTL_CACHED_FRAME_SET_PTR:
        return data && ctl_call(video_frame_cache_set_pixels, data);
    case KESTA_DISPLAY_CTL_SHOW_MOUSE:
    case KESTA_DISPLAY_CTL_HIDE_MOUSE:
        return poke_request(&poke_t::show_mouse, request == KESTA_DISPLAY_CTL_SHOW_MOUSE);
    case KESTA_DISPLAY_CTL_GET_FRAME_COUNT:
        return ctl_answer(data, &front.frame_count);
    case KESTA_DISPLAY_CTL_SET_OWN_DRIVER:
    case KESTA_DISPLAY_CTL_UNSET_OWN_DRIVER:
        return ctl_set(front.data_own, request == KESTA_DISPLAY_CTL_SET_OWN_DRIVER);
    case KESTA_DISPLAY_CTL_OWNS_DRIVER:
        return front.data_own;
    case KESTA_DISPLAY_CTL_DEINIT_HW_CONTEXT:
        return ctl_call(deinit_hw_context);
    case KESTA_DISPLAY_CTL_IS_HW_CONTEXT:
        return front.has_hw_context();
    case KESTA_DISPLAY_CTL_HW_CONTEXT_GET:
        return ctl_answer(data, &front.hw_render);
    case KESTA_DISPLAY_CTL_SET_VIDEO_CACHE_CONTEXT:
    case KESTA_DISPLAY_CTL_UNSET_VIDEO_CACHE_CONTEXT:
        return ctl_set(front.cache_context, request == KESTA_DISPLAY_CTL_SET_VIDEO_CACHE_CONTEXT);
    case KESTA_DISPLAY_CTL_IS_VIDEO_CACHE_CONTEXT:
        return front.cache_context;
    case KESTA_DISPLAY_CTL_SET_VIDEO_CACHE_CONTEXT_ACK:
    case KESTA_DISPLAY_CTL_UNSET_VIDEO_CACHE_CONTEXT_ACK:
        return ctl_set(front.cache_context_ack,
                       request == KESTA_DISPLAY_CTL_SET_VIDEO_CACHE_CONTEXT_ACK);
    case KESTA_DISPLAY_CTL_IS_VIDEO_CACHE_CONTEXT_ACK:
        return front.cache_context_ack;
    case KESTA_DISPLAY_CTL_SET_ACTIVE:
    case KESTA_DISPLAY_CTL_UNSET_ACTIVE:
        return ctl_set(front.active, request == KESTA_DISPLAY_CTL_SET_ACTIVE);
    case KESTA_DISPLAY_CTL_IS_ACTIVE:
        return front.active;
    case KESTA_DISPLAY_CTL_HAS_GPU_RECORD:
        return gpu_record_buffer();
    case KESTA_DISPLAY_CTL_GPU_RECORD_GET:
        return ctl_answer(data, gpu_record_buffer());
    case KESTA_DISPLAY_CTL_GPU_RECORD_INIT:
        return data && try_resize(front.record_gpu_buffer, *static_cast<const unsigned *>(data));
    case KESTA_DISPLAY_CTL_GPU_RECORD_DEINIT:
        return ctl_call(free_gpu_record_buffer);
    case KESTA_DISPLAY_CTL_GET_CURRENT_SOFTWARE_FRAMEBUFFER:
        return poke_call(&poke_t::get_current_software_framebuffer,
                         static_cast<zelto_framebuffer *>(data));
    case KESTA_DISPLAY_CTL_GET_HW_RENDER_INTERFACE:
        return poke_call(&poke_t::get_hw_render_interface,
                         static_cast<const zelto_hw_render_interface **>(data));
    case KESTA_DISPLAY_CTL_VIEWPORT_INFO:
        return data &&
               driver_call(&video_driver_t::viewport_info, static_cast<video_viewport_t *>(data));
    case KESTA_DISPLAY_CTL_SET_TITLE_BUF:
        return ctl_call(build_title);
    }
    return true;
}

void *video_driver_get_ptr(bool force_nonthreaded_data)
{
    if (video_driver_is_threaded() && !force_nonthreaded_data)
        return kesta_threaded_video_get_ptr(nullptr);
    return video_front.data;
}

const char *video_driver_get_ident()
{
    return video_front.current_video ? video_front.current_video->ident : nullptr;
}

bool video_driver_is_threaded()
{
    return video_front.threaded && video_front.data;
}

const video_poke_interface_t *video_driver_get_poke()
{
    return video_front.poke;
}

zelto_pixel_format video_driver_get_pixel_format()
{
    return video_front.pix_fmt;
}

void video_driver_set_pixel_format(zelto_pixel_format format)
{
    video_front.pix_fmt = format;
}

zelto_system_av_info *video_viewport_get_system_av_info()
{
    return &video_front.av_info;
}

unsigned video_pixel_get_alignment(size_t pitch)
{
    constexpr size_t largest = 8;
    return 1u << std::countr_zero(pitch | largest);
}

void video_copy_rows(uint8_t *packed, const void *rows, size_t row_size, unsigned height,
                     size_t pitch)
{
    const auto *row = static_cast<const uint8_t *>(rows);
    if (pitch == row_size) {
        std::copy_n(row, row_size * height, packed);
        return;
    }
    for (unsigned y = 0; y < height; y++)
        std::copy_n(row + y * pitch, row_size, packed + y * row_size);
}

void video_driver_get_size(unsigned *width, unsigned *height)
{
    if (width)
        *width = video_front.video_width.load(std::memory_order_relaxed);
    if (height)
        *height = video_front.video_height.load(std::memory_order_relaxed);
}

void video_driver_set_size(const unsigned *width, const unsigned *height)
{
    if (width)
        video_front.video_width.store(*width, std::memory_order_relaxed);
    if (height)
        video_front.video_height.store(*height, std::memory_order_relaxed);
}

float video_driver_get_aspect_ratio()
{
    return video_front.aspect_ratio.load(std::memory_order_relaxed);
}

void video_driver_set_aspect_ratio_value(float value)
{
    const bool usable = value > 0 && std::isfinite(value);
    video_front.aspect_ratio = usable ? value : video_viewport_core_ratio();
}

kesta_display_type video_driver_display_type_get()
{
    return video_front.display_type;
}

void video_driver_display_type_set(kesta_display_type type)
{
    video_front.display_type = type;
}

uintptr_t video_driver_display_get()
{
    return video_front.display;
}

void video_driver_display_set(uintptr_t display)
{
    video_front.display = display;
}

uintptr_t video_driver_window_get()
{
    return video_front.window;
}

void video_driver_window_set(uintptr_t window)
{
    video_front.window = window;
}

bool video_driver_set_shader(kesta_shader_type type, const char *path)
{
    return driver_call(&video_driver_t::set_shader, type, path);
}

bool video_driver_set_viewport(unsigned width, unsigned height, bool force_full, bool allow_rotate)
{
    return driver_call(&video_driver_t::set_viewport, width, height, force_full, allow_rotate);
}

bool video_driver_set_rotation(unsigned rotation)
{
    return driver_call(&video_driver_t::set_rotation, rotation);
}

bool video_driver_set_video_mode(unsigned width, unsigned height, bool fullscreen)
{
    gfx_ctx_mode_t mode = {width, height, fullscreen};
    return poke_call(&poke_t::set_video_mode, width, height, fullscreen) ||
           gfx_ctx_ctl(GFX_CTL_SET_VIDEO_MODE, &mode);
}

bool video_driver_get_video_output_size(unsigned *width, unsigned *height)
{
    return poke_call(&poke_t::get_video_output_size, width, height);
}

void video_driver_set_filtering(unsigned index, bool smooth)
{
    poke_call(&poke_t::set_filtering, index, smooth);
}

void video_driver_set_osd_msg(const char *msg, const font_params *params, void *font)
{
    poke_call(&poke_t::set_osd_msg, msg, params, font);
}

void video_driver_set_texture_enable(bool enable, bool full_screen)
{
    poke_call(&poke_t::set_texture_enable, enable, full_screen);
}

void video_driver_set_texture_frame(const void *frame, bool rgb32, unsigned width, unsigned height,
                                    float alpha)
{
    poke_call(&poke_t::set_texture_frame, frame, rgb32, width, height, alpha);
}

bool video_driver_texture_load(const texture_image *image, texture_filter_type filter,
                               uintptr_t *id)
{
    if (!id || !video_front.poke || !video_front.poke->load_texture)
        return false;
    *id = poke_call(&poke_t::load_texture, image, filter);
    return true;
}

bool video_driver_texture_unload(uintptr_t *id)
{
    if (!id || !poke_call(&poke_t::unload_texture, *id))
        return false;
    *id = 0;
    return true;
}

uintptr_t video_driver_get_current_framebuffer()
{
    return poke_call(&poke_t::get_current_framebuffer);
}

zelto_proc_address_t video_driver_get_proc_address(const char *symbol)
{
    return poke_call(&poke_t::get_proc_address, symbol);
}

std::vector<uint8_t> video_driver_read_frame_raw(unsigned *width, unsigned *height, size_t *pitch)
{
    return driver_call(&video_driver_t::read_frame_raw, width, height, pitch);
}

bool video_driver_overlay_interface(const video_overlay_interface_t **iface)
{
    return driver_call(&video_driver_t::overlay_interface, iface);
}
