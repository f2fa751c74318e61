// Making GL textures of images, and the GL values for a texture's sampling.
#pragma once

#include "gfx/video_driver_interface.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <vector>

// How a texture is read.
struct gl_sampling {
    bool smooth = true;
    bool mipmap = false;
    gfx_wrap_type wrap = KESTA_WRAP_EDGE;

    bool operator==(const gl_sampling &) const = default;
};

// GLES2 has no border colour, so the border is the edge. 0 for an unknown type.
unsigned gl_wrap_type_to_enum(gfx_wrap_type type);

// Binds a texture and sets its sampling.
void gl_bind_and_sample(GLuint texture, const gl_sampling &sampling);

// Fills a texture with packed rows of RGBA4444 or (`rgb32`) of 32-bit pixels in the video front's
// channel order, and leaves it bound. No mipmaps are made.
void gl_load_texture_data(GLuint texture, const gl_sampling &sampling, unsigned width,
                          unsigned height, const void *pixels, bool rgb32);

// A new texture of an image; 0 for an image that lacks its pixels.
GLuint gl_texture_from_image(const texture_image &image, const gl_sampling &sampling);

// Appends a preset's lookup textures. After a failure those loaded so far are still the caller's.
bool gl_load_luts(const video_shader &shader, std::vector<GLuint> &textures);
