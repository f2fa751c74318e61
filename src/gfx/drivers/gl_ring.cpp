// The ring of frame textures, and the ways of getting a frame into one.
#include "gfx/drivers/gl_parts.h"

#include "gfx/video_context_driver.h"
#include "gfx/video_driver.h"
#include "runtime/log.h"
#include "runtime/performance.h"
#include "ruzidaze-common/gfx/scaler/pixconv.h"
#include "ruzidaze-common/glsym/glsym.h"
#include "ruzidaze-common/utils/allocation.h"

#include <algorithm>
#include <bit>

namespace {

// Textures are cleared in strips, which saves a black buffer of their whole size.
constexpr unsigned BLACK_ROWS = 64;

// Must run before create_texture, which allocates with this format. Frames with 32 bits become
// BGRA where the GPU takes it and RGBA otherwise; the rest, and a fallback from 32 bits, become
// RGB 5-6-5.
void choose_format(gl_t &gl)
{
    bool rgb32 = gl.video_info.rgb32;
    if (rgb32 && gl.hw_render_use) { // plain GLES2 draws only into 16-bit textures
        rgb32 = gl_query_extension("OES_rgb8_rgba8") || gl_query_extension("ARM_argb8");
        if (!rgb32)
            KESTA_WARN("[GL]: 32-bit FBO not supported. Falling back to 16-bit.\n");
    }
    // BGRA saves the channel swap in copy_frame, which frames drawn by the GPU never go through.
    const bool bgra = gl.caps.bgra && !gl.hw_render_use;
    gl.ring.texture_type = !rgb32 ? GL_RGB : bgra ? GL_BGRA_EXT : GL_RGBA;
    gl.ring.texture_fmt = rgb32 ? GL_UNSIGNED_BYTE : GL_UNSIGNED_SHORT_5_6_5;
}

// Writes to the texture that is bound, under the unpack settings in force, so callers set both
// first.
void upload(const gl_ring &ring, unsigned first_row, gl_size size, const void *pixels)
{
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first_row, size.width, size.height, ring.texture_type,
                    ring.texture_fmt, pixels);
}

void clear_bound_texture(const gl_ring &ring)
{
    const gl_size whole = ring.tex_size;
    // Rows lie tightly packed in black_rows. With GL's default alignment of 4, a 16-bit row of 3
    // pixels, 6 bytes, would be read as 8, and the upload would run past the buffer.
    glPixelStorei(GL_UNPACK_ALIGNMENT, sizeof(uint16_t));
    // The same black rows serve for each strip, and the last strip is cut to fit: a height of 150
    // gives strips of 64, 64 and 22 rows.
    for (unsigned row = 0; row < whole.height; row += BLACK_ROWS)
        upload(ring, row, {whole.width, std::min(BLACK_ROWS, whole.height - row)},
               ring.black_rows.data());
}

void create_texture(const gl_ring &ring, gl_ring_slot &slot)
{
    glGenTextures(1, &slot.texture);
    gl_bind_and_sample(slot.texture, ring.sampling);
    slot.used = ring.tex_size;
    // With EGL images the storage comes from attach_egl_image, so none is allocated here.
    if (ring.egl_images)
        return;
    glTexImage2D(GL_TEXTURE_2D, 0, ring.texture_type, ring.tex_size.width, ring.tex_size.height, 0,
                 ring.texture_type, ring.texture_fmt, nullptr);
    // glTexImage2D without pixels leaves the contents undefined.
    clear_bound_texture(ring);
}

// A core may send more than it announced, as the image viewer does when it turns to a larger
// picture.
bool make_room(gl_t &gl, gl_size frame)
{
    // This has to be a copy, because gl_init_ring overwrites tex_size and the old size may be
    // needed again below.
    const gl_size present = gl.ring.tex_size;
    if (frame.width <= present.width && frame.height <= present.height)
        return true;
    // A core that draws with the GPU has its framebuffers built for the present size, so the ring
    // is not enlarged under it.
    if (gl.hw_render_use || std::max(frame.width, frame.height) > gl.caps.max_texture_size)
        return false;

    const unsigned count = gl.ring.slots.size();
    glGetError(); // an old error must not pass for a lack of memory
    // Neither side shrinks: a ring of 1024 x 512 that gets a frame of 1100 x 400 becomes 2048 x
    // 512.
    const gl_size larger = {std::max(present.width, std::bit_ceil(frame.width)),
                            std::max(present.height, std::bit_ceil(frame.height))};
    if (gl_init_ring(gl, count, larger) && gl_check_error())
        return true;
    // The old textures were deleted in the attempt, so the ring is built again at its former size,
    // all black.
    gl_init_ring(gl, count, present);
    return false;
}

void attach_egl_image(const gl_t &gl, const void *pixels, gl_size size, size_t pitch)
{
    gfx_ctx_image_t image = {pixels, size.width,        size.height,
                             pitch,  gl.ring.tex_index, gl.video_info.rgb32};
    const bool is_new = gfx_ctx_ctl(GFX_CTL_IMAGE_BUFFER_WRITE, &image);
    // The handle starts out null, so failure shows there and not in the return value. That value
    // only tells whether the image is new; a reused one is already tied to the bound texture.
    if (!image.handle)
        KESTA_ERR("[GL]: Failed to create EGL image.\n");
    else if (is_new)
        vglgen_glEGLImageTargetTexture2DOES(GL_TEXTURE_2D, image.handle);
}

// Takes the cheapest way that fits: straight from tightly packed memory, straight with a row
// length that skips the padding, or by way of a packed copy. If the buffer for that copy cannot
// grow, nothing is uploaded.
void copy_frame(gl_t &gl, const void *pixels, gl_size size, size_t pitch)
{
    gl_ring &ring = gl.ring;
    // Matches the texture's format, because choose_format drops to 16 bits only for cores that
    // draw with the GPU, and their frames are not copied.
    const size_t pixel_size = video_pixel_size(gl.video_info.rgb32);
    const size_t row_size = size.width * pixel_size;
    const bool swap_channels = ring.texture_type == GL_RGBA;
    glPixelStorei(GL_UNPACK_ALIGNMENT, pixel_size); // so that no row is taken to be padded

    if (!swap_channels && pitch == row_size) {
        upload(ring, 0, size, pixels);
    } else if (!swap_channels && gl.caps.unpack_row_length) {
        // GL counts the row length in pixels: a pitch of 1024 bytes at 2 bytes a pixel gives 512.
        glPixelStorei(GL_UNPACK_ROW_LENGTH_EXT, pitch / pixel_size);
        upload(ring, 0, size, pixels);
        // Left set, the row length would also apply to later uploads, such as the black strips.
        glPixelStorei(GL_UNPACK_ROW_LENGTH_EXT, 0);
    } else if (try_grow(ring.conv_buffer, uint64_t{row_size} * size.height)) {
        uint8_t *packed = ring.conv_buffer.data();
        if (swap_channels)
            conv_argb8888_abgr8888(packed, pixels, size.width, size.height, row_size, pitch);
        else
            video_copy_rows(packed, pixels, row_size, size.height, pitch);
        upload(ring, 0, size, packed);
    }
}

// Expects the current slot's texture to be bound and its `used` to hold still the size of the
// frame that was there before.
void upload_frame(gl_t &gl, const void *pixels, gl_size size, size_t pitch)
{
    // Smoothing reads a little beyond the frame, where a larger one may have left its pixels.
    if (!gl.ring.egl_images && gl.ring.current().used != size)
        clear_bound_texture(gl.ring);

    static zelto_perf_counter counter;
    const perf_scope timed(counter, "copy_frame");
    if (gl.ring.egl_images)
        attach_egl_image(gl, pixels, size, pitch);
    else
        copy_frame(gl, pixels, size, pitch);
}

} // namespace

// Also serves to resize, as the old ring is torn down first. On false the textures exist but the
// core's framebuffers do not, and gl_deinit_ring cleans up.
bool gl_init_ring(gl_t &gl, unsigned count, gl_size size)
{
    gl_deinit_ring(gl);
    gl_ring &ring = gl.ring;
    ring.tex_size = size;
    // The function pointer is null when the extension is missing, so it is tested before the
    // context driver is asked for image buffers.
    ring.egl_images = !gl.hw_render_use && vglgen_glEGLImageTargetTexture2DOES &&
                      gfx_ctx_ctl(GFX_CTL_IMAGE_BUFFER_INIT, &gl.video_info);
    // Has to be ready before create_texture clears with it. After a fallback to 16-bit textures it
    // is merely larger than needed.
    ring.black_rows.resize(size.width * BLACK_ROWS * video_pixel_size(gl.video_info.rgb32));
    choose_format(gl);

    ring.slots.resize(count);
    for (gl_ring_slot &slot : ring.slots)
        create_texture(ring, slot);
    // The history may still name textures that were just deleted, so it is filled with the first
    // new one, and shaders that look back see black.
    ring.prev_info.fill(gl_describe_texture(ring.current().texture, size, size));
    return !gl.hw_render_use || gl_init_hw_render(gl);
}

void gl_deinit_ring(gl_t &gl)
{
    // The names of the framebuffers are kept in the slots, so this must come before the slots are
    // cleared.
    gl_deinit_hw_render(gl);
    for (const gl_ring_slot &slot : gl.ring.slots)
        glDeleteTextures(1, &slot.texture);
    gl.ring.slots.clear();
    // A new ring may have fewer slots, and an old index could then point past its end.
    gl.ring.tex_index = 0;
}

// Slot 1 holds the program that reads the ring. The last slot's texture is left bound.
void gl_update_ring_sampling(gl_t &gl, bool smooth)
{
    gl.ring.sampling = gl_program_sampling(1, smooth);
    for (const gl_ring_slot &slot : gl.ring.slots)
        gl_bind_and_sample(slot.texture, gl.ring.sampling);
}

void gl_ring_take_frame(gl_t &gl, const void *pixels, gl_size size, size_t pitch)
{
    if (!make_room(gl, size))
        return;
    gl_ring &ring = gl.ring;
    // The same step that gl_get_current_framebuffer looks ahead to, so this lands on the texture
    // the core has just drawn into.
    ring.tex_index = (ring.tex_index + 1) % ring.slots.size();
    glBindTexture(GL_TEXTURE_2D, ring.current().texture);
    if (!gl.hw_render_use) // or else the core has drawn it there
        upload_frame(gl, pixels, size, pitch);
    // Set only now because upload_frame compares the new size with the old one.
    ring.current().used = size;
    // The smaller levels are computed from the full-size pixels, so this follows the upload.
    if (ring.sampling.mipmap)
        glGenerateMipmap(GL_TEXTURE_2D);
}

void gl_ring_remember(gl_ring &ring, const gfx_tex_info &frame)
{
    // The oldest entry falls off the end: A, B, C becomes D, A, B when D is entered.
    // gl_draw_passes calls this after drawing, so a frame does not find itself in its own history.
    std::shift_right(ring.prev_info.begin(), ring.prev_info.end(), 1);
    ring.prev_info.front() = frame;
}
