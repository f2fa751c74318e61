/*
 * Converts shader presets between their key-and-value file form and a video_shader record, and
 * gathers the parameters that the shader sources declare. Reading takes the passes, then the
 * textures, then the imports, and stops at the first malformed entry. Keys of a pass end in its
 * number, while keys of a texture or import begin with an id taken from a semicolon list. Relative
 * paths have to be resolved before the parameters, because collecting those opens the source
 * files.
 */
#include "gfx/video_shader_parse.h"

#include "runtime/log.h"
#include "ruzidaze-common/file/config_file.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-common/string/string_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

namespace {

// The file's words for each enumeration, in the order of its values.
using names_t = std::span<const std::string_view>;
// Reading turns a word's position into the enumeration's value and writing uses the value as an
// index, so both must change together. "repeat" stands at position 2, which is KESTA_WRAP_REPEAT.
constexpr std::string_view wrap_names[] = {"clamp_to_border", "clamp_to_edge", "repeat",
                                           "mirrored_repeat"};
constexpr std::string_view scale_names[] = {"source", "absolute", "viewport"};
constexpr std::string_view semantic_names[] = {
    "capture",          "capture_previous",    "transition",
    "transition_count", "transition_previous", "python"};

constexpr std::string_view LIST_SEPARATOR = ";";
// The widths in parse_declaration()'s format string repeat this number and must change with it, or
// its buffers no longer fit.
constexpr size_t NAME_LIMIT = 63; // of an alias, and of a parameter's id and description

// The match is exact. "viewport" is found at position 2 of scale_names and becomes
// KESTA_SCALE_VIEWPORT; an unknown word gives an empty result, and the caller decides whether that
// is an error.
template <typename Enum> std::optional<Enum> value_named(names_t names, std::string_view name)
{
    const auto found = std::ranges::find(names, name);
    if (found == names.end())
        return std::nullopt;
    return static_cast<Enum>(found - names.begin());
}

// One direction of a pass's scale.
struct scale_axis {
    // The pointers to members let parse_axis() and write_axis() serve both directions with the
    // same code.
    std::string_view suffix; // of its keys
    gfx_scale_type gfx_fbo_scale::*type;
    float gfx_fbo_scale::*factor;
    unsigned gfx_fbo_scale::*pixels;

    // For pass 2 the horizontal axis has the keys "scale_type_x2" and "scale_x2".
    std::string type_key(const std::string &n) const { return "scale_type" + key_tail(n); }
    std::string size_key(const std::string &n) const { return "scale" + key_tail(n); }
    std::string key_tail(const std::string &n) const { return std::string(suffix) + n; }
};

constexpr scale_axis axes[] = {
    {"_x", &gfx_fbo_scale::type_x, &gfx_fbo_scale::scale_x, &gfx_fbo_scale::abs_x},
    {"_y", &gfx_fbo_scale::type_y, &gfx_fbo_scale::scale_y, &gfx_fbo_scale::abs_y},
};

// ---- Reading. `n` is the pass's number as its keys spell it.

string_list read_list(const config_file_t &conf, std::string_view key, size_t most)
{
    std::string text;
    config_get_string(conf, key, text);
    string_list names = string_split(text, LIST_SEPARATOR);
    // Names beyond the limit are dropped without a message. The minimum matters: a plain resize
    // would pad a short list with empty names.
    names.resize(std::min(names.size(), most));
    return names;
}

gfx_filter_type read_filter(const config_file_t &conf, const std::string &key)
{
    bool linear;
    // A missing key is not the same as false: it leaves the choice open, while false asks for
    // nearest filtering.
    if (!config_get_bool(conf, key, linear))
        return KESTA_FILTER_UNSPEC;
    return linear ? KESTA_FILTER_LINEAR : KESTA_FILTER_NEAREST;
}

gfx_wrap_type read_wrap(const config_file_t &conf, const std::string &key)
{
    std::string name;
    if (!config_get_string(conf, key, name))
        return KESTA_WRAP_DEFAULT;
    // An unknown word only costs a warning and the default, unlike an unknown scale type, which
    // rejects the preset.
    if (const auto wrap = value_named<gfx_wrap_type>(wrap_names, name))
        return *wrap;
    KESTA_WARN("Invalid wrapping type %s. Valid ones are: clamp_to_border (default), "
               "clamp_to_edge, repeat and mirrored_repeat. Falling back to default.\n",
               name.c_str());
    return KESTA_WRAP_DEFAULT;
}

bool parse_axis(const config_file_t &conf, const std::string &n, const scale_axis &axis,
                gfx_fbo_scale &scale)
{
    // The record itself starts at 0, which would give an empty framebuffer, so an axis without a
    // size starts from a factor of 1.
    scale.*axis.factor = 1;
    std::string name;
    // The type for both directions is tried first, and the axis's own key counts only without it.
    const bool typed = config_get_string(conf, "scale_type" + n, name) ||
                       config_get_string(conf, axis.type_key(n), name);
    // An axis without a type follows the pass's input. With only "scale_type_x0" given as
    // "viewport", the width follows the viewport and the height stays a factor of the input.
    const auto type = typed ? value_named<gfx_scale_type>(scale_names, name) : KESTA_SCALE_INPUT;
    if (!type) {
        KESTA_ERR("Invalid attribute.\n");
        return false;
    }
    scale.*axis.type = *type;

    // The size for both directions wins, but is not meant for one whose type is not given.
    const bool shared = typed && config_entry_exists(conf, "scale" + n);
    const std::string key = shared ? "scale" + n : axis.size_key(n);
    // Absolute sizes are whole pixels in an unsigned field, so a negative number is raised to 0
    // instead of wrapping: -5 becomes 0. The other types read a factor.
    if (*type != KESTA_SCALE_ABSOLUTE)
        config_get_float(conf, key, scale.*axis.factor);
    else if (int pixels; config_get_int(conf, key, pixels))
        scale.*axis.pixels = std::max(pixels, 0);
    return true;
}

bool parse_scale(const config_file_t &conf, const std::string &n, gfx_fbo_scale &scale)
{
    const auto has_type = [&](const scale_axis &axis) {
        return config_entry_exists(conf, axis.type_key(n));
    };
    // One type key of any of the three kinds is enough. A size alone does not count: a preset with
    // just "scale0" leaves pass 0 without a scale.
    scale.valid =
        config_entry_exists(conf, "scale_type" + n) || std::ranges::any_of(axes, has_type);
    // Having no scale is a success. Otherwise x is read before y, and a bad type on x ends the
    // reading before y is looked at.
    return !scale.valid || std::ranges::all_of(axes, [&](const scale_axis &axis) {
        return parse_axis(conf, n, axis, scale);
    });
}

bool video_shader_parse_pass(const config_file_t &conf, video_shader_pass &pass, unsigned index)
{
    const std::string n = std::to_string(index);
    // The source path is the one key that a pass cannot do without.
    if (!config_get_path(conf, "shader" + n, pass.source.path)) {
        KESTA_ERR("Couldn't parse shader source (shader%u).\n", index);
        return false;
    }
    pass.filter = read_filter(conf, "filter_linear" + n);
    pass.wrap = read_wrap(conf, "wrap_mode" + n);
    config_get_uint(conf, "frame_count_mod" + n, pass.frame_count_mod);
    config_get_bool(conf, "srgb_framebuffer" + n, pass.fbo.srgb_fbo);
    config_get_bool(conf, "float_framebuffer" + n, pass.fbo.fp_fbo);
    config_get_bool(conf, "mipmap_input" + n, pass.mipmap);
    // A name that is too long is dropped whole, not cut: 63 characters stay, 64 leave the pass
    // without an alias.
    if (config_get_string(conf, "alias" + n, pass.alias) && pass.alias.size() > NAME_LIMIT)
        pass.alias.clear();
    return parse_scale(conf, n, pass.fbo);
}

bool video_shader_parse_textures(const config_file_t &conf, video_shader &shader)
{
    for (const string_list_elem &name : read_list(conf, "textures", GFX_MAX_TEXTURES)) {
        // The entry joins the record before it is checked, so after a failure the record holds a
        // half-filled texture and should not be used.
        video_shader_lut &lut = shader.lut.emplace_back();
        lut.id = name.data;
        // The listed name is itself the key of the path. With "textures" set to "noise;mask", the
        // file needs the keys "noise" and "mask", and "noise_linear" belongs to the first.
        if (!config_get_string(conf, lut.id, lut.path)) {
            KESTA_ERR("Cannot find path to texture \"%s\" ...\n", lut.id.c_str());
            return false;
        }
        lut.filter = read_filter(conf, lut.id + "_linear");
        lut.wrap = read_wrap(conf, lut.id + "_wrap_mode");
        config_get_bool(conf, lut.id + "_mipmap", lut.mipmap);
    }
    return true;
}

// The next two give what is wrong with the import, or null.
const char *parse_import_source(const config_file_t &conf, state_tracker_uniform_info &import)
{
    // The input slot is looked at first, so it wins over a memory address when both are given. A
    // slot other than 1 or 2 is an error and does not fall back to the address.
    if (unsigned slot; config_get_uint(conf, import.id + "_input_slot", slot)) {
        if (slot != 1 && slot != 2)
            return "Invalid input slot for import.\n";
        import.ram_type = slot == 1 ? KESTA_STATE_INPUT_SLOT1 : KESTA_STATE_INPUT_SLOT2;
    } else if (config_get_hex(conf, import.id + "_wram", import.addr)) {
        import.ram_type = KESTA_STATE_WRAM;
    } else {
        return "No address assigned to semantic.\n";
    }
    return nullptr;
}

const char *parse_import(const config_file_t &conf, state_tracker_uniform_info &import)
{
    std::string semantic;
    if (!config_get_string(conf, import.id + "_semantic", semantic))
        return "No semantic for import variable.\n";
    const auto type = value_named<state_tracker_type>(semantic_names, semantic);
    if (!type)
        return "Invalid semantic.\n";
    import.type = *type;

    // The mask and the comparison value are optional. Each goes through a local, so the record's
    // default is replaced only when the key was read.
    if (unsigned mask; config_get_hex(conf, import.id + "_mask", mask))
        import.mask = mask;
    if (unsigned equal; config_get_hex(conf, import.id + "_equal", equal))
        import.equal = equal;
    // A Python variable needs neither an address nor a slot; the state tracker delivers 0 for it.
    return *type == KESTA_STATE_PYTHON ? nullptr : parse_import_source(conf, import);
}

bool video_shader_parse_imports(const config_file_t &conf, video_shader &shader)
{
    // Without this key the script's path and class are not read either.
    if (!config_entry_exists(conf, "imports"))
        return true;
    for (const string_list_elem &name : read_list(conf, "imports", GFX_MAX_VARIABLES)) {
        state_tracker_uniform_info &import = shader.variable.emplace_back();
        import.id = name.data;
        // The messages bring their own line breaks.
        if (const char *error = parse_import(conf, import)) {
            KESTA_ERR("%s", error);
            return false;
        }
    }
    config_get_path(conf, "import_script", shader.script_path);
    config_get_string(conf, "import_script_class", shader.script_class);
    return true;
}

// ---- Parameters

video_shader_parameter *find_parameter(video_shader &shader, std::string_view id)
{
    // The result points into the vector, so it must not be kept across a push_back.
    const auto found = std::ranges::find(shader.parameters, id, &video_shader_parameter::id);
    return found == shader.parameters.end() ? nullptr : &*found;
}

std::optional<video_shader_parameter> parse_declaration(const std::string &line)
{
    constexpr int WITHOUT_STEP = 5;
    constexpr float DEFAULT_STEP = 0.1f; // of the range
    char id[NAME_LIMIT + 1], desc[NAME_LIMIT + 1];
    video_shader_parameter parameter;
    // The line must begin with the '#', as the format skips no blanks before it. An id or
    // description of more than 63 characters is not cut: the next part of the format then fails to
    // match, and the declaration is refused for having too few items. An empty description fails
    // in the same way.
    const int items =
        std::sscanf(line.c_str(), "#pragma parameter %63s \"%63[^\"]\" %f %f %f %f", id, desc,
                    &parameter.initial, &parameter.minimum, &parameter.maximum, &parameter.step);
    if (items < WITHOUT_STEP)
        return std::nullopt;
    if (items == WITHOUT_STEP)
        parameter.step = (parameter.maximum - parameter.minimum) * DEFAULT_STEP;
    parameter.id = id;
    parameter.desc = desc;
    parameter.current = parameter.initial;
    return parameter;
}

void collect_parameters(video_shader &shader, const std::string &path)
{
    std::string source;
    // A source that cannot be read adds no parameters and raises no error here.
    if (!zelto_try_read_file(path, source))
        return;
    for (const string_list_elem &line : string_split(source, "\n")) {
        const auto found = parse_declaration(line.data);
        // The first declaration of an id wins, also across passes, so the order of the passes
        // decides whose range and description apply. Once the limit is reached, further ones are
        // skipped.
        if (!found || find_parameter(shader, found->id) ||
            shader.parameters.size() == GFX_MAX_PARAMETERS)
            continue;
        KESTA_LOG("Found #pragma parameter %s (%s) %f %f %f %f\n", found->desc.c_str(),
                  found->id.c_str(), found->initial, found->minimum, found->maximum, found->step);
        shader.parameters.push_back(*found);
    }
}

void apply_parameter_value(const config_file_t &conf, video_shader &shader, const std::string &id)
{
    // The preset's number goes straight into `current` and is not limited here to the declared
    // minimum and maximum. Neither problem below stops the preset from loading.
    video_shader_parameter *parameter = find_parameter(shader, id);
    if (!parameter)
        KESTA_WARN("[CGP/GLSLP]: Parameter %s is set in the preset, but no shader uses this "
                   "parameter, ignoring.\n",
                   id.c_str());
    else if (!config_get_float(conf, id, parameter->current))
        KESTA_WARN("[CGP/GLSLP]: Parameter %s is not set in preset.\n", id.c_str());
}

// ---- Writing

template <typename Record>
void write_list(config_file_t &conf, std::string_view key, const std::vector<Record> &records)
{
    std::string ids;
    // The separator goes in front of every id after the first: "a" and "b" become "a;b".
    for (const Record &record : records)
        ids.append(ids.empty() ? "" : LIST_SEPARATOR).append(record.id);
    // An empty list writes no key, and video_shader_parse_imports() takes a missing key to mean no
    // imports.
    if (!records.empty())
        config_set_string(conf, key, ids);
}

void write_filter(config_file_t &conf, const std::string &key, gfx_filter_type filter)
{
    // The open choice is written as no key at all, because read_filter() would take a written
    // false for nearest filtering.
    if (filter != KESTA_FILTER_UNSPEC)
        config_set_bool(conf, key, filter == KESTA_FILTER_LINEAR);
}

void write_axis(config_file_t &conf, const std::string &n, const scale_axis &axis,
                const gfx_fbo_scale &scale)
{
    // The scale is always written for each axis. A preset read with "scale_type0" is saved with
    // "scale_type_x0" and "scale_type_y0", which read back to the same record.
    config_set_string(conf, axis.type_key(n), scale_names[scale.*axis.type]);
    if (scale.*axis.type == KESTA_SCALE_ABSOLUTE)
        config_set_int(conf, axis.size_key(n), scale.*axis.pixels);
    else
        config_set_float(conf, axis.size_key(n), scale.*axis.factor);
}

void write_pass(config_file_t &conf, const video_shader_pass &pass, const std::string &n)
{
    config_set_string(conf, "shader" + n, pass.source.path);
    write_filter(conf, "filter_linear" + n, pass.filter);
    config_set_string(conf, "wrap_mode" + n, wrap_names[pass.wrap]);
    if (pass.frame_count_mod)
        config_set_uint64(conf, "frame_count_mod" + n, pass.frame_count_mod);
    config_set_bool(conf, "mipmap_input" + n, pass.mipmap);
    config_set_string(conf, "alias" + n, pass.alias);
    config_set_bool(conf, "float_framebuffer" + n, pass.fbo.fp_fbo);
    config_set_bool(conf, "srgb_framebuffer" + n, pass.fbo.srgb_fbo);
    // Any type key would make the scale valid on the next reading, so a pass without a scale must
    // write none.
    if (pass.fbo.valid) {
        for (const scale_axis &axis : axes)
            write_axis(conf, n, axis, pass.fbo);
    }
}

void write_lut(config_file_t &conf, const video_shader_lut &lut)
{
    config_set_string(conf, lut.id, lut.path);
    write_filter(conf, lut.id + "_linear", lut.filter);
    config_set_string(conf, lut.id + "_wrap_mode", wrap_names[lut.wrap]);
    config_set_bool(conf, lut.id + "_mipmap", lut.mipmap);
}

void write_import(config_file_t &conf, const state_tracker_uniform_info &import)
{
    config_set_string(conf, import.id + "_semantic", semantic_names[import.type]);
    config_set_hex(conf, import.id + "_mask", import.mask);
    config_set_hex(conf, import.id + "_equal", import.equal);
    // Mirrors parse_import_source(): one source key at most, and none for KESTA_STATE_NONE.
    if (import.ram_type == KESTA_STATE_WRAM)
        config_set_hex(conf, import.id + "_wram", import.addr);
    else if (import.ram_type != KESTA_STATE_NONE)
        config_set_int(conf, import.id + "_input_slot",
                       import.ram_type == KESTA_STATE_INPUT_SLOT1 ? 1 : 2);
}

} // namespace

bool video_shader_read_conf_cgp(const config_file_t &conf, video_shader &shader)
{
    // Starts from the defaults, since optional keys may be missing and the texture and import
    // lists are only ever appended to.
    shader = {};
    shader.type = KESTA_SHADER_CG; // the format is the same for every language
    unsigned count;
    if (!config_get_uint(conf, "shaders", count)) {
        KESTA_ERR("Cannot find \"shaders\" param.\n");
        return false;
    }
    if (count == 0) {
        KESTA_ERR("Need to define at least 1 shader.\n");
        return false;
    }
    config_get_int(conf, "feedback_pass", shader.feedback_pass);

    // The array holds 24 passes, so a preset that asks for 30 gets its first 24 and the keys from
    // "shader24" on are not read.
    shader.passes = std::min(count, GFX_MAX_SHADERS);
    for (unsigned index = 0; index < shader.passes; index++) {
        if (!video_shader_parse_pass(conf, shader.pass[index], index))
            return false;
    }
    return video_shader_parse_textures(conf, shader) && video_shader_parse_imports(conf, shader);
}

void video_shader_resolve_relative(video_shader &shader, std::string_view ref_path)
{
    const auto resolve = [ref_path](std::string &path) {
        // An empty path means that none was given, and it must stay empty: the writer tests the
        // script path for that.
        if (!path.empty())
            path = fill_pathname_resolve_relative(ref_path, path);
    };
    for (unsigned index = 0; index < shader.passes; index++)
        resolve(shader.pass[index].source.path);
    for (video_shader_lut &lut : shader.lut)
        resolve(lut.path);
    resolve(shader.script_path);
}

void video_shader_resolve_parameters(const config_file_t *conf, video_shader &shader)
{
    shader.parameters.clear();
    // The declarations of all passes come before the preset's values, because a value can only be
    // applied to a parameter that is already known.
    for (unsigned index = 0; index < shader.passes; index++)
        collect_parameters(shader, shader.pass[index].source.path);
    // Without a preset, each parameter stays at its declared initial value.
    if (!conf)
        return;
    for (const string_list_elem &id : read_list(*conf, "parameters", SIZE_MAX))
        apply_parameter_value(*conf, shader, id.data);
}

void video_shader_write_conf_cgp(config_file_t &conf, const video_shader &shader)
{
    config_set_int(conf, "shaders", shader.passes);
    if (shader.feedback_pass >= 0)
        config_set_int(conf, "feedback_pass", shader.feedback_pass);
    for (unsigned index = 0; index < shader.passes; index++)
        write_pass(conf, shader.pass[index], std::to_string(index));

    // The reader finds the values only through this list of ids.
    write_list(conf, "parameters", shader.parameters);
    // Only the current value is saved. Range, step and description come from the shader sources
    // each time the parameters are resolved.
    for (const video_shader_parameter &parameter : shader.parameters)
        config_set_float(conf, parameter.id, parameter.current);

    write_list(conf, "textures", shader.lut);
    for (const video_shader_lut &lut : shader.lut)
        write_lut(conf, lut);

    if (!shader.script_path.empty())
        config_set_string(conf, "import_script", shader.script_path);
    if (!shader.script_class.empty())
        config_set_string(conf, "import_script_class", shader.script_class);

    write_list(conf, "imports", shader.variable);
    for (const state_tracker_uniform_info &import : shader.variable)
        write_import(conf, import);
}

kesta_shader_type video_shader_parse_type(const char *path, kesta_shader_type fallback)
{
    // A preset and a single shader of the same language give the same answer, so this cannot tell
    // the two apart.
    const std::string_view extension = path ? path_get_extension(path) : "";
    if (extension == "cg" || extension == "cgp")
        return KESTA_SHADER_CG;
    if (extension == "glsl" || extension == "glslp")
        return KESTA_SHADER_GLSL;
    if (extension == "slang" || extension == "slangp")
        return KESTA_SHADER_SLANG;
    return fallback;
}
