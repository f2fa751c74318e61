// The GLSL backend: a program for each slot, and everything that the programs are given each frame.
#include "gfx/video_shader_driver.h"

#include "gfx/common/gl_texture.h"
#include "gfx/drivers_shader/glsl_program.h"
#include "runtime/core.h"
#include "runtime/log.h"
#include "runtime/rewind.h"
#include "ruzidaze-common/file/config_file.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/gfx/math/matrix_4x4.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// The stock program takes the slots before and after the passes, the blending one the last.
constexpr unsigned MAX_PASSES = VIDEO_SHADER_STOCK_BLEND - 2;

// A vertex buffer that remembers its content, so that an unchanged quad is not sent again.
struct cache_vbo {
    // 0 until the first upload, which creates the buffer. Slots that never draw have none.
    GLuint name = 0;
    std::vector<float> content;
};

// The two buffers are filled by different calls, set_coords and set_params. With a single one,
// each call would overwrite the other's data and the comparison with the old content would fail
// every time.
struct glsl_slot {
    GLuint program = 0;
    shader_uniforms uniforms;
    cache_vbo geometry;
    cache_vbo frame_coords; // of the textures that come with a frame
};

struct glsl_attrib {
    GLint loc;
    GLint size;    // floats a vertex
    size_t offset; // in bytes
};

// State shared by all operations. Pass p, counted from 0, is in slot p + 1, and the stock program
// is also in slot passes + 1. Setters work on the active slot, so gl_glsl_use has to come before
// them.
struct glsl_shader_data {
    video_shader shader;
    std::array<glsl_slot, GFX_MAX_SHADERS> slots;
    unsigned active_index = VIDEO_SHADER_STOCK;
    std::vector<GLuint> lut_textures;
    // Set only if the preset has variables.
    std::optional<state_tracker_t> state_tracker;

    // Attributes being gathered for one upload. The memory stays from frame to frame.
    std::vector<float> gathered_values;
    std::vector<glsl_attrib> gathered_attribs;
    // Locations whose arrays are switched on now, each listed once, so that disable_attribs can
    // undo exactly these.
    std::vector<GLint> enabled_attribs;

    glsl_slot &active() { return slots[active_index]; }
};

glsl_shader_data &backend(void *data)
{
    return *static_cast<glsl_shader_data *>(data);
}

// The slots around the preset's passes have no settings.
const video_shader_pass &pass_in(void *data, unsigned slot)
{
    // Static because a reference to it is returned.
    static const video_shader_pass plain;
    const video_shader &shader = backend(data).shader;
    // With 3 passes, slots 1 to 3 give pass[0] to pass[2], while slots 0 and 4 give the plain
    // settings.
    return slot >= 1 && slot <= shader.passes ? shader.pass[slot - 1] : plain;
}

// ---- Attributes

void gather_attrib(glsl_shader_data &glsl, GLint location, const float *values, unsigned size,
                   unsigned vertices)
{
    // Something that is skipped takes no room in the buffer.
    if (location == GLSL_ABSENT || !values)
        return;
    std::vector<float> &all = glsl.gathered_values;
    // The offset has to be taken before the values are appended. With 4 vertices, a first
    // attribute of 2 floats fills 32 bytes, so the next one gets offset 32.
    glsl.gathered_attribs.push_back({location, GLint(size), all.size() * sizeof(float)});
    all.insert(all.end(), values, values + size * vertices);
}

void upload_attribs(glsl_shader_data &glsl, cache_vbo &vbo)
{
    // Without this, a program that uses none of the attributes would still get a buffer.
    if (glsl.gathered_attribs.empty())
        return;
    if (!vbo.name)
        glGenBuffers(1, &vbo.name);
    glBindBuffer(GL_ARRAY_BUFFER, vbo.name);
    // Only the values are compared. The layout may differ for the same values, so the pointers
    // below are set on every call.
    if (vbo.content != glsl.gathered_values) {
        vbo.content = glsl.gathered_values;
        glBufferData(GL_ARRAY_BUFFER, vbo.content.size() * sizeof(float), vbo.content.data(),
                     GL_STATIC_DRAW);
    }

    for (const glsl_attrib &attrib : glsl.gathered_attribs) {
        glEnableVertexAttribArray(attrib.loc);
        // Stride 0 means that one attribute's values lie back to back. As a buffer is bound, the
        // last argument is an offset into it and not an address.
        glVertexAttribPointer(attrib.loc, attrib.size, GL_FLOAT, GL_FALSE, 0,
                              reinterpret_cast<const void *>(attrib.offset));
        if (!std::ranges::count(glsl.enabled_attribs, attrib.loc))
            glsl.enabled_attribs.push_back(attrib.loc);
    }
    // The attributes have already noted their buffer, so they keep it after this.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Both lists must be empty before the next gathering, since its offsets are counted from the
    // start of gathered_values.
    glsl.gathered_values.clear();
    glsl.gathered_attribs.clear();
}

void disable_attribs(glsl_shader_data &glsl)
{
    // Enabled arrays belong to the GL context and not to the program, so they would stay on for
    // the next program, which may not use those locations.
    for (const GLint location : glsl.enabled_attribs)
        glDisableVertexAttribArray(location);
    glsl.enabled_attribs.clear();
}

// ---- Uniforms

void set_size(GLint location, const std::array<float, 2> &size)
{
    if (location != GLSL_ABSENT)
        glUniform2fv(location, 1, size.data());
}

void set_float(GLint location, float value)
{
    if (location != GLSL_ABSENT)
        glUniform1f(location, value);
}

// Unit 0 is the pass's input. The others are handed out in order, to the samplers that exist.
void bind_sampler(GLint location, GLuint texture, unsigned &last_unit)
{
    if (location == GLSL_ABSENT)
        return;
    // The increment comes first, so the first sampler gets unit 1 and unit 0 keeps the input.
    // Absent samplers use up no unit.
    glActiveTexture(GL_TEXTURE0 + ++last_unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(location, last_unit);
}

void set_textures(glsl_shader_data &glsl, const video_shader_ctx_params &params)
{
    const shader_uniforms &uniforms = glsl.active().uniforms;
    unsigned last_unit = 0;
    // Both lists follow the order of the preset's LUTs, so one index serves for both.
    for (size_t lut = 0; lut < uniforms.lut_texture.size(); lut++)
        bind_sampler(uniforms.lut_texture[lut], glsl.lut_textures[lut], last_unit);

    const auto set_frame = [&](const shader_uniforms_frame &frame, const gfx_tex_info &info) {
        bind_sampler(frame.texture, info.tex, last_unit);
        set_size(frame.texture_size, info.tex_size);
        set_size(frame.input_size, info.input_size);
        // The coordinates are pairs, so 8 floats make 4 vertices. They are only gathered here and
        // go out in one upload after the last texture.
        gather_attrib(glsl, frame.tex_coord, info.coord.data(), 2, info.coord.size() / 2);
    };
    set_frame(uniforms.orig, *params.info);
    set_frame(uniforms.feedback, *params.feedback_info);
    // The program may know more or fewer passes than the caller supplies, so only those present on
    // both sides are set.
    for (size_t pass = 0; pass < std::min(uniforms.pass.size(), params.fbo_info.size()); pass++)
        set_frame(uniforms.pass[pass], params.fbo_info[pass]);
    for (size_t age = 0; age < std::min(uniforms.prev.size(), params.prev_info.size()); age++)
        set_frame(uniforms.prev[age], params.prev_info[age]);

    upload_attribs(glsl, glsl.active().frame_coords);
    // Later texture calls that do not choose a unit expect the input's unit to be active.
    if (last_unit)
        glActiveTexture(GL_TEXTURE0);
}

void set_preset_values(glsl_shader_data &glsl, unsigned frame_count)
{
    const shader_uniforms &uniforms = glsl.active().uniforms;
    const std::vector<video_shader_parameter> &parameters = glsl.shader.parameters;
    // The current values are read on each call, so a changed parameter shows up without compiling
    // again.
    for (size_t i = 0; i < std::min(uniforms.parameter.size(), parameters.size()); i++)
        set_float(uniforms.parameter[i], parameters[i].current);

    if (!glsl.state_tracker)
        return;
    // Slot 1 is the first pass. Later passes reuse the values from this update, so all passes of a
    // frame see the same state.
    if (glsl.active_index == 1) // once a frame
        state_tracker_update(&*glsl.state_tracker, frame_count);
    for (size_t i = 0; i < uniforms.variable.size(); i++)
        set_float(uniforms.variable[i], glsl.state_tracker->uniforms[i].value);
}

// glUniform calls reach the program in use, while the locations come from the active slot.
// gl_glsl_use sets both together and must have run before this.
void gl_glsl_set_params(void *data, const video_shader_ctx_params *params)
{
    glsl_shader_data &glsl = backend(data);
    const shader_uniforms &uniforms = glsl.active().uniforms;
    set_size(uniforms.input_size, params->input->input_size);
    set_size(uniforms.texture_size, params->input->tex_size);
    set_size(uniforms.output_size, {float(params->out_width), float(params->out_height)});

    unsigned frame_count = params->frame_counter;
    if (uniforms.frame_count != GLSL_ABSENT) {
        // A period of 0 means that the count does not wrap. With a period of 100, frame 205 is
        // given as 5.
        if (const unsigned period = pass_in(data, glsl.active_index).frame_count_mod)
            frame_count %= period;
        glUniform1i(uniforms.frame_count, frame_count);
    }
    if (uniforms.frame_direction != GLSL_ABSENT)
        glUniform1i(uniforms.frame_direction, state_manager_frame_is_reversed() ? -1 : 1);

    set_textures(glsl, *params);
    set_preset_values(glsl, frame_count);
}

// ---- Starting and stopping

// A single shader file, and the stock shader, count as presets of one pass.
bool load_preset(video_shader &shader, const char *path)
{
    if (!path) {
        KESTA_WARN("[GL]: Stock GLSL shaders will be used.\n");
        shader.passes = 1;
        return true;
    }

    const std::string_view extension = path_get_extension(path);
    // Stays null for every other extension, so anything but a readable glslp preset or a glsl file
    // ends in the error branch.
    const auto conf = extension == "glslp" ? config_file_new(path) : nullptr;
    if (extension == "glsl") {
        shader.passes = 1;
        shader.pass[0].source.path = path;
    } else if (conf && video_shader_read_conf_cgp(*conf, shader)) {
        // Paths in a preset are relative to the preset file, so they need its path to be opened
        // later.
        video_shader_resolve_relative(shader, path);
    } else {
        KESTA_ERR("[GL]: Failed to parse GLSL shader.\n");
        return false;
    }
    // The stock program goes into slot passes + 1. With this limit, that slot still lies below
    // VIDEO_SHADER_STOCK_BLEND, so the two never collide.
    if (shader.passes > MAX_PASSES) {
        KESTA_ERR("[GL]: The preset has %u passes, but at most %u are supported.\n", shader.passes,
                  MAX_PASSES);
        return false;
    }
    video_shader_resolve_parameters(conf.get(), shader);
    return true;
}

// Lets a shader tell whether the pass that it wants to sample is in the preset.
std::string alias_defines(const video_shader &shader)
{
    std::string defines;
    for (unsigned pass = 0; pass < shader.passes; pass++) {
        // A pass with the alias BLUR gives "#define BLUR_ALIAS". Passes without an alias add
        // nothing.
        if (!shader.pass[pass].alias.empty())
            defines += "#define " + shader.pass[pass].alias + "_ALIAS\n";
    }
    return defines;
}

// `index` is where the program is stored, and `position` is the slot it is treated as when its
// names are looked up. The stock programs pass position 0, so no earlier passes are searched for
// them.
bool fill_slot(glsl_shader_data &glsl, unsigned index, GLuint program, unsigned position)
{
    glsl.slots[index].program = program;
    if (program)
        glsl.slots[index].uniforms = gl_glsl_find_uniforms(program, glsl.shader, position);
    return program != 0;
}

bool compile_stock_programs(glsl_shader_data &glsl)
{
    const GLuint stock = gl_glsl_compile_program(std::string(glsl_stock_source), "", 0);
    // The result can be ignored, because the next call tests the same program.
    fill_slot(glsl, glsl.shader.passes + 1, stock, 0);
    if (fill_slot(glsl, VIDEO_SHADER_STOCK, stock, 0) &&
        fill_slot(glsl, VIDEO_SHADER_STOCK_BLEND,
                  gl_glsl_compile_program(std::string(glsl_stock_blend_source), "",
                                          VIDEO_SHADER_STOCK_BLEND),
                  0))
        return true;
    KESTA_ERR("GLSL stock programs failed to compile.\n");
    return false;
}

bool compile_passes(glsl_shader_data &glsl)
{
    const std::string defines = alias_defines(glsl.shader);
    for (unsigned pass = 0; pass < glsl.shader.passes; pass++) {
        const std::string &path = glsl.shader.pass[pass].source.path;
        // A pass without a path keeps this source, which is how the stock preset gets its single
        // pass.
        std::string source(glsl_stock_source);
        // An empty file is refused here, before it reaches the compiler.
        if (!path.empty() && (!zelto_read_file(path, source) || source.empty())) {
            KESTA_ERR("Failed to load GLSL shader: %s.\n", path.c_str());
            return false;
        }
        // The log counts passes from 0, as in the preset's list, while the slot and position are
        // one higher.
        const GLuint program = gl_glsl_compile_program(std::move(source), defines, pass);
        if (!fill_slot(glsl, pass + 1, program, pass + 1)) {
            KESTA_ERR("Failed to create GL program #%u.\n", pass);
            return false;
        }
    }
    return true;
}

bool load_luts(glsl_shader_data &glsl)
{
    if (gl_load_luts(glsl.shader, glsl.lut_textures))
        return true;
    KESTA_ERR("[GL]: Failed to load LUTs.\n");
    return false;
}

// Also called by gl_glsl_init when it fails halfway. Names that were never filled are 0, which the
// GL delete calls ignore.
void gl_glsl_deinit(void *data)
{
    // Takes ownership back from the raw pointer and frees the data on return, after the GL objects
    // are deleted.
    const std::unique_ptr<glsl_shader_data> glsl(&backend(data));
    glUseProgram(0);
    disable_attribs(*glsl);
    const GLuint stock = glsl->slots[VIDEO_SHADER_STOCK].program; // in two slots
    glDeleteProgram(stock);
    for (const glsl_slot &slot : glsl->slots) {
        // The stock program is in more than one slot, so it is deleted once above and skipped
        // here.
        if (slot.program != stock)
            glDeleteProgram(slot.program);
        glDeleteBuffers(1, &slot.geometry.name);
        glDeleteBuffers(1, &slot.frame_coords.name);
    }
    glDeleteTextures(glsl->lut_textures.size(), glsl->lut_textures.data());
}

void *gl_glsl_init(const char *path)
{
    auto *glsl = new glsl_shader_data;
    // The order matters. The preset comes first, because the pass count decides where the stock
    // program goes and the LUT, parameter and variable lists are what the uniform lookup runs
    // through. The first failure stops the chain.
    if (!load_preset(glsl->shader, path) || !compile_stock_programs(*glsl) ||
        !compile_passes(*glsl) || !load_luts(*glsl)) {
        gl_glsl_deinit(glsl);
        return nullptr;
    }
    if (!glsl->shader.variable.empty())
        glsl->state_tracker.emplace(core_memory(ZELTO_MEMORY_SYSTEM_RAM), glsl->shader.variable);
    return glsl;
}

// ---- The other operations

void gl_glsl_use(void *data, unsigned index)
{
    glsl_shader_data &glsl = backend(data);
    // An index out of range leaves the previous program and its attributes in use.
    if (index >= glsl.slots.size())
        return;
    // Must come before the switch, while the list still describes the program that is being left.
    disable_attribs(glsl);
    glsl.active_index = index;
    glUseProgram(glsl.active().program);
}

bool gl_glsl_filter_type(void *data, unsigned index, bool *smooth)
{
    // False means that the pass states no filter. *smooth is then left alone, so the caller's own
    // value stands.
    const gfx_filter_type filter = pass_in(data, index).filter;
    if (filter != KESTA_FILTER_UNSPEC)
        *smooth = filter == KESTA_FILTER_LINEAR;
    return filter != KESTA_FILTER_UNSPEC;
}

void gl_glsl_shader_scale(void *data, unsigned index, gfx_fbo_scale *scale)
{
    *scale = pass_in(data, index).fbo;
}

// Needs gl_glsl_use first, since both the locations and the buffer are those of the active slot.
// Arrays that are null, or that the program does not use, are skipped.
bool gl_glsl_set_coords(void *data, const gfx_coords *coords)
{
    glsl_shader_data &glsl = backend(data);
    const shader_uniforms &uniforms = glsl.active().uniforms;
    gather_attrib(glsl, uniforms.tex_coord, coords->tex_coord, 2, coords->vertices);
    gather_attrib(glsl, uniforms.vertex_coord, coords->vertex, 2, coords->vertices);
    gather_attrib(glsl, uniforms.color, coords->color, 4, coords->vertices);
    gather_attrib(glsl, uniforms.lut_tex_coord, coords->lut_tex_coord, 2, coords->vertices);
    upload_attribs(glsl, glsl.active().geometry);
    return true;
}

bool gl_glsl_set_mvp(void *data, const math_matrix_4x4 *matrix)
{
    const GLint location = backend(data).active().uniforms.mvp;
    // The matrix goes out untransposed, so its data must already be in column order.
    if (location != GLSL_ABSENT)
        glUniformMatrix4fv(location, 1, GL_FALSE, matrix->data.data());
    return true;
}

unsigned gl_glsl_get_prev_textures(void *data)
{
    // Gives the highest age in use plus one, over all slots. If one program reads only Prev2, the
    // result is 3, because the two newer frames count as well. Starting at `count` skips ages that
    // can no longer raise it.
    unsigned count = 0;
    for (const glsl_slot &slot : backend(data).slots) {
        for (unsigned age = count; age < slot.uniforms.prev.size(); age++) {
            if (slot.uniforms.prev[age].texture != GLSL_ABSENT)
                count = age + 1;
        }
    }
    return count;
}

bool gl_glsl_get_feedback_pass(void *data, unsigned *pass)
{
    // Negative means that no pass feeds back, and *pass is then left unchanged.
    const int feedback_pass = backend(data).shader.feedback_pass;
    if (feedback_pass >= 0)
        *pass = feedback_pass;
    return feedback_pass >= 0;
}

} // namespace

// .get_current_shader gives out the live preset and not a copy, so changes made through it reach
// the next set_params. All pointers from here end with .deinit.
const shader_backend_t gl_glsl_backend = {
    .init = gl_glsl_init,
    .deinit = gl_glsl_deinit,
    .set_params = gl_glsl_set_params,
    .use = gl_glsl_use,
    .num_shaders = [](void *data) { return backend(data).shader.passes; },
    .filter_type = gl_glsl_filter_type,
    .wrap_type = [](void *data, unsigned index) { return pass_in(data, index).wrap; },
    .shader_scale = gl_glsl_shader_scale,
    .set_coords = gl_glsl_set_coords,
    .set_mvp = gl_glsl_set_mvp,
    .get_prev_textures = gl_glsl_get_prev_textures,
    .get_feedback_pass = gl_glsl_get_feedback_pass,
    .mipmap_input = [](void *data, unsigned index) { return pass_in(data, index).mipmap; },
    .get_current_shader = [](void *data) { return &backend(data).shader; },
    .type = KESTA_SHADER_GLSL,
    .ident = "glsl",
};
