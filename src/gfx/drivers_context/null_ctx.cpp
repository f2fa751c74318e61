// The context without a display.
#include "gfx/video_context_driver.h"

namespace {

constexpr unsigned NOMINAL_WIDTH = 320;
constexpr unsigned NOMINAL_HEIGHT = 240;

void null_ctx_get_video_size(void *, unsigned *width, unsigned *height)
{
    *width = NOMINAL_WIDTH;
    *height = NOMINAL_HEIGHT;
}

} // namespace

const gfx_ctx_driver_t gfx_ctx_null = {
    .init = [] { return reinterpret_cast<void *>(UINTPTR_MAX); }, // null would mean failure
    .bind_api = [](gfx_ctx_api, unsigned, unsigned) { return true; },
    .set_video_mode = [](void *, unsigned, unsigned, bool) { return true; },
    .get_video_size = null_ctx_get_video_size,
    .check_window = [](void *, gfx_ctx_size_t *) {},
    .has_focus = [](void *) { return true; },
    .has_windowed = [](void *) { return true; },
    .ident = "null",
};
