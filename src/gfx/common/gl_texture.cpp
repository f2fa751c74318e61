/*
 * Creates and fills GL textures from images and translates sampling settings into GL values.
 * gl_load_luts loads each image of a preset and passes it to gl_texture_from_image, which makes
 * the texture name and has gl_load_texture_data bind, configure and fill it. The channel order of
 * 32-bit pixels comes from a flag in the video front, so that flag must be set before the first
 * upload.
 */
#include "gfx/common/gl_texture.h"

#include "gfx/video_driver.h"
#include "gfx/video_texture_image.h"
#include "runtime/log.h"

unsigned gl_wrap_type_to_enum(gfx_wrap_type type)
{
    switch (type) {
    case KESTA_WRAP_BORDER:
    case KESTA_WRAP_EDGE:
        return GL_CLAMP_TO_EDGE;
    case KESTA_WRAP_REPEAT:
        return GL_REPEAT;
    case KESTA_WRAP_MIRRORED_REPEAT:
        return GL_MIRRORED_REPEAT;
    }
    return 0;
}

void gl_bind_and_sample(GLuint texture, const gl_sampling &sampling)
{
    const GLint plain = sampling.smooth ? GL_LINEAR : GL_NEAREST;
    const GLint mipmapped = sampling.smooth ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, gl_wrap_type_to_enum(sampling.wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, gl_wrap_type_to_enum(sampling.wrap));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, plain);
    // Magnifying has no mipmapped filters in GL, so `mipmap` changes only the minifying one. A
    // texture sampled that way needs its mipmaps made first.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampling.mipmap ? mipmapped : plain);
}

void gl_load_texture_data(GLuint texture, const gl_sampling &sampling, unsigned width,
                          unsigned height, const void *pixels, bool rgb32)
{
    // learn_about_context in gl.cpp sets the RGBA flag when the GL lacks BGRA, and 32-bit pixels
    // then go up as RGBA. 16-bit pixels are RGBA4444 in either case.
    const bool bgra = rgb32 && !video_driver_ctl(KESTA_DISPLAY_CTL_SUPPORTS_RGBA);
    const GLenum format = bgra ? GL_BGRA_EXT : GL_RGBA;
    gl_bind_and_sample(texture, sampling);
    glPixelStorei(GL_UNPACK_ALIGNMENT, video_pixel_get_alignment(width * video_pixel_size(rgb32)));
    // GLES2 wants the internal format to equal the pixel format, hence `format` twice.
    glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, format,
                 rgb32 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_4_4_4_4, pixels);
}

GLuint gl_texture_from_image(const texture_image &image, const gl_sampling &sampling)
{
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and let an empty
    // image through.
    if (image.pixels.size() < uint64_t{image.width} * image.height)
        return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    gl_load_texture_data(texture, sampling, image.width, image.height, image.pixels.data(), true);
    return texture;
}

bool gl_load_luts(const video_shader &shader, std::vector<GLuint> &textures)
{
    for (const video_shader_lut &lut : shader.lut) {
        KESTA_LOG("Loading texture image from: \"%s\" ...\n", lut.path.c_str());
        texture_image image;
        if (!video_texture_image_load(&image, lut.path)) {
            KESTA_ERR("Failed to load texture image from: \"%s\"\n", lut.path.c_str());
            return false;
        }
        // The result is appended even when it is 0, so the textures stay in step with the preset's
        // list.
        textures.push_back(gl_texture_from_image(
            image, {.smooth = lut.filter != KESTA_FILTER_NEAREST, .wrap = lut.wrap}));
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return true;
}
