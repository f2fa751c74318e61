// One GLSL program: compiling it, and finding what it wants to be given. A shader file holds both
// stages, told apart by the VERTEX and FRAGMENT macros.
#pragma once

#include "gfx/video_shader_driver.h"

#include <GLES2/gl2.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The location of what a program does not use. Setting a uniform there does nothing.
inline constexpr GLint GLSL_ABSENT = -1;

// Where a program takes one of the textures that come with a frame.
struct shader_uniforms_frame {
    GLint texture = GLSL_ABSENT;
    GLint input_size = GLSL_ABSENT;
    GLint texture_size = GLSL_ABSENT;
    GLint tex_coord = GLSL_ABSENT; // an attribute
};

struct shader_uniforms {
    // Attributes.
    GLint tex_coord = GLSL_ABSENT;
    GLint vertex_coord = GLSL_ABSENT;
    GLint color = GLSL_ABSENT;
    GLint lut_tex_coord = GLSL_ABSENT;

    GLint mvp = GLSL_ABSENT;
    GLint input_size = GLSL_ABSENT;
    GLint output_size = GLSL_ABSENT;
    GLint texture_size = GLSL_ABSENT;
    GLint frame_count = GLSL_ABSENT;
    GLint frame_direction = GLSL_ABSENT;

    shader_uniforms_frame orig;
    shader_uniforms_frame feedback;
    std::vector<shader_uniforms_frame> pass; // one for each earlier pass
    std::array<shader_uniforms_frame, GFX_MAX_PREV_TEXTURES> prev;

    // In the order of the preset's lists.
    std::vector<GLint> lut_texture;
    std::vector<GLint> parameter;
    std::vector<GLint> variable;
};

// The sources of the stock program, which shows a texture as it is, and of the one that multiplies
// it by the vertex colour.
extern const std::string_view glsl_stock_source;
extern const std::string_view glsl_stock_blend_source;

// Gives 0, with the reason logged, on failure. `defines` go before the source; `index` names the
// program in the log.
GLuint gl_glsl_compile_program(std::string source, std::string_view defines, unsigned index);

// The locations in the program of the given slot.
shader_uniforms gl_glsl_find_uniforms(GLuint program, const video_shader &shader, unsigned slot);
