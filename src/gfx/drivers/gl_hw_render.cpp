// The framebuffers of a core that draws with the GPU: one for each texture of the ring.
#include "gfx/drivers/gl_parts.h"

#include "gfx/video_context_driver.h"
#include "gfx/video_driver.h"
#include "runtime/log.h"
#include "ruzidaze-common/utils/scope_guard.h"

namespace {

// Framebuffers are not shared between contexts, so they are made and deleted on the core's.
auto enter_core_context(const gl_t &gl)
{
    // Makes the core's context current until the returned guard goes out of scope, so early
    // returns switch back too. The guard holds gl by reference and must not outlive it.
    gl_bind_core_context(gl, true);
    return scope_guard([&gl] { gl_bind_core_context(gl, false); });
}

// Works on the framebuffer that create_framebuffer has bound, and leaves it bound for the status
// check.
void attach_depth_buffer(gl_ring_slot &slot, gl_size size, bool stencil)
{
    glGenRenderbuffers(1, &slot.hw_render_depth);
    glBindRenderbuffer(GL_RENDERBUFFER, slot.hw_render_depth);
    glRenderbufferStorage(GL_RENDERBUFFER, stencil ? GL_DEPTH24_STENCIL8_OES : GL_DEPTH_COMPONENT16,
                          size.width, size.height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                              slot.hw_render_depth);
    // GLES2 has no combined attachment point, so the one packed renderbuffer is attached twice, as
    // depth and as stencil.
    if (stencil)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  slot.hw_render_depth);
}

// Gives the framebuffer's status.
GLenum create_framebuffer(gl_ring_slot &slot, gl_size size, const zelto_hw_render_callback &request)
{
    glGenFramebuffers(1, &slot.hw_render_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, slot.hw_render_fbo);
    // The texture was made by create_texture outside the core's context; this relies on the two
    // contexts sharing textures.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot.texture, 0);
    if (request.depth)
        attach_depth_buffer(slot, size, request.stencil);
    // The check looks at the bound framebuffer, so it has to come before the unbinding.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return status;
}

} // namespace

// Callers get a reference to the request that the video driver points to, not a copy.
const zelto_hw_render_callback &gl_hw_render_request()
{
    zelto_hw_render_callback *request = nullptr;
    video_driver_ctl(KESTA_DISPLAY_CTL_HW_CONTEXT_GET, &request);
    return *request;
}

// Needs the ring's textures and tex_size to be in place, as gl_init_ring arranges. After a failure
// the framebuffers made so far stay in their slots until gl_deinit_hw_render deletes them.
bool gl_init_hw_render(gl_t &gl)
{
    const auto core_context = enter_core_context(gl);
    const zelto_hw_render_callback &request = gl_hw_render_request();
    const gl_size size = gl.ring.tex_size;
    GLint max_renderbuffer_size = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &max_renderbuffer_size);
    KESTA_LOG("[GL]: Initializing HW render (%u x %u).\n", size.width, size.height);
    KESTA_LOG("[GL]: Max texture size: %u px, renderbuffer size: %d px.\n",
              gl.caps.max_texture_size, max_renderbuffer_size);
    // attach_depth_buffer can supply a stencil only in the packed format, so without the extension
    // the request is refused before anything is made.
    if (request.stencil && !gl_query_extension("OES_packed_depth_stencil"))
        return false;

    glBindTexture(GL_TEXTURE_2D, 0);
    for (unsigned index = 0; index < gl.ring.slots.size(); index++) {
        const GLenum status = create_framebuffer(gl.ring.slots[index], size, request);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            KESTA_ERR("[GL]: Failed to create HW render FBO #%u, error: 0x%u.\n", index, status);
            return false;
        }
    }
    return true;
}

// Slots without a framebuffer or renderbuffer hold the name 0, which GL ignores when deleting. The
// deleted names are not reset here; gl_deinit_ring drops the slots right afterwards.
void gl_deinit_hw_render(gl_t &gl)
{
    const auto core_context = enter_core_context(gl);
    for (const gl_ring_slot &slot : gl.ring.slots) {
        glDeleteFramebuffers(1, &slot.hw_render_fbo);
        glDeleteRenderbuffers(1, &slot.hw_render_depth);
    }
}

uintptr_t gl_get_current_framebuffer(void *data)
{
    const gl_ring &ring = gl_from(data).ring;
    // The core draws before gl_ring_take_frame moves the ring on, so it gets the slot after the
    // current one: with 3 slots and tex_index 2, (2 + 1) % 3 gives slot 0. The ring must not be
    // empty.
    return ring.slots[(ring.tex_index + 1) % ring.slots.size()].hw_render_fbo;
}

zelto_proc_address_t gl_get_proc_address(const char *symbol)
{
    gfx_ctx_proc_address_t lookup = {symbol};
    gfx_ctx_ctl(GFX_CTL_PROC_ADDRESS_GET, &lookup);
    return lookup.addr;
}

void gl_reset_draw_state()
{
    for (const GLenum feature : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_CULL_FACE, GL_DITHER, GL_BLEND})
        glDisable(feature);
    gl_set_alpha_blending();
    // draw_pass clears with whatever colour is set, so a colour left by the core would show around
    // the picture.
    glClearColor(0, 0, 0, 1);
    // The drawing code binds textures without choosing a unit, and counts on unit 0 being active.
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}
