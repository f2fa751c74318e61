// Shader presets: the record of a chain of passes with its lookup textures, parameters and imports,
// and its form as a configuration file. Nothing here touches the GPU.
#pragma once

#include "gfx/video_state_tracker.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

struct config_file_t;

inline constexpr unsigned GFX_MAX_SHADERS = 24;
inline constexpr unsigned GFX_MAX_TEXTURES = 8;
inline constexpr unsigned GFX_MAX_VARIABLES = 64;
inline constexpr unsigned GFX_MAX_PARAMETERS = 128;

enum kesta_shader_type {
    KESTA_SHADER_NONE,
    KESTA_SHADER_CG,
    KESTA_SHADER_HLSL,
    KESTA_SHADER_GLSL,
    KESTA_SHADER_SLANG,
};

enum gfx_scale_type {
    KESTA_SCALE_INPUT,    // a factor of the pass's input
    KESTA_SCALE_ABSOLUTE, // pixels
    KESTA_SCALE_VIEWPORT, // a factor of the viewport
};

enum gfx_wrap_type {
    KESTA_WRAP_BORDER,
    KESTA_WRAP_DEFAULT = KESTA_WRAP_BORDER,
    KESTA_WRAP_EDGE,
    KESTA_WRAP_REPEAT,
    KESTA_WRAP_MIRRORED_REPEAT,
};

enum gfx_filter_type : unsigned {
    KESTA_FILTER_UNSPEC, // the smoothing setting decides
    KESTA_FILTER_LINEAR,
    KESTA_FILTER_NEAREST,
};

// The size of the framebuffer that a pass draws into.
struct gfx_fbo_scale {
    gfx_scale_type type_x = KESTA_SCALE_INPUT;
    gfx_scale_type type_y = KESTA_SCALE_INPUT;
    float scale_x = 0;
    float scale_y = 0;
    unsigned abs_x = 0;
    unsigned abs_y = 0;
    bool fp_fbo = false;
    bool srgb_fbo = false;
    bool valid = false; // false: the preset gives the pass no scale

    bool operator==(const gfx_fbo_scale &) const = default;
};

struct video_shader_source {
    std::string path;

    bool operator==(const video_shader_source &) const = default;
};

struct video_shader_pass {
    video_shader_source source;
    std::string alias; // what later passes call this one's output
    gfx_fbo_scale fbo;
    gfx_filter_type filter = KESTA_FILTER_UNSPEC; // of the pass's input, as are wrap and mipmap
    gfx_wrap_type wrap = KESTA_WRAP_DEFAULT;
    unsigned frame_count_mod = 0;
    bool mipmap = false;

    bool operator==(const video_shader_pass &) const = default;
};

struct video_shader_lut {
    std::string id; // also the sampler's name
    std::string path;
    gfx_filter_type filter = KESTA_FILTER_UNSPEC;
    gfx_wrap_type wrap = KESTA_WRAP_DEFAULT;
    bool mipmap = false;

    bool operator==(const video_shader_lut &) const = default;
};

struct video_shader_parameter {
    std::string id; // also the uniform's name
    std::string desc;
    float current = 0;
    float minimum = 0;
    float initial = 0;
    float maximum = 0;
    float step = 0;

    bool operator==(const video_shader_parameter &) const = default;
};

struct video_shader {
    kesta_shader_type type = KESTA_SHADER_NONE;
    unsigned passes = 0; // in use; the menu keeps the others while the user changes the count
    std::array<video_shader_pass, GFX_MAX_SHADERS> pass;
    std::vector<video_shader_lut> lut;
    std::vector<video_shader_parameter> parameters;
    std::vector<state_tracker_uniform_info> variable;
    std::string script_path; // kept for the file's sake: no script is ever run
    std::string script_class;
    int feedback_pass = -1; // whose output of the last frame the passes may sample; -1: none

    bool operator==(const video_shader &) const = default;
};

// Reads a preset; false, with the reason logged, when it is malformed. Follow it with
// video_shader_resolve_relative() and video_shader_resolve_parameters().
bool video_shader_read_conf_cgp(const config_file_t &conf, video_shader &shader);

// Places the preset's relative paths in the directory of the preset file `ref_path`.
void video_shader_resolve_relative(video_shader &shader, std::string_view ref_path);

// Collects the "#pragma parameter" declarations of the passes, one entry for each id, then applies
// the values that `conf` (which may be null) gives them.
void video_shader_resolve_parameters(const config_file_t *conf, video_shader &shader);

// Sets every key of the preset in `conf`; the caller saves the file.
void video_shader_write_conf_cgp(config_file_t &conf, const video_shader &shader);

// The language that a path's extension stands for; `fallback` for another extension or a null path.
kesta_shader_type video_shader_parse_type(const char *path, kesta_shader_type fallback);
