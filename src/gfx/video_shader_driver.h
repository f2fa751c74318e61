// The shader front: how the GL driver, its text and the menu reach the shader backend. Programs are
// addressed by slot: 0 is the stock program, 1 to N are the preset's passes, N + 1 is the stock
// program again, and VIDEO_SHADER_STOCK_BLEND multiplies the texture by the vertex colour.
//
// Every request but SHADER_CTL_GET_CURRENT_SHADER belongs on the thread that owns the GL context.
#pragma once

#include "gfx/video_coord_array.h"
#include "gfx/video_shader_parse.h"

#include <array>
#include <span>

struct math_matrix_4x4;

inline constexpr unsigned VIDEO_SHADER_STOCK = 0;
inline constexpr unsigned VIDEO_SHADER_STOCK_BLEND = GFX_MAX_SHADERS - 1;

// How many earlier frames a shader may sample.
inline constexpr unsigned GFX_MAX_PREV_TEXTURES = 7;

// A texture as the shaders see it.
struct gfx_tex_info {
    unsigned tex = 0;
    std::array<float, 2> input_size{}; // the part in use
    std::array<float, 2> tex_size{};
    std::array<float, 8> coord{}; // of the four corners of that part
};

// What one pass works with.
struct video_shader_ctx_params {
    const gfx_tex_info *input = nullptr; // of this pass
    unsigned out_width = 0;
    unsigned out_height = 0;
    unsigned frame_counter = 0;
    const gfx_tex_info *info = nullptr;      // the frame that entered the first pass
    std::span<const gfx_tex_info> prev_info; // the frames before it, newest first
    const gfx_tex_info *feedback_info = nullptr;
    std::span<const gfx_tex_info> fbo_info; // the outputs of the earlier passes
};

// `data` is what `init` returned.
struct shader_backend_t {
    // Compiles a preset, a single shader or (null) the stock shader. Null on failure.
    void *(*init)(const char *path);
    void (*deinit)(void *data);
    void (*set_params)(void *data, const video_shader_ctx_params *params);
    void (*use)(void *data, unsigned index);
    unsigned (*num_shaders)(void *data);
    // False when the pass leaves filtering to the smoothing setting.
    bool (*filter_type)(void *data, unsigned index, bool *smooth);
    gfx_wrap_type (*wrap_type)(void *data, unsigned index);
    void (*shader_scale)(void *data, unsigned index, gfx_fbo_scale *scale);
    bool (*set_coords)(void *data, const gfx_coords *coords);
    bool (*set_mvp)(void *data, const math_matrix_4x4 *matrix);
    unsigned (*get_prev_textures)(void *data);
    bool (*get_feedback_pass)(void *data, unsigned *pass);
    bool (*mipmap_input)(void *data, unsigned index);
    video_shader *(*get_current_shader)(void *data);
    kesta_shader_type type;
    const char *ident;
};

extern const shader_backend_t gl_glsl_backend;
extern const shader_backend_t shader_null_backend;

struct video_shader_ctx_init {
    const shader_backend_t *shader = nullptr;
    const char *path = nullptr;
};

struct video_shader_ctx_coords {
    const gfx_coords *data = nullptr;
};

struct video_shader_ctx_scale {
    unsigned idx = 0;
    gfx_fbo_scale *scale = nullptr;
};

struct video_shader_ctx_info {
    unsigned num = 0;
    unsigned idx = 0;
};

struct video_shader_ctx_mvp {
    const math_matrix_4x4 *matrix = nullptr;
};

struct video_shader_ctx_filter {
    unsigned index = 0;
    bool *smooth = nullptr;
};

struct video_shader_ctx_wrap {
    unsigned idx = 0;
    gfx_wrap_type type = KESTA_WRAP_DEFAULT;
};

struct video_shader_ctx_texture {
    unsigned id = 0;
};

struct video_shader_ctx_ident {
    const char *ident = nullptr;
};

struct video_shader_ctx {
    video_shader *data = nullptr;
};

// Beside each request: its argument. Without one, or without a backend, the result is false.
enum video_shader_driver_ctl_state {
    SHADER_CTL_NONE,
    SHADER_CTL_DEINIT,
    SHADER_CTL_INIT,               // video_shader_ctx_init *; release the last one first
    SHADER_CTL_INIT_FIRST,         // chooses the default backend without starting it
    SHADER_CTL_SET_PARAMS,         // video_shader_ctx_params *
    SHADER_CTL_GET_FEEDBACK_PASS,  // unsigned *, out; false when the preset has none
    SHADER_CTL_MIPMAP_INPUT,       // unsigned *: the slot; the result is the answer
    SHADER_CTL_SET_COORDS,         // video_shader_ctx_coords *
    SHADER_CTL_SCALE,              // video_shader_ctx_scale *
    SHADER_CTL_INFO,               // video_shader_ctx_info *: `num` becomes the number of passes
    SHADER_CTL_SET_MVP,            // video_shader_ctx_mvp *
    SHADER_CTL_FILTER_TYPE,        // video_shader_ctx_filter *
    SHADER_CTL_USE,                // video_shader_ctx_info *: makes slot `idx` current
    SHADER_CTL_WRAP_TYPE,          // video_shader_ctx_wrap *
    SHADER_CTL_GET_CURRENT_SHADER, // video_shader_ctx *, out; asks the video driver
    SHADER_CTL_DIRECT_GET_CURRENT_SHADER, // video_shader_ctx *, out; asks the backend
    SHADER_CTL_GET_IDENT,                 // video_shader_ctx_ident *, out
    SHADER_CTL_GET_PREV_TEXTURES, // video_shader_ctx_texture *: how many earlier frames are sampled
};

bool video_shader_driver_ctl(video_shader_driver_ctl_state request, void *data = nullptr);
