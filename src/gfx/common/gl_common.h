// The state of the "gl" video driver, and the drawing steps that its files, its text renderer and
// the menu share. video_driver_get_ptr(false) is a gl_t while that driver runs. Everything here
// belongs on the thread that owns the GL context.
#pragma once

#include "gfx/common/gl_capabilities.h"
#include "gfx/common/gl_texture.h"
#include "gfx/video_shader_driver.h"
#include "gfx/video_viewport.h"
#include "ruzidaze-common/gfx/math/matrix_4x4.h"

#include <array>
#include <vector>

// The four corners of a triangle strip.
using gl_quad = std::array<float, 8>;
using gl_quad_colors = std::array<float, 16>;
inline constexpr unsigned GL_QUAD_VERTICES = 4;

constexpr gl_quad gl_make_quad(float left, float bottom, float right, float top)
{
    return {left, bottom, right, bottom, left, top, right, top};
}

constexpr gl_quad_colors gl_make_white(float alpha)
{
    return {1, 1, 1, alpha, 1, 1, 1, alpha, 1, 1, 1, alpha, 1, 1, 1, alpha};
}

inline constexpr gl_quad vertexes = gl_make_quad(0, 0, 1, 1);
inline constexpr gl_quad vertexes_flipped = gl_make_quad(0, 1, 1, 0); // for a top row that is first
inline constexpr gl_quad tex_coords = vertexes;
inline constexpr gl_quad_colors white_color = gl_make_white(1);

struct gl_size {
    unsigned width = 0;
    unsigned height = 0;

    bool operator==(const gl_size &) const = default;
};

struct gl_ring_slot {
    GLuint texture = 0;
    gl_size used; // by its last frame; the rest is black
    // With these a core that draws with the GPU draws into the texture.
    GLuint hw_render_fbo = 0;
    GLuint hw_render_depth = 0;
};

// The textures that take the core's frames in turn, so that an upload never waits for the GPU to
// finish with the last frame and the shaders can sample earlier ones.
struct gl_ring {
    std::vector<gl_ring_slot> slots;
    unsigned tex_index = 0; // of the current frame
    gl_size tex_size;
    gl_sampling sampling;
    GLenum texture_type = GL_RGB; // the GL's "format"
    GLenum texture_fmt = GL_UNSIGNED_SHORT_5_6_5;
    bool egl_images = false; // the context hands frames over in buffers of its own
    std::vector<uint8_t> conv_buffer;
    std::vector<uint8_t> black_rows;
    std::array<gfx_tex_info, GFX_MAX_PREV_TEXTURES> prev_info; // newest first

    gl_ring_slot &current() { return slots[tex_index]; }
};

struct gl_render_target {
    GLuint fbo = 0;
    GLuint texture = 0;
};

// A shader pass that draws off screen.
struct gl_fbo_pass {
    gfx_fbo_scale scale;
    gl_sampling sampling; // as the next pass reads it
    gl_size image;        // what it draws this frame
    gl_size max_image;    // what it would draw for a frame that fills the ring's textures
    gl_size tex_size;
    gl_render_target target;
    gl_render_target feedback; // its output of the last frame, for the one pass that is fed back
};

struct gl_overlay_image {
    GLuint texture = 0;
    gl_quad vertex = vertexes_flipped;
    gl_quad tex_coord = tex_coords;
    float alpha = 1;
};

// A screenshot in the making.
struct gl_readback {
    gl_size size;
    std::vector<uint8_t> rgba;
    bool done = false;
};

struct gl_t {
    video_info_t video_info;
    gl_capabilities caps;
    gl_ring ring;
    std::vector<gl_fbo_pass> chain; // empty when the first pass draws to the screen
    std::array<gfx_tex_info, GFX_MAX_SHADERS> chain_outputs; // of this frame

    bool hw_render_use = false;      // the core draws with the GPU
    bool shared_context_use = false; // and on a context of its own
    unsigned frontend_context_depth = 0;

    bool should_resize = false; // the next frame recomputes the viewport
    bool quitting = false;
    bool keep_aspect = false;
    unsigned rotation = 0; // quarter turns
    video_viewport_t vp;   // the current GL viewport; y counts from the bottom
    gl_size vp_out;        // the picture's size on screen
    math_matrix_4x4 mvp;
    math_matrix_4x4 mvp_no_rot;
    const gl_quad *vertex_ptr = &vertexes_flipped; // for the pass that draws to the screen

    std::vector<gl_overlay_image> overlays;
    bool overlay_enable = false;
    bool overlay_full_screen = false;

    GLuint menu_texture = 0;
    bool menu_texture_enable = false;
    bool menu_texture_full_screen = false;
    float menu_texture_alpha = 1;

    gl_readback *readback = nullptr;
};

inline gl_t &gl_from(void *data)
{
    return *static_cast<gl_t *>(data);
}

// Makes the frontend's GL context current for a scope, when the core has one of its own. The core
// gets its context back as the outermost scope ends.
class gl_frontend_scope {
public:
    [[nodiscard]] explicit gl_frontend_scope(gl_t &gl);
    ~gl_frontend_scope();
    gl_frontend_scope(const gl_frontend_scope &) = delete;
    gl_frontend_scope &operator=(const gl_frontend_scope &) = delete;

private:
    gl_t &gl_;
};

// Switches between the two contexts, when there are two.
void gl_bind_core_context(const gl_t &gl, bool core);

gl_size gl_window_size();

// Sets the viewport inside an area and, with it, the two matrices. Unless `force_full`, that is the
// place of the picture by the aspect ratio and scaling settings.
void gl_set_viewport(gl_t &gl, gl_size area, bool force_full, bool allow_rotate);

// Sets only the matrices.
void gl_set_projection(gl_t &gl, bool allow_rotate);

// The picture's place in the window.
void gl_set_picture_viewport(gl_t &gl);

void gl_use_program(unsigned slot);

// How the program in a slot wants to read its input; `smooth` holds where it does not say.
gl_sampling gl_program_sampling(unsigned slot, bool smooth);

// Draws with the current program and texture.
void gl_draw(GLenum primitive, const gfx_coords &coords, const math_matrix_4x4 &mvp);
void gl_draw_quad(const gl_quad &vertex, const gl_quad &tex_coord, const gl_quad_colors &colors,
                  const math_matrix_4x4 &mvp);

// Sets the usual blend function, by the source's alpha.
void gl_set_alpha_blending();

// A texture of which a corner is in use, for the shaders.
gfx_tex_info gl_describe_texture(GLuint texture, gl_size used, gl_size whole);
