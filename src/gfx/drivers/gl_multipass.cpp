// The chain of framebuffers that carries a frame through the passes of a shader preset. Entry i of
// the chain is drawn by the program in slot i + 1 and read by the one in slot i + 2.
#include "gfx/drivers/gl_parts.h"

#include "runtime/config/settings.h"
#include "runtime/log.h"

#include <algorithm>
#include <bit>

namespace {

gfx_fbo_scale scale_of_slot(unsigned slot)
{
    gfx_fbo_scale scale;
    video_shader_ctx_scale request = {slot, &scale};
    video_shader_driver_ctl(SHADER_CTL_SCALE, &request);
    return scale;
}

unsigned scale_side(gfx_scale_type type, float factor, unsigned pixels, unsigned input,
                    unsigned viewport)
{
    if (type == KESTA_SCALE_ABSOLUTE)
        return pixels;
    return video_pixels(factor * (type == KESTA_SCALE_INPUT ? input : viewport));
}

// A pass without a scale keeps the size of its input.
gl_size scale_size(const gfx_fbo_scale &scale, gl_size input, gl_size viewport)
{
    if (!scale.valid)
        return input;
    return {scale_side(scale.type_x, scale.scale_x, scale.abs_x, input.width, viewport.width),
            scale_side(scale.type_y, scale.scale_y, scale.abs_y, input.height, viewport.height)};
}

// True when that changed the size.
bool limit_size(gl_size &size, unsigned limit)
{
    const gl_size wanted = size;
    size = {std::min(size.width, limit), std::min(size.height, limit)};
    return size != wanted;
}

void gl_compute_fbo_geometry(gl_t &gl, gl_size input, gl_size viewport)
{
    const unsigned limit = gl.caps.max_texture_size;
    gl_size max_input = gl.ring.tex_size;
    bool limited = false;
    for (gl_fbo_pass &pass : gl.chain) {
        pass.image = scale_size(pass.scale, input, viewport);
        pass.max_image = scale_size(pass.scale, max_input, viewport);
        limited |= limit_size(pass.image, limit);
        limited |= limit_size(pass.max_image, limit);
        if (limited)
            KESTA_WARN("FBO textures exceeded maximum size of GPU (%ux%u). Resizing to fit.\n",
                       limit, limit);
        input = pass.image;
        max_input = pass.max_image;
    }
}

// Gives a target the pass's size and makes it black. True when it can be drawn into.
bool allocate_target(gl_render_target &target, const gl_fbo_pass &pass)
{
    if (!target.texture) {
        glGenTextures(1, &target.texture);
        glGenFramebuffers(1, &target.fbo);
    }
    gl_bind_and_sample(target.texture, pass.sampling);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, pass.tex_size.width, pass.tex_size.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
}

// A side of 0 stays 0, which no framebuffer accepts.
unsigned next_power_of_two(unsigned side)
{
    return side ? std::bit_ceil(side) : 0;
}

bool create_pass(const gl_t &gl, gl_fbo_pass &pass, unsigned index)
{
    pass.tex_size = {next_power_of_two(pass.image.width), next_power_of_two(pass.image.height)};
    KESTA_LOG("[GL]: Creating FBO %u @ %ux%u\n", index, pass.tex_size.width, pass.tex_size.height);
    if (pass.scale.fp_fbo)
        KESTA_ERR("[GL]: Floating-point FBO was requested, but is not supported. Falling back to "
                  "UNORM. Result may band/clip/etc.!\n");
    else if (pass.scale.srgb_fbo && !gl.caps.srgb_fbo)
        KESTA_ERR("[GL]: sRGB FBO was requested, but it is not supported. Falling back to UNORM. "
                  "Result may have banding!\n");
    return allocate_target(pass.target, pass);
}

bool create_feedback(gl_t &gl)
{
    unsigned index;
    if (!video_shader_driver_ctl(SHADER_CTL_GET_FEEDBACK_PASS, &index))
        return true;
    if (index >= gl.chain.size()) {
        KESTA_WARN("[GL]: Tried to create feedback FBO of pass #%u, but there are only %zu FBO "
                   "passes. Will use input texture as feedback texture.\n",
                   index, gl.chain.size());
        return true;
    }
    gl_fbo_pass &pass = gl.chain[index];
    KESTA_LOG("[GL]: Creating feedback FBO %zu @ %ux%u\n", gl.chain.size(), pass.tex_size.width,
              pass.tex_size.height);
    return allocate_target(pass.feedback, pass);
}

// A larger window or a larger ring may have outgrown the textures.
void grow_targets(gl_t &gl)
{
    for (unsigned index = 0; index < gl.chain.size(); index++) {
        gl_fbo_pass &pass = gl.chain[index];
        const gl_size needed = pass.max_image;
        if (needed.width <= pass.tex_size.width && needed.height <= pass.tex_size.height)
            continue;
        const unsigned side = std::bit_ceil(std::max(needed.width, needed.height));
        pass.tex_size = {side, side};
        for (gl_render_target *target : {&pass.target, &pass.feedback}) {
            if (target->texture && !allocate_target(*target, pass))
                KESTA_WARN("Failed to reinitialize FBO texture.\n");
        }
        KESTA_LOG("[GL]: Recreating FBO texture #%u: %ux%u\n", index, side, side);
    }
}

// Without a feedback pass the shaders get the frame itself in its place.
gfx_tex_info describe_feedback(const gl_t &gl, const gfx_tex_info &frame)
{
    for (const gl_fbo_pass &pass : gl.chain) {
        if (pass.feedback.texture)
            return gl_describe_texture(pass.feedback.texture, pass.image, pass.tex_size);
    }
    return frame;
}

// Into the framebuffer and viewport that are set.
void draw_pass(const gl_t &gl, unsigned slot, const gl_quad &vertex,
               video_shader_ctx_params &params)
{
    gl_use_program(slot);
    glBindTexture(GL_TEXTURE_2D, params.input->tex);
    glClear(GL_COLOR_BUFFER_BIT);
    params.out_width = gl.vp.width;
    params.out_height = gl.vp.height;
    video_shader_driver_ctl(SHADER_CTL_SET_PARAMS, &params);
    gl_draw_quad(vertex, params.input->coord, white_color, gl.mvp);
}

// Leaves the last output as the input in `params`, and the screen as the target.
void draw_chain(gl_t &gl, video_shader_ctx_params &params)
{
    const std::span outputs = gl.chain_outputs;
    for (unsigned index = 0; index < gl.chain.size(); index++) {
        gl_fbo_pass &pass = gl.chain[index];
        glBindFramebuffer(GL_FRAMEBUFFER, pass.target.fbo);
        gl_set_viewport(gl, pass.image, true, false);
        draw_pass(gl, index + 1, vertexes, params); // only the last pass turns the picture over
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (pass.sampling.mipmap) {
            glBindTexture(GL_TEXTURE_2D, pass.target.texture);
            glGenerateMipmap(GL_TEXTURE_2D);
        }

        outputs[index] = gl_describe_texture(pass.target.texture, pass.image, pass.tex_size);
        params.input = &outputs[index];
        params.fbo_info = outputs.first(index + 1);
        if (pass.feedback.texture) // this output is the next frame's feedback
            std::swap(pass.target, pass.feedback);
    }
    gl_set_picture_viewport(gl);
}

} // namespace

void gl_init_fbo(gl_t &gl)
{
    video_shader_ctx_info preset;
    if (!video_shader_driver_ctl(SHADER_CTL_INFO, &preset) || preset.num == 0)
        return;

    // A last pass with a scale of its own also draws off screen, and the stock program shows that.
    const unsigned off_screen = preset.num - (scale_of_slot(preset.num).valid ? 0 : 1);
    gl.chain.resize(off_screen);
    for (unsigned index = 0; index < off_screen; index++) {
        gl.chain[index].scale = scale_of_slot(index + 1);
        gl.chain[index].sampling = gl_program_sampling(index + 2, config_get_ptr()->video.smooth);
    }
    gl_compute_fbo_geometry(gl, gl.ring.tex_size, gl_window_size());

    bool complete = true;
    for (unsigned index = 0; complete && index < off_screen; index++)
        complete = create_pass(gl, gl.chain[index], index);
    if (complete && create_feedback(gl))
        return;
    KESTA_ERR("Failed to set up frame buffer objects. Multi-pass shading will not work.\n");
    KESTA_ERR("Failed to create FBO targets. Will continue without FBO.\n");
    gl_deinit_fbo(gl);
    glGetError(); // whatever went wrong is dealt with, and must not fail the driver's start
}

void gl_deinit_fbo(gl_t &gl)
{
    for (const gl_fbo_pass &pass : gl.chain) {
        for (const gl_render_target &target : {pass.target, pass.feedback}) {
            glDeleteFramebuffers(1, &target.fbo);
            glDeleteTextures(1, &target.texture);
        }
    }
    gl.chain.clear();
}

void gl_draw_passes(gl_t &gl, unsigned frame_count)
{
    const gl_ring_slot &slot = gl.ring.current();
    gl_compute_fbo_geometry(gl, slot.used, gl.vp_out);
    grow_targets(gl);

    const gfx_tex_info frame = gl_describe_texture(slot.texture, slot.used, gl.ring.tex_size);
    const gfx_tex_info feedback = describe_feedback(gl, frame);
    video_shader_ctx_params params = {
        .input = &frame,
        .frame_counter = frame_count,
        .info = &frame,
        .prev_info = gl.ring.prev_info,
        .feedback_info = &feedback,
    };
    if (!gl.chain.empty())
        draw_chain(gl, params);
    draw_pass(gl, gl.chain.size() + 1, *gl.vertex_ptr, params);
    gl_ring_remember(gl.ring, frame);
}
