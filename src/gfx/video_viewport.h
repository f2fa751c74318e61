// Where the picture goes inside the window: the aspect-ratio presets, the user's custom viewport
// and the rules that fit a picture into a window.
#pragma once

#include <array>
#include <string>

// The numbers are stored in configuration files ("aspect_ratio_index").
enum aspect_ratio : unsigned {
    ASPECT_RATIO_4_3,
    ASPECT_RATIO_16_9,
    ASPECT_RATIO_16_10,
    ASPECT_RATIO_16_15,
    ASPECT_RATIO_1_1,
    ASPECT_RATIO_2_1,
    ASPECT_RATIO_3_2,
    ASPECT_RATIO_3_4,
    ASPECT_RATIO_4_1,
    ASPECT_RATIO_4_4,
    ASPECT_RATIO_5_4,
    ASPECT_RATIO_6_5,
    ASPECT_RATIO_7_9,
    ASPECT_RATIO_8_3,
    ASPECT_RATIO_8_7,
    ASPECT_RATIO_19_12,
    ASPECT_RATIO_19_14,
    ASPECT_RATIO_30_17,
    ASPECT_RATIO_32_9,
    ASPECT_RATIO_CONFIG,
    ASPECT_RATIO_SQUARE,
    ASPECT_RATIO_CORE,
    ASPECT_RATIO_CUSTOM,
    ASPECT_RATIO_END,
};

struct aspect_ratio_elem {
    std::string name;
    float value; // width divided by height
};

// The rows from ASPECT_RATIO_CONFIG on are computed while the program runs; the menu keeps the
// custom row in step with the custom viewport.
extern std::array<aspect_ratio_elem, ASPECT_RATIO_END> aspectratio_lut;

// Names of the rotation setting, by quarter turns.
inline constexpr std::array<const char *, 4> rotation_lut = {"Normal", "90 deg", "180 deg",
                                                             "270 deg"};

struct video_viewport_t {
    int x = 0; // of the picture inside the window
    int y = 0;
    unsigned width = 0; // of the picture
    unsigned height = 0;
    unsigned full_width = 0; // of the window
    unsigned full_height = 0;

    bool operator==(const video_viewport_t &) const = default;
};

// A computed size as whole pixels, cut down. Settings and presets may hold any number, so what is
// negative or no number gives 0, and what is absurdly large is limited.
constexpr unsigned video_pixels(float size)
{
    constexpr unsigned limit = 1 << 24;
    return size >= limit ? limit : size > 0 ? static_cast<unsigned>(size) : 0;
}

// The custom viewport in the settings record. A width or height of 0 means "not set up".
video_viewport_t *video_viewport_get_custom();

// The same while the custom preset is selected and the viewport is set up; null otherwise.
const video_viewport_t *video_viewport_custom_in_use();

// Places the largest whole multiple of the core's picture in the middle of a window. The full
// sizes of `vp` are left alone.
void video_viewport_get_scaled_integer(video_viewport_t *vp, unsigned width, unsigned height,
                                       float aspect_ratio, bool keep_aspect);

// The largest rectangle of the given ratio in the middle of a window.
video_viewport_t video_viewport_letterbox(unsigned width, unsigned height, float aspect_ratio);

// The ratio that the core asks for, or else that of its picture; 1 when it reports neither.
float video_viewport_core_ratio();

// Each recomputes its row of `aspectratio_lut`; false when the core reports no picture size.
bool video_viewport_set_core();
bool video_viewport_set_config();
bool video_viewport_set_square_pixel();

// Recomputes every computed row for a new core geometry and puts the configured preset to use.
void video_viewport_init_presets();

// Puts a preset to use as the display aspect ratio, refreshing it first when it depends on the
// core or the configuration. An unknown index stands for the core's ratio.
void video_viewport_select_preset(unsigned index);
