// The video driver that accepts everything and shows nothing.
#include "gfx/video_driver_interface.h"

#include "runtime/log.h"

namespace {

void *null_gfx_init(const video_info_t *, const input_driver_t **, void **)
{
    KESTA_ERR("Using the null video driver. Kestavane will not be visible.");
    return reinterpret_cast<void *>(UINTPTR_MAX); // it has no state, but null means failure
}

} // namespace

const video_driver_t video_null = {
    .init = null_gfx_init,
    .frame = [](void *, const void *, unsigned, unsigned, uint64_t, size_t,
                const char *) { return true; },
    .alive = [](void *) { return true; },
    .focus = [](void *) { return true; },
    .suppress_screensaver = [](void *, bool) { return false; },
    .has_windowed = [](void *) { return true; },
    .ident = "null",
    .set_rotation = [](void *, unsigned) {},
    .viewport_info = [](void *, video_viewport_t *) {},
    .read_viewport = [](void *, uint8_t *) { return true; },
};
