/*
 * Lets the real EGL and GL drivers run with no screen, and counts what they do. The linker sends
 * the drivers' calls to the __wrap_ functions, which note or alter them and mostly pass them on
 * through the __real_ names. Those functions and the Display fixture share fake::display: the
 * constructor resets it, a test changes it, and the wrappers read it when a driver calls.
 */
#include "gfx/fake_display.h"

#include "gfx/video_thread_wrapper.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstdlib>

// A global, because the C functions below are given no object to find it through.
fake::display_t fake::display;

Display::Display()
{
    display.has_framebuffer = true;
    display.plain_gles2 = false;
    // Zero means that no size has been given, and start then derives one.
    display.width = display.height = 0;
    // Addresses are listed because atomics cannot be copied.
    for (auto *count :
         {&display.swaps, &display.draws, &display.texture_allocations, &display.vertex_uploads})
        *count = 0;
    // The libraries read these while they start up, so they are set before any driver exists.
    setenv("EGL_PLATFORM", "surfaceless", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("LP_NUM_THREADS", "0", 1);
#ifdef __mips__
    setenv("GALLIUM_DRIVER", "softpipe", 1); // the compiling rasteriser draws rubbish under qemu
#endif
}

bool Display::start(unsigned width, unsigned height, zelto_pixel_format format)
{
    // A test that wants a framebuffer unlike the window sets display.width and display.height
    // first. Otherwise a 100 pixel wide frame at scale 3 gets 300.
    if (display.width == 0) {
        display.width = width * video.scale;
        display.height = height * video.scale;
    }
    if (!Video::start(width, height, format))
        return false;

    // The framebuffer's size is known after one frame and applied by the next.
    for (int frame = 0; frame < 2; frame++) {
        video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
        kesta_threaded_video_run([] {});
    }
    return true;
}

extern "C" {

// Each takes its signature from the real function, so the two cannot drift apart; the linker binds
// the name.
decltype(eglChooseConfig) __real_eglChooseConfig;
decltype(eglSwapBuffers) __real_eglSwapBuffers;
decltype(glDrawArrays) __real_glDrawArrays;
decltype(glTexImage2D) __real_glTexImage2D;
decltype(glBufferData) __real_glBufferData;
decltype(glGetString) __real_glGetString;
decltype(glPixelStorei) __real_glPixelStorei;

// With eight bits a channel, so that computed colours can be checked closely.
EGLBoolean __wrap_eglChooseConfig(EGLDisplay display, const EGLint *, EGLConfig *configs,
                                  EGLint size, EGLint *count)
{
    // The caller's own wishes are dropped. The pbuffer bit is needed because the window surface is
    // replaced by a pbuffer below.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_ES2_BIT,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_NONE};
    return __real_eglChooseConfig(display, wanted, configs, size, count);
}

EGLSurface __wrap_eglCreateWindowSurface(EGLDisplay display, EGLConfig config, EGLNativeWindowType,
                                         const EGLint *)
{
    // The size is read when the driver makes its surface, so changing it later does not affect
    // that surface.
    const EGLint size[] = {EGL_WIDTH, fake::display.width, EGL_HEIGHT, fake::display.height,
                           EGL_NONE};
    // With has_framebuffer off the driver sees surface creation fail.
    return fake::display.has_framebuffer ? eglCreatePbufferSurface(display, config, size)
                                         : EGL_NO_SURFACE;
}

EGLBoolean __wrap_eglSwapBuffers(EGLDisplay display, EGLSurface surface)
{
    fake::display.swaps++;
    return __real_eglSwapBuffers(display, surface);
}

const GLubyte *__wrap_glGetString(GLenum name)
{
    // In the plain mode the real GL is not asked, so its extensions and newer version stay hidden
    // from the driver.
    if (!fake::display.plain_gles2)
        return __real_glGetString(name);
    return reinterpret_cast<const GLubyte *>(name == GL_VERSION ? "OpenGL ES 2.0" : "");
}

void __wrap_glPixelStorei(GLenum name, GLint value)
{
    // OpenGL ES 2.0 has the row length only as an extension, so a driver that uses it after being
    // denied extensions fails the test. The call still goes through.
    EXPECT_FALSE(fake::display.plain_gles2 && name == GL_UNPACK_ROW_LENGTH_EXT);
    __real_glPixelStorei(name, value);
}

void __wrap_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    fake::display.draws++;
    __real_glDrawArrays(mode, first, count);
}

void __wrap_glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height,
                         GLint border, GLenum format, GLenum type, const void *pixels)
{
    // BGRA textures need an extension too, and the same rule applies.
    EXPECT_FALSE(fake::display.plain_gles2 && format == GL_BGRA_EXT);
    fake::display.texture_allocations++;
    __real_glTexImage2D(target, level, internal, width, height, border, format, type, pixels);
}

void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void *data, GLenum usage)
{
    fake::display.vertex_uploads++;
    __real_glBufferData(target, size, data, usage);
}
}
