/*
 * Turns the strings and limits of the current GL context into a gl_capabilities value, logging
 * much of what it finds. gl_detect_capabilities settles the version first, since GLES3 answers
 * some questions without an extension query; the others go through gl_query_extension, which
 * searches the GL's extension string. The strings and limits can only be read while a context is
 * current. gl_check_error stands apart and reads the GL's error flag.
 */
#include "gfx/common/gl_capabilities.h"

#include "runtime/config/settings.h"
#include "runtime/log.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstring>
#include <utility>

namespace {

const char *gl_string(GLenum name)
{
    const auto *text = reinterpret_cast<const char *>(glGetString(name));
    // glGetString gives null on failure. The empty string keeps strstr, sscanf and the log's %s
    // valid, and makes an extension query come out false.
    return text ? text : "";
}

bool is_gles3()
{
    unsigned major = 0, minor = 0;
    // "OpenGL ES 3.2" yields two numbers and major 3, so true; "OpenGL ES 2.0" fails on the major,
    // and a string without this prefix yields no number at all.
    return std::sscanf(gl_string(GL_VERSION), "OpenGL ES %u.%u", &major, &minor) == 2 && major >= 3;
}

bool detect_bgra()
{
    // That renderer names the extension but gets it wrong.
    if (gl_query_extension("BGRA8888") && !std::strstr(gl_string(GL_RENDERER), "VideoCore")) {
        KESTA_LOG("[GL]: BGRA8888 extension found for GLES.\n");
        return true;
    }
    KESTA_WARN("[GL]: GLES implementation does not have BGRA8888 extension.\n"
               "32-bit path will require conversion.\n");
    return false;
}

bool detect_unpack_row_length()
{
    const bool found = gl_query_extension("GL_EXT_unpack_subimage");
    if (found)
        KESTA_LOG("[GL]: Extension GL_EXT_unpack_subimage, can copy textures faster using "
                  "UNPACK_ROW_LENGTH.\n");
    return found;
}

} // namespace

bool gl_query_extension(const char *name)
{
    // A plain substring search, which is why callers may give a name with or without its "GL_"
    // prefix.
    const bool found = std::strstr(gl_string(GL_EXTENSIONS), name);
    KESTA_LOG("Querying GL extension: %s => %s\n", name, found ? "exists" : "doesn't exist");
    return found;
}

gl_capabilities gl_detect_capabilities()
{
    KESTA_LOG("[GL]: Vendor: %s, Renderer: %s.\n", gl_string(GL_VENDOR), gl_string(GL_RENDERER));
    KESTA_LOG("[GL]: Version: %s.\n", gl_string(GL_VERSION));
    const bool gles3 = is_gles3();
    if (gles3) {
        KESTA_LOG("[GL]: GLES3 or newer detected. Auto-enabling some extensions.\n");
    } else { // only for the log: they explain a lookup texture of odd size that will not repeat
        gl_query_extension("ARB_texture_non_power_of_two");
        gl_query_extension("OES_texture_npot");
    }

    GLint max_texture_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture_size);
    // With GLES3 the || skips the row length and sRGB queries, while BGRA is queried on either
    // version. The user's setting turns sRGB off even where the GL has it.
    return {
        .bgra = detect_bgra(),
        .unpack_row_length = gles3 || detect_unpack_row_length(),
        .srgb_fbo = (gles3 || gl_query_extension("EXT_sRGB")) &&
                    !config_get_ptr()->video.force_srgb_disable,
        .max_texture_size = static_cast<unsigned>(max_texture_size),
    };
}

bool gl_check_error()
{
    constexpr std::pair<GLenum, const char *> known[] = {
        {GL_INVALID_ENUM, "Invalid enum"},
        {GL_INVALID_VALUE, "Invalid value"},
        {GL_INVALID_OPERATION, "Invalid operation"},
        {GL_OUT_OF_MEMORY, "Out of memory"},
    };
    const GLenum error = glGetError();
    if (error == GL_NO_ERROR)
        return true;
    for (const auto &[code, text] : known) {
        if (code == error)
            KESTA_ERR("GL: %s.\n", text);
    }
    KESTA_ERR("Non specified GL error.\n");
    return false;
}
