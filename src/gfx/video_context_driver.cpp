#include "gfx/video_context_driver.h"

#include "gfx/common/optional_call.h"
#include "runtime/config/settings.h"
#include "runtime/dispatch.h"
#include "runtime/driver_table.h"
#include "runtime/log.h"

#include <algorithm>

namespace {

using ctx_t = gfx_ctx_driver_t;

const ctx_t *const gfx_ctx_drivers[] = {&gfx_ctx_fbdev, &gfx_ctx_sdl_gl, &gfx_ctx_null};

const ctx_t *current_video_context = nullptr;
void *video_context_data = nullptr;

template <typename Operation, typename... Arguments>
auto call(Operation ctx_t::*operation, Arguments... arguments)
{
    return optional_call(current_video_context, operation, video_context_data, arguments...);
}

// Calls an operation with the value that `data` points at.
template <typename Result, typename Value>
bool call_with_value(Result (*ctx_t::*operation)(void *, Value), const void *data)
{
    return data && call(operation, *static_cast<const Value *>(data));
}

// Calls an operation with `data` as its record.
template <typename Result, typename Record>
bool call_with_record(Result (*ctx_t::*operation)(void *, Record *), void *data)
{
    return data && call(operation, static_cast<Record *>(data));
}

bool free_context()
{
    call(&ctx_t::destroy);
    current_video_context = nullptr;
    video_context_data = nullptr;
    return true;
}

bool set_video_mode(const gfx_ctx_mode_t &mode)
{
    return call(&ctx_t::set_video_mode, mode.width, mode.height, mode.fullscreen);
}

bool set_resize(const gfx_ctx_mode_t &mode)
{
    return call(&ctx_t::set_resize, mode.width, mode.height);
}

bool get_video_size(gfx_ctx_mode_t &mode)
{
    return call(&ctx_t::get_video_size, &mode.width, &mode.height);
}

bool get_video_output_size(gfx_ctx_size_t &size)
{
    return call(&ctx_t::get_video_output_size, &size.width, &size.height);
}

bool get_metrics(const gfx_ctx_metrics_t &metrics)
{
    return call(&ctx_t::get_metrics, metrics.type, metrics.value);
}

bool get_input_driver(const gfx_ctx_input_t &slots)
{
    return call(&ctx_t::input_driver, slots.input, slots.input_data);
}

bool get_proc_address(gfx_ctx_proc_address_t &lookup)
{
    if (!current_video_context || !current_video_context->get_proc_address)
        return false;
    lookup.addr = current_video_context->get_proc_address(lookup.sym);
    return true;
}

bool get_ident(gfx_ctx_ident_t &answer)
{
    answer.ident = current_video_context ? current_video_context->ident : nullptr;
    return true;
}

bool get_context_data(void *&native)
{
    if (!current_video_context || !current_video_context->get_context_data)
        return false;
    native = call(&ctx_t::get_context_data);
    return true;
}

bool step_setting(int step, const char *direction)
{
    std::string &setting = config_get_ptr()->video.context_driver;
    if (const ctx_t *named = driver_table_find(gfx_ctx_drivers, setting)) {
        const auto index = std::ranges::find(gfx_ctx_drivers, named) - gfx_ctx_drivers;
        if (const char *neighbour = driver_table_ident(gfx_ctx_drivers, index + step)) {
            setting = neighbour;
            return true;
        }
    }
    KESTA_WARN("Couldn't find any %s video context driver.\n", direction);
    return false;
}

// Leaves the context current on success, and nothing of it on failure.
bool try_context(const ctx_t &context, const gfx_ctx_request_t &request)
{
    if (!context.bind_api(request.api, request.major, request.minor)) {
        KESTA_WARN("Failed to bind API (#%u, version %u.%u) on context driver \"%s\".\n",
                   request.api, request.major, request.minor, context.ident);
        return false;
    }
    video_context_data = context.init();
    if (!video_context_data)
        return false;
    current_video_context = &context;
    call(&ctx_t::bind_hw_render, request.hw_render_ctx && config_get_ptr()->video.shared_context);

    gfx_ctx_mode_t screen = {.fullscreen = true};
    get_video_size(screen);
    const gfx_ctx_mode_t &mode = request.mode;
    if (!set_video_mode(mode.fullscreen && !mode.width && !mode.height ? screen : mode)) {
        free_context();
        return false;
    }
    KESTA_LOG("Found GL context: %s\n", context.ident);
    KESTA_LOG("Detecting screen resolution %ux%u.\n", screen.width, screen.height);
    return true;
}

} // namespace

const gfx_ctx_driver_t *gfx_ctx_init_first(std::string_view ident, const gfx_ctx_request_t &request)
{
    if (const ctx_t *named = driver_table_find(gfx_ctx_drivers, std::string(ident)))
        return try_context(*named, request) ? named : nullptr;
    for (const ctx_t *context : gfx_ctx_drivers) {
        if (try_context(*context, request))
            return context;
    }
    return nullptr;
}

bool gfx_ctx_ctl(gfx_ctx_ctl_state request, void *data)
{
    switch (request) {
    case GFX_CTL_NONE:
    case GFX_CTL_TRANSLATE_ASPECT:
        break;
    case GFX_CTL_CHECK_WINDOW:
        return call_with_record(&ctx_t::check_window, data);
    case GFX_CTL_FOCUS:
        return call(&ctx_t::has_focus);
    case GFX_CTL_DESTROY:
        current_video_context = nullptr;
        break;
    case GFX_CTL_FREE:
        return free_context();
    case GFX_CTL_SWAP_BUFFERS:
        return call(&ctx_t::swap_buffers);
    case GFX_CTL_HAS_WINDOWED:
        return call(&ctx_t::has_windowed);
    case GFX_CTL_UPDATE_WINDOW_TITLE:
        return call_with_value(&ctx_t::update_window_title, data);
    case GFX_CTL_SHOW_MOUSE:
        return call_with_value(&ctx_t::show_mouse, data);
    case GFX_CTL_SET:
        return data && (current_video_context = static_cast<const ctx_t *>(data));
    case GFX_CTL_BIND_HW_RENDER:
        return call_with_value(&ctx_t::bind_hw_render, data);
    case GFX_CTL_GET_VIDEO_OUTPUT_PREV:
        return call(&ctx_t::get_video_output_prev);
    case GFX_CTL_GET_VIDEO_OUTPUT_NEXT:
        return call(&ctx_t::get_video_output_next);
    case GFX_CTL_IMAGE_BUFFER_INIT:
        return call_with_record(&ctx_t::image_buffer_init, data);
    case GFX_CTL_IMAGE_BUFFER_WRITE:
        return call_with_record(&ctx_t::image_buffer_write, data);
    case GFX_CTL_FIND_NEXT_DRIVER:
        return step_setting(1, "next");
    case GFX_CTL_FIND_PREV_DRIVER:
        return step_setting(-1, "previous");
    case GFX_CTL_GET_VIDEO_OUTPUT_SIZE:
        return ctl_with<gfx_ctx_size_t>(data, get_video_output_size);
    case GFX_CTL_SWAP_INTERVAL:
        return call_with_value(&ctx_t::swap_interval, data);
    case GFX_CTL_PROC_ADDRESS_GET:
        return ctl_with<gfx_ctx_proc_address_t>(data, get_proc_address);
    case GFX_CTL_GET_METRICS:
        return ctl_with<const gfx_ctx_metrics_t>(data, get_metrics);
    case GFX_CTL_INPUT_DRIVER:
        return ctl_with<const gfx_ctx_input_t>(data, get_input_driver);
    case GFX_CTL_SUPPRESS_SCREENSAVER:
        return call_with_value(&ctx_t::suppress_screensaver, data);
    case GFX_CTL_IDENT_GET:
        return ctl_with<gfx_ctx_ident_t>(data, get_ident);
    case GFX_CTL_SET_VIDEO_MODE:
        return ctl_with<const gfx_ctx_mode_t>(data, set_video_mode);
    case GFX_CTL_SET_RESIZE:
        return ctl_with<const gfx_ctx_mode_t>(data, set_resize);
    case GFX_CTL_GET_VIDEO_SIZE:
        return ctl_with<gfx_ctx_mode_t>(data, get_video_size);
    case GFX_CTL_SET_VIDEO_CONTEXT_DATA:
        video_context_data = data;
        break;
    case GFX_CTL_GET_CONTEXT_DATA:
        return ctl_with<void *>(data, get_context_data);
    }
    return true;
}
