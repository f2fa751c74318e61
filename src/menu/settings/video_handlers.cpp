// The handlers of the custom viewport's size and of the measured refresh rate.
#include "menu/settings/handlers.h"

#include "gfx/video_driver.h"
#include "runtime/config/settings.h"
#include "runtime/driver.h"

#include <algorithm>

namespace {

// One direction of the custom viewport.
struct viewport_side {
    // A reference into the live viewport: writing through it changes the viewport even when the
    // side itself is const.
    unsigned &size;
    int position;
    unsigned unit; // the size is a multiple of this: the core's picture with integer scale, else 1
};

// Never returns 0, because round_up divides by the unit; a core that reports a base size of 0 gets
// 1.
unsigned scale_unit(unsigned base_size)
{
    return config_get_ptr()->video.scale_integer ? std::max(base_size, 1u) : 1;
}

viewport_side horizontal()
{
    video_viewport_t &custom = *video_viewport_get_custom();
    const unsigned base = video_viewport_get_system_av_info()->geometry.base_width;
    return {custom.width, custom.x, scale_unit(base)};
}

viewport_side vertical()
{
    video_viewport_t &custom = *video_viewport_get_custom();
    const unsigned base = video_viewport_get_system_av_info()->geometry.base_height;
    return {custom.height, custom.y, scale_unit(base)};
}

// Recognises the setting by the address of its field. Any other field is taken for the height, so
// these handlers suit only the two size settings of the custom viewport.
bool is_width(const kesta_setting_t &setting)
{
    return setting_get_ptr<unsigned>(setting) == &video_viewport_get_custom()->width;
}

viewport_side side_of(const kesta_setting_t &setting)
{
    return is_width(setting) ? horizontal() : vertical();
}

// Sizes come in as int64_t so that a step below 0 stays negative and is raised to one unit instead
// of wrapping to a huge number.
void resize(const viewport_side &side, int64_t size)
{
    side.size = static_cast<unsigned>(std::clamp<int64_t>(size, side.unit, UINT32_MAX));

    const video_viewport_t &custom = *video_viewport_get_custom();
    // Keeps the custom aspect ratio in step with the size, so sizes should be changed through
    // here. A side that is still 0 would spoil the division, so the old ratio stays until both are
    // set.
    if (custom.width != 0 && custom.height != 0)
        aspectratio_lut[ASPECT_RATIO_CUSTOM].value = float(custom.width) / float(custom.height);
}

// Goes to the next multiple of the unit: with a unit of 240, 700 becomes 939 / 240 = 3 units, or
// 720, and 720 stays as it is.
void round_up(const viewport_side &side)
{
    resize(side, (int64_t{side.size} + side.unit - 1) / side.unit * side.unit);
}

} // namespace

int setting_uint_action_left_custom_viewport(kesta_setting_t &setting)
{
    const viewport_side side = side_of(setting);
    resize(side, int64_t{side.size} - side.unit);
    return 0;
}

int setting_uint_action_right_custom_viewport(kesta_setting_t &setting)
{
    const viewport_side side = side_of(setting);
    resize(side, int64_t{side.size} + side.unit);
    return 0;
}

// With integer scale it only rounds the present size up to a whole multiple; otherwise it
// stretches the side to the far edge of the window.
int setting_action_start_custom_viewport(kesta_setting_t &setting)
{
    const viewport_side side = side_of(setting);
    if (config_get_ptr()->video.scale_integer) {
        round_up(side);
        return 0;
    }
    video_viewport_t window;
    video_driver_ctl(KESTA_DISPLAY_CTL_VIEWPORT_INFO, &window);
    const int64_t full_size = is_width(setting) ? window.full_width : window.full_height;
    // In a window 1920 wide, a viewport at 100 becomes 1820 wide and one at -100 becomes 2020.
    resize(side, full_size - side.position);
    return 0;
}

void custom_viewport_snap_to_integer_scale()
{
    video_viewport_t &custom = *video_viewport_get_custom();
    custom.x = custom.y = 0;
    // A size of 0 means that the viewport is not set up yet.
    for (const viewport_side &side : {horizontal(), vertical()}) {
        // round_up would turn a 0 into one whole unit and so make the viewport look set up.
        if (side.size != 0)
            round_up(side);
    }
}

int setting_action_start_video_refresh_rate_auto(kesta_setting_t &)
{
    video_driver_ctl(KESTA_DISPLAY_CTL_MONITOR_RESET);
    return 0;
}

int setting_action_ok_video_refresh_rate_auto(kesta_setting_t &setting)
{
    double measured = 0;
    double deviation = 0;
    unsigned samples = 0;
    if (video_monitor_fps_statistics(&measured, &deviation, &samples)) {
        // Held in a variable of its own because driver_ctl is given its address, and the
        // measurement is a double.
        auto hz = static_cast<float>(measured);
        // The rate is set before the blocking state is refreshed, so the command runs with the new
        // rate in place.
        driver_ctl(KESTA_DRIVER_CTL_SET_REFRESH_RATE, &hz);
        event_cmd_ctl(EVENT_CMD_VIDEO_SET_BLOCKING_STATE);
    }
    // Reached without a measurement too, so the setting's own command is triggered either way.
    return setting_generic_action_ok_default(setting);
}
