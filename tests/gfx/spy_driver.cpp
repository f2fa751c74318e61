/*
 * Supplies a video driver whose callbacks record their arguments in the global `spy` and answer
 * with what a test has set there. The frontend reaches them through the `spy_driver` table, which
 * also hands out the overlay and texture tables. SpiedVideo's constructor clears the record and
 * installs the table, so a test sets its switches after construction and before the call they
 * should affect.
 */
#include "gfx/spy_driver.h"

#include <cstring>

spy_t spy;

namespace {

spy_t &called()
{
    spy.threads.insert(std::this_thread::get_id());
    return spy;
}

void *spy_init(const video_info_t *info, const input_driver_t **, void **)
{
    called().info = *info;
    return spy.starts ? &spy : nullptr;
}

bool spy_frame(void *, const void *pixels, unsigned width, unsigned height, uint64_t, size_t pitch,
               const char *message)
{
    // This runs before the pixels are read, so a test can hold the driver in the middle of a
    // frame.
    if (called().during_frame)
        spy.during_frame();
    const size_t size = video_pixel_size(spy.info.rgb32);
    const auto word_at = [&](unsigned x, unsigned y) {
        uint32_t word = 0;
        // Only `size` bytes are filled, so on a little-endian machine a 16-bit pixel ends up in
        // the low half and the rest stays 0.
        std::memcpy(&word, static_cast<const uint8_t *>(pixels) + y * pitch + x * size, size);
        return word;
    };
    spy.frame = pixels ? paint(width, height, word_at) : picture{};
    spy.message = message ? message : "";
    spy.frames++;
    return spy.draws;
}

bool spy_overlay_load(void *, const texture_image *, unsigned count)
{
    called().alphas.assign(count, 1);
    return true;
}

constexpr video_overlay_interface_t spy_overlay = {
    .load = spy_overlay_load,
    .set_alpha = [](void *, unsigned image, float alpha) { called().alphas.at(image) = alpha; },
};

constexpr video_poke_interface_t spy_poke = {
    .load_texture = [](void *, auto *, texture_filter_type) -> uintptr_t { return called(), 7; },
    .unload_texture = [](void *, uintptr_t) { called(); },
};

// The read_viewport entry leaves the caller's buffer alone: it has the cached frame drawn again
// and returns that result.
constexpr video_driver_t spy_driver = {
    .init = spy_init,
    .frame = spy_frame,
    .alive = [](void *) { return called().alive; },
    .focus = [](void *) { return called().focused; },
    .suppress_screensaver = [](void *, bool) { return false; },
    .has_windowed = [](void *) { return true; },
    .set_shader = [](void *, kesta_shader_type, const char *path) { return called(), !!path; },
    .free = [](void *) { called().frees++; },
    .ident = "spy",
    .set_rotation = [](void *, unsigned turns) { called().rotation = turns; },
    .viewport_info = [](void *, video_viewport_t *vp) { *vp = called().vp; },
    .read_viewport =
        [](void *, uint8_t *) { return video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER); },
    .overlay_interface = [](void *, auto **iface) { *iface = &spy_overlay; },
    .poke_interface = [](void *, auto **iface) { *iface = &spy_poke; },
};

} // namespace

SpiedVideo::SpiedVideo()
{
    spy = {};
    frontend.platform_driver = &spy_driver;
}
