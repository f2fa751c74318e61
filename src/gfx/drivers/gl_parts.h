// What the files of the "gl" driver offer one another. Call these inside a gl_frontend_scope,
// except for the driver operations, which take `void *data` and open their own.
#pragma once

#include "gfx/common/gl_common.h"

// ---- gl_ring.cpp

// Makes the ring anew: `count` black textures, with the core's framebuffers when it wants them.
bool gl_init_ring(gl_t &gl, unsigned count, gl_size size);
void gl_deinit_ring(gl_t &gl);

// Takes the sampling that the first shader pass wants.
void gl_update_ring_sampling(gl_t &gl, bool smooth);

// Moves on to the next texture and puts the frame there. A frame that the GPU cannot hold is
// dropped, and the last one stays current.
void gl_ring_take_frame(gl_t &gl, const void *pixels, gl_size size, size_t pitch);

// Enters a drawn frame into the history that the shaders sample.
void gl_ring_remember(gl_ring &ring, const gfx_tex_info &frame);

// ---- gl_hw_render.cpp

const zelto_hw_render_callback &gl_hw_render_request();
bool gl_init_hw_render(gl_t &gl);
void gl_deinit_hw_render(gl_t &gl);
uintptr_t gl_get_current_framebuffer(void *data);
zelto_proc_address_t gl_get_proc_address(const char *symbol);

// Undoes what a core may have done to the GL's state.
void gl_reset_draw_state();

// ---- gl_multipass.cpp

// Builds the framebuffers that the current preset needs; without them, after a failure, its first
// pass draws to the screen.
void gl_init_fbo(gl_t &gl);
void gl_deinit_fbo(gl_t &gl);

// Draws the ring's current frame to the screen through every pass of the preset.
void gl_draw_passes(gl_t &gl, unsigned frame_count);

// ---- gl_overlay.cpp

extern const video_overlay_interface_t gl_overlay_interface;
void gl_free_overlay(gl_t &gl);
void gl_draw_overlay(gl_t &gl);
void gl_draw_menu_texture(gl_t &gl);

// ---- gl_poke.cpp

extern const video_poke_interface_t gl_poke_interface;

// ---- gl_frame.cpp

bool gl_frame(void *data, const void *frame, unsigned width, unsigned height, uint64_t frame_count,
              size_t pitch, const char *msg);
bool gl_read_viewport(void *data, uint8_t *buffer);
