/*
 * Works out what shape the picture should have and which part of the window it fills. The ratios
 * are in one shared table, whose last four entries depend on the game or the settings and are
 * filled in at run time. Selecting a preset refreshes its entry where needed and hands the ratio
 * to the video driver. The two functions that compute a viewport do not read the table; they get
 * the ratio as an argument.
 */
#include "gfx/video_viewport.h"

#include "gfx/video_driver.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// The decimals are cut off rather than exact; stored window and viewport sizes follow from them.
std::array<aspect_ratio_elem, ASPECT_RATIO_END> aspectratio_lut = {{
    {"4:3", 1.3333f},       {"16:9", 1.7778f},       {"16:10", 1.6f},   {"16:15", 16.0f / 15.0f},
    {"1:1", 1.0f},          {"2:1", 2.0f},           {"3:2", 1.5f},     {"3:4", 0.75f},
    {"4:1", 4.0f},          {"4:4", 1.0f},           {"5:4", 1.25f},    {"6:5", 1.2f},
    {"7:9", 0.7777f},       {"8:3", 2.6666f},        {"8:7", 1.1428f},  {"19:12", 1.5833f},
    {"19:14", 1.3571f},     {"30:17", 1.7647f},      {"32:9", 3.5555f}, {"Config", 0.0f},
    {"Square pixel", 1.0f}, {"Core provided", 1.0f}, {"Custom", 0.0f},
}};

namespace {

// A window this close to the wanted ratio gets no bars.
constexpr float RATIO_TOLERANCE = 0.0001f;

const zelto_game_geometry &core_geometry()
{
    return video_viewport_get_system_av_info()->geometry;
}

bool core_has_size()
{
    return core_geometry().base_width && core_geometry().base_height;
}

// Each side counts as at least 1, so a core without a size gives 1.0 instead of a division by
// zero. 320 by 240 gives 1.3333.
float core_pixel_ratio()
{
    return static_cast<float>(std::max(core_geometry().base_width, 1u)) /
           static_cast<float>(std::max(core_geometry().base_height, 1u));
}

// Shrinks one side of the window to `share` of its length, around its middle.
void shrink_centred(int &start, unsigned &length, float share)
{
    const float half = share / 2;
    // Has to come before the next line, which overwrites the length it reads. A length of 1920
    // with a share of 0.75 starts at 240 and becomes 1440, leaving 240 on the other side.
    start = video_pixels(std::round(length * (0.5f - half)));
    length = video_pixels(std::round(2.0f * length * half));
}

} // namespace

video_viewport_t *video_viewport_get_custom()
{
    return &config_get_ptr()->video_viewport_custom;
}

const video_viewport_t *video_viewport_custom_in_use()
{
    if (config_get_ptr()->video.aspect_ratio_idx != ASPECT_RATIO_CUSTOM)
        return nullptr;
    const video_viewport_t *custom = video_viewport_get_custom();
    // A custom viewport with an empty side counts as not set, so callers may divide by its height.
    return custom->width && custom->height ? custom : nullptr;
}

void video_viewport_get_scaled_integer(video_viewport_t *vp, unsigned width, unsigned height,
                                       float aspect_ratio, bool keep_aspect)
{
    const unsigned base_height = std::max(core_geometry().base_height, 1u);
    // The width follows from the wanted ratio, not from the core's own width: a height of 224 at
    // 1.3333 gives 299. At least 1, as it is divided by below.
    const unsigned base_width = std::max(video_pixels(std::round(base_height * aspect_ratio)), 1u);

    if (const video_viewport_t *custom = video_viewport_custom_in_use()) {
        vp->width = custom->width;
        vp->height = custom->height;
    } else if (width < base_width || height < base_height) {
        // Not even one whole step fits, so the picture fills the window and the ratio is not kept.
        vp->width = width;
        vp->height = height;
    } else {
        // For a base of 299 by 224 in a 1920 by 1080 window the scales are 6 and 4. Keeping the
        // aspect takes 4 for both, which gives 1196 by 896 at 362, 92.
        unsigned scale_x = width / base_width;
        unsigned scale_y = height / base_height;
        if (keep_aspect)
            scale_x = scale_y = std::min(scale_x, scale_y);
        vp->width = base_width * scale_x;
        vp->height = base_height * scale_y;
    }
    // The cast to int comes before the halving because a custom viewport may be larger than the
    // window: 800 in a window of 640 gives -80.
    vp->x = static_cast<int>(width - vp->width) / 2;
    vp->y = static_cast<int>(height - vp->height) / 2;
}

video_viewport_t video_viewport_letterbox(unsigned width, unsigned height, float aspect_ratio)
{
    video_viewport_t vp = {0, 0, width, height, width, height};
    // An empty window is returned as it is, before its height is used as a divisor.
    if (!width || !height)
        return vp;
    const float window_ratio = static_cast<float>(width) / static_cast<float>(height);
    if (std::fabs(window_ratio - aspect_ratio) < RATIO_TOLERANCE)
        return vp;
    // A window that is too wide gets bars at the sides, otherwise above and below. At 1.3333, 1920
    // by 1080 becomes 1440 wide at x 240, and 1080 by 1920 becomes 810 high at y 555.
    if (window_ratio > aspect_ratio)
        shrink_centred(vp.x, vp.width, aspect_ratio / window_ratio);
    else
        shrink_centred(vp.y, vp.height, window_ratio / aspect_ratio);
    return vp;
}

float video_viewport_core_ratio()
{
    const float wanted = core_geometry().aspect_ratio;
    // Zero, negative, infinite and NaN ratios from the core all fall back to the shape of its base
    // size.
    return wanted > 0 && std::isfinite(wanted) ? wanted : core_pixel_ratio();
}

bool video_viewport_set_core()
{
    // Without a size the table keeps its earlier value, and the caller is told.
    if (!core_has_size())
        return false;
    aspectratio_lut[ASPECT_RATIO_CORE].value = video_viewport_core_ratio();
    return true;
}

bool video_viewport_set_config()
{
    const video_settings &video = config_get_ptr()->video;
    float &value = aspectratio_lut[ASPECT_RATIO_CONFIG].value;
    // A negative setting means that no ratio is given; then the core's ratio or the plain pixel
    // ratio is used, depending on `aspect_ratio_auto`.
    if (video.aspect_ratio >= 0)
        value = video.aspect_ratio;
    else
        value = video.aspect_ratio_auto ? video_viewport_core_ratio() : core_pixel_ratio();
    return true;
}

bool video_viewport_set_square_pixel()
{
    if (!core_has_size())
        return false;
    const zelto_game_geometry &geometry = core_geometry();
    // Not zero, because the size was checked above. For 256 by 224 it is 32, and the name becomes
    // "8:7 (1:1 PAR)".
    const unsigned divisor = std::gcd(geometry.base_width, geometry.base_height);
    aspectratio_lut[ASPECT_RATIO_SQUARE] = {
        string_format("%u:%u (1:1 PAR)", geometry.base_width / divisor,
                      geometry.base_height / divisor),
        core_pixel_ratio(),
    };
    return true;
}

void video_viewport_init_presets()
{
    // Runs before the custom case below, which falls back on the core's entry.
    video_viewport_set_square_pixel();
    video_viewport_set_core();
    video_viewport_set_config();

    const unsigned index = config_get_ptr()->video.aspect_ratio_idx;
    if (index == ASPECT_RATIO_CUSTOM) {
        const video_viewport_t *custom = video_viewport_custom_in_use();
        aspectratio_lut[index].value =
            custom ? static_cast<float>(custom->width) / static_cast<float>(custom->height)
                   : aspectratio_lut[ASPECT_RATIO_CORE].value;
    }
    video_viewport_select_preset(index);
}

void video_viewport_select_preset(unsigned index)
{
    // An index out of range becomes the core's preset, so the table is never read past its end.
    if (index >= ASPECT_RATIO_END)
        index = ASPECT_RATIO_CORE;
    // These three are computed again because the game's geometry or the settings may have changed
    // since. The custom entry is passed on as it stands; video_viewport_init_presets fills it.
    if (index == ASPECT_RATIO_CONFIG)
        video_viewport_set_config();
    else if (index == ASPECT_RATIO_SQUARE)
        video_viewport_set_square_pixel();
    else if (index == ASPECT_RATIO_CORE)
        video_viewport_set_core();
    video_driver_set_aspect_ratio_value(aspectratio_lut[index].value);
}
