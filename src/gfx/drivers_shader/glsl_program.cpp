#include "gfx/drivers_shader/glsl_program.h"

#include "runtime/log.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>

// The fragment stage takes only the colour from the texture and sets alpha to 1, so alpha in the
// texture has no effect here.
const std::string_view glsl_stock_source = R"(
#ifdef VERTEX
attribute vec2 TexCoord;
attribute vec2 VertexCoord;
uniform mat4 MVPMatrix;
varying vec2 place;
void main()
{
    gl_Position = MVPMatrix * vec4(VertexCoord, 0.0, 1.0);
    place = TexCoord;
}
#else
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D Texture;
varying vec2 place;
void main()
{
    gl_FragColor = vec4(texture2D(Texture, place).rgb, 1.0);
}
#endif
)";

// Unlike the stock program, this one keeps the texture's alpha and multiplies it by the vertex
// alpha. The varyings stand outside the #ifdef because both stages must declare them alike.
const std::string_view glsl_stock_blend_source = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 place;
varying vec4 tint;
#ifdef VERTEX
attribute vec2 TexCoord;
attribute vec2 VertexCoord;
attribute vec4 Color;
uniform mat4 MVPMatrix;
void main()
{
    gl_Position = MVPMatrix * vec4(VertexCoord, 0.0, 1.0);
    place = TexCoord;
    tint = Color;
}
#else
uniform sampler2D Texture;
void main()
{
    gl_FragColor = tint * texture2D(Texture, place);
}
#endif
)";

namespace {

constexpr size_t npos = std::string::npos;

struct stage_kind {
    GLenum type;
    const char *name;
    std::string_view defines;
};

// Both stages get the same source, so these macros alone decide which main() is compiled.
// PARAMETER_UNIFORM is defined in both.
constexpr stage_kind stages[] = {
    {GL_VERTEX_SHADER, "vertex", "#define VERTEX\n#define PARAMETER_UNIFORM\n"},
    {GL_FRAGMENT_SHADER, "fragment", "#define FRAGMENT\n#define PARAMETER_UNIFORM\n"},
};

// Overwrites the source with blanks from `start` to the end of that line, and gives what was there.
std::string take_rest_of_line(std::string &source, size_t start)
{
    // On a last line without a newline, find gives npos. The count is then still larger than what
    // is left, so substr takes all of it.
    std::string taken = source.substr(start, source.find('\n', start) - start);
    // The text keeps its length and its newlines, so offsets stay valid and the line numbers in
    // compiler messages do not shift.
    source.replace(start, taken.size(), taken.size(), ' ');
    return taken;
}

// Their descriptions are in double quotes, which GLSL does not allow even in a pragma.
void blank_parameter_pragmas(std::string &source)
{
    for (size_t at = 0; (at = source.find("#pragma parameter", at)) != npos;)
        take_rest_of_line(source, at);
}

// Where the first thing that is neither white space nor a comment starts, or npos.
size_t find_first_token(std::string_view source)
{
    size_t at = 0;
    // Each round skips white space and then at most one comment. A comment that is never closed
    // makes `at` npos, which ends the loop with nothing found.
    while ((at = source.find_first_not_of(STRING_WHITESPACE, at)) != npos) {
        const std::string_view opening = source.substr(at, 2);
        if (opening != "//" && opening != "/*")
            break;
        const std::string_view closing = opening == "//" ? "\n" : "*/";
        at = source.find(closing, at + opening.size());
        if (at != npos)
            at += closing.size();
    }
    return at;
}

// Nothing may come before a version line, so it has to move in front of our defines.
std::string take_version_line(std::string &source)
{
    // For "// note\n#version 100\n" the first token is at the #, and the result is "#version
    // 100\n". If any other token comes first, the source is left untouched and the result is
    // empty.
    const size_t at = find_first_token(source);
    if (at == npos || !std::string_view(source).substr(at).starts_with("#version"))
        return {};
    // The line was taken without its newline. Without a new one, the first #define would end up on
    // the version line.
    return take_rest_of_line(source, at) + "\n";
}

void log_info(const char *label, GLuint object, PFNGLGETSHADERIVPROC get_value,
              PFNGLGETSHADERINFOLOGPROC get_log)
{
    GLint size = 0;
    get_value(object, GL_INFO_LOG_LENGTH, &size);
    // The length that GL gives includes the closing null, so 1 also means an empty log.
    if (size <= 1)
        return;
    std::string text(size, '\0');
    get_log(object, size, nullptr, text.data());
    KESTA_LOG("%s log: %s\n", label, text.c_str());
}

bool attach_stage(GLuint program, GLenum type, const std::string &text)
{
    const GLuint stage = glCreateShader(type);
    const char *source = text.c_str();
    glShaderSource(stage, 1, &source, nullptr);
    glCompileShader(stage);
    log_info("Shader", stage, glGetShaderiv, glGetShaderInfoLog);

    GLint compiled = GL_FALSE;
    // The log may hold mere warnings, so only the compile status decides.
    glGetShaderiv(stage, GL_COMPILE_STATUS, &compiled);
    if (compiled)
        glAttachShader(program, stage);
    glDeleteShader(stage); // an attached stage lives on until its program goes
    return compiled;
}

bool build_program(GLuint program, std::string &source, std::string_view defines, unsigned index)
{
    // Both steps change the source itself, so they run once, ahead of the loop, and both stages
    // get the cleaned text.
    blank_parameter_pragmas(source);
    const std::string version = take_version_line(source);
    for (const stage_kind &stage : stages) {
        KESTA_LOG("Found GLSL %s shader.\n", stage.name);
        std::string text = version;
        // The version must be first and the source last, so that the source sees the stage macro
        // and the caller's defines.
        text.append(stage.defines).append(defines).append(source);
        if (!attach_stage(program, stage.type, text)) {
            KESTA_ERR("Failed to compile %s shader #%u\n", stage.name, index);
            return false;
        }
    }

    KESTA_LOG("Linking GLSL program.\n");
    glLinkProgram(program);
    log_info("Linker", program, glGetProgramiv, glGetProgramInfoLog);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
        KESTA_ERR("Failed to link program #%u.\n", index);
    return linked;
}

// Older shaders put a prefix before every standard name.
GLint find_location(PFNGLGETUNIFORMLOCATIONPROC query, GLuint program, const std::string &name)
{
    // "Texture" is tried first and then "rubyTexture". A name that is in neither form stays
    // GLSL_ABSENT.
    const GLint location = query(program, name.c_str());
    return location != GLSL_ABSENT ? location : query(program, ("ruby" + name).c_str());
}

GLint find_uniform(GLuint program, const std::string &name)
{
    return find_location(glGetUniformLocation, program, name);
}

GLint find_attribute(GLuint program, const std::string &name)
{
    return find_location(glGetAttribLocation, program, name);
}

// A texture may have several names; for each location the first name that has it counts.
shader_uniforms_frame find_frame(GLuint program, std::initializer_list<std::string> names)
{
    // Each suffix is searched on its own, so the texture may be found under one name and its size
    // under another. Empty names must be skipped: the bare suffix "Texture" would match the pass's
    // own input.
    const auto first = [&](GLint (*find)(GLuint, const std::string &), const char *suffix) {
        GLint location = GLSL_ABSENT;
        for (const std::string &name : names) {
            if (location == GLSL_ABSENT && !name.empty())
                location = find(program, name + suffix);
        }
        return location;
    };
    return {
        .texture = first(find_uniform, "Texture"),
        .input_size = first(find_uniform, "InputSize"),
        .texture_size = first(find_uniform, "TextureSize"),
        .tex_coord = first(find_attribute, "TexCoord"),
    };
}

template <typename Record>
std::vector<GLint> find_by_id(GLuint program, const std::vector<Record> &records)
{
    std::vector<GLint> locations;
    // Absent ids are stored too, so that entry i always belongs to record i.
    for (const Record &record : records)
        locations.push_back(glGetUniformLocation(program, record.id.c_str()));
    return locations;
}

std::string numbered(const char *name, unsigned number)
{
    return name + std::to_string(number);
}

} // namespace

GLuint gl_glsl_compile_program(std::string source, std::string_view defines, unsigned index)
{
    const GLuint program = glCreateProgram();
    if (!program)
        return 0;
    if (!build_program(program, source, defines, index)) {
        glDeleteProgram(program);
        return 0;
    }
    // glUniform1i acts on the program in use, so this one is made current for a moment. The main
    // input is then always read from texture unit 0, and later code need not set it.
    glUseProgram(program);
    glUniform1i(find_uniform(program, "Texture"), 0);
    glUseProgram(0);
    return program;
}

shader_uniforms gl_glsl_find_uniforms(GLuint program, const video_shader &shader, unsigned slot)
{
    shader_uniforms found;
    found.tex_coord = find_attribute(program, "TexCoord");
    found.vertex_coord = find_attribute(program, "VertexCoord");
    found.color = find_attribute(program, "Color");
    found.lut_tex_coord = find_attribute(program, "LUTTexCoord");
    found.mvp = find_uniform(program, "MVPMatrix");
    found.input_size = find_uniform(program, "InputSize");
    found.output_size = find_uniform(program, "OutputSize");
    found.texture_size = find_uniform(program, "TextureSize");
    found.frame_count = find_uniform(program, "FrameCount");
    found.frame_direction = find_uniform(program, "FrameDirection");

    // PassPrev counts back from the current pass. In slot 3, PassPrev1 is pass 2, PassPrev2 is
    // pass 1 and PassPrev3 is the original frame. Below slot 2 the name is left empty and skipped.
    found.orig = find_frame(program, {"Orig", slot >= 2 ? numbered("PassPrev", slot) : ""});
    found.feedback = find_frame(program, {"Feedback"});
    // Slots 0 and 1 have no earlier pass, so the list stays empty. Passes count from 1 in the
    // names but from 0 in shader.pass, hence the - 1 for the alias.
    for (unsigned pass = 1; pass < slot; pass++)
        found.pass.push_back(
            find_frame(program, {numbered("Pass", pass), numbered("PassPrev", slot - pass),
                                 shader.pass[pass - 1].alias}));
    // The names run Prev, Prev1, Prev2 and so on: the first has no number.
    for (unsigned age = 0; age < found.prev.size(); age++)
        found.prev[age] = find_frame(program, {age == 0 ? "Prev" : numbered("Prev", age)});

    found.lut_texture = find_by_id(program, shader.lut);
    found.parameter = find_by_id(program, shader.parameters);
    found.variable = find_by_id(program, shader.variable);
    return found;
}
