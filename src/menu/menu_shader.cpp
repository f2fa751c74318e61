/*
 * Moves shader setups between the menu's editable copy, preset files and the video driver.
 * menu_shader_manager_init fills the copy from the configured path or else from a "menu" preset,
 * and saving writes it out under a suffix chosen by the type that its passes share. Changes to the
 * running shader go through make_running, which also updates the video settings. Until
 * menu_shader_manager_init has run, unnamed presets are saved as "menu" and not under the
 * configuration's name.
 */
#include "menu/menu_shader.h"

#include "gfx/video_driver.h"
#include "gfx/video_shader_driver.h"
#include "menu/menu_driver.h"
#include "menu/menu_entries.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "ruzidaze-common/file/config_file.h"
#include "ruzidaze-common/file/file_path.h"

#include <algorithm>

namespace {

struct shader_language {
    kesta_shader_type type;
    std::string_view source_extension;
    std::string_view preset_suffix;
};

// In the order in which a "menu" preset is looked for.
constexpr shader_language LANGUAGES[] = {
    {KESTA_SHADER_GLSL, "glsl", ".glslp"},
    {KESTA_SHADER_CG, "cg", ".cgp"},
    {KESTA_SHADER_SLANG, "slang", ".slangp"},
};

constexpr std::string_view FALLBACK_NAME = "menu";

// What an applied preset is saved as, without its suffix.
std::string default_name(FALLBACK_NAME);

// Each configuration file has a preset of its own name.
std::string name_after_configuration()
{
    const kesta_path_t &paths = global_get_ptr()->path;
    // The core's own file counts only while the setting is on and its path is known; otherwise the
    // main configuration gives the name.
    if (config_get_ptr()->core_specific_config && !paths.core_specific_config.empty())
        return fill_short_pathname_representation(paths.core_specific_config);
    if (!paths.config.empty())
        return fill_short_pathname_representation(paths.config);
    return std::string(FALLBACK_NAME);
}

// False when the file cannot be opened. A malformed one leaves `shader` as it was, too.
bool read_preset(video_shader &shader, const std::string &path)
{
    const auto conf = path.empty() ? nullptr : config_file_new(path);
    if (!conf)
        return false;
    // Parsed into an object of its own and moved over only on success, so a half-read preset never
    // reaches `shader`. True therefore means that the file opened, not that its content was taken.
    const auto preset = std::make_unique<video_shader>();
    if (video_shader_read_conf_cgp(*conf, *preset)) {
        video_shader_resolve_relative(*preset, path);
        video_shader_resolve_parameters(conf.get(), *preset);
        shader = std::move(*preset);
    }
    return true;
}

// False when the path names neither a shader nor a preset.
bool read_configured(video_shader &shader, const std::string &path)
{
    for (const shader_language &language : LANGUAGES) {
        if (path_get_extension(path) == language.source_extension) {
            shader.pass[0].source.path = path;
            shader.passes = 1;
            return true;
        }
        if (path.ends_with(language.preset_suffix)) {
            // The result is dropped: a preset that cannot be opened still counts as configured, so
            // menu_shader_manager_init looks for no "menu" preset in its place.
            read_preset(shader, path);
            return true;
        }
    }
    return false;
}

// Shading stays off when the driver refuses the preset.
bool make_running(kesta_shader_type type, const std::string &path)
{
    video_settings &video = config_get_ptr()->video;
    // Switched off before the driver is asked. A refusal leaves the former shader_path in the
    // settings, and an empty path reaches the driver as null.
    video.shader_enable = false;
    if (!video_driver_set_shader(type, path.empty() ? nullptr : path.c_str()))
        return false;
    video.shader_path = path;
    video.shader_enable = true;
    return true;
}

std::string preset_file_name(std::string_view basename, kesta_shader_type type)
{
    // A suffix anywhere in the given name counts: "crt.cgp" stays as it is whatever the type,
    // while "crt" with GLSL becomes "crt.glslp". The test looks at `basename` alone, so
    // default_name gets a suffix in any case.
    const bool has_suffix = std::ranges::any_of(LANGUAGES, [&](const shader_language &language) {
        return basename.find(language.preset_suffix) != std::string_view::npos;
    });
    std::string name(basename.empty() ? default_name : basename);
    // The type must be one of LANGUAGES, or find returns the end and the access is out of range.
    // Callers pass a type from the table or one that menu_shader_manager_get_type has checked.
    if (!has_suffix)
        name += std::ranges::find(LANGUAGES, type, &shader_language::type)->preset_suffix;
    return name;
}

// The path that was written; empty when no directory took the file.
std::string write_preset(const config_file_t &conf, const std::string &name)
{
    const settings_t &settings = *config_get_ptr();
    const std::string &config = global_get_ptr()->path.config;
    // Tried in this order, and the first directory that takes the file wins; the last is the
    // folder of the main configuration file.
    for (const std::string &directory : {settings.video.shader_dir, settings.menu_config_directory,
                                         config.empty() ? config : fill_pathname_basedir(config)}) {
        if (directory.empty())
            continue;
        std::string path = fill_pathname_join(directory, name);
        if (config_file_write(conf, path)) {
            KESTA_LOG("Saved shader preset to %s.\n", path.c_str());
            return path;
        }
        KESTA_LOG("Failed writing shader preset to %s.\n", path.c_str());
    }
    KESTA_ERR("Failed to save shader preset. Make sure config directory and/or shader dir are "
              "writable.\n");
    return {};
}

} // namespace

video_shader *menu_shader_get()
{
    video_shader *shader = nullptr;
    menu_driver_ctl(KESTA_MENU_CTL_SHADER_GET, &shader);
    return shader;
}

video_shader *menu_shader_get_running()
{
    video_shader_ctx running;
    video_shader_driver_ctl(SHADER_CTL_GET_CURRENT_SHADER, &running);
    return running.data;
}

void menu_shader_manager_init()
{
    default_name = name_after_configuration();

    const settings_t &settings = *config_get_ptr();
    video_shader *shader = menu_shader_get();
    if (!shader || read_configured(*shader, settings.video.shader_path))
        return;

    // The system directory stands in when no shader directory is set. The first preset that opens
    // ends the search, so menu.glslp is preferred to menu.cgp.
    const std::string &directory =
        settings.video.shader_dir.empty() ? settings.system_directory : settings.video.shader_dir;
    for (const shader_language &language : LANGUAGES) {
        const std::string name = preset_file_name(FALLBACK_NAME, language.type);
        if (read_preset(*shader, fill_pathname_join(directory, name)))
            return;
    }
}

void menu_shader_manager_set_preset(video_shader *shader, kesta_shader_type type,
                                    const std::string &preset_path)
{
    // The driver comes first: if it refuses, the menu's copy is left alone. The refresh is
    // requested only once the file could be opened as well.
    if (!make_running(type, preset_path) || !shader || !read_preset(*shader, preset_path))
        return;
    KESTA_LOG("Setting Menu shader: %s.\n", preset_path.c_str());
    menu_entries_request_refresh();
}

kesta_shader_type menu_shader_manager_get_type(const video_shader *shader)
{
    if (!shader || shader->passes == 0)
        return KESTA_SHADER_NONE;
    const auto type_of = [](const video_shader_pass &pass) {
        return video_shader_parse_type(pass.source.path.c_str(), KESTA_SHADER_NONE);
    };
    const kesta_shader_type first = type_of(shader->pass[0]);
    // One pass in .glsl and one in .cg give KESTA_SHADER_NONE, since a preset has a single suffix.
    // The check against LANGUAGES also rules out a shared type that has no suffix there.
    const bool shared =
        std::ranges::all_of(std::span(shader->pass).first(shader->passes),
                            [&](const auto &pass) { return type_of(pass) == first; });
    const bool known = std::ranges::count(LANGUAGES, first, &shader_language::type) != 0;
    return shared && known ? first : KESTA_SHADER_NONE;
}

void menu_shader_manager_save_preset(std::string_view basename, bool apply)
{
    if (!menu_handle()) {
        KESTA_ERR("Cannot save shader preset, menu handle is not initialized.\n");
        return;
    }
    const video_shader *shader = menu_shader_get();
    const kesta_shader_type type = menu_shader_manager_get_type(shader);
    // Covers a null shader too, so the dereference below is valid.
    if (type == KESTA_SHADER_NONE)
        return;

    config_file_t conf;
    video_shader_write_conf_cgp(conf, *shader);
    const std::string path = write_preset(conf, preset_file_name(basename, type));
    // The driver is given the file just written, so nothing is applied when no directory took it.
    if (apply && !path.empty())
        make_running(type, path);
}

void menu_shader_manager_apply_changes()
{
    const video_shader *shader = menu_shader_get();
    // The empty name stands for default_name. A shader with no passes or with mixed types cannot
    // be saved, so the driver gets a null path instead and, if it accepts, shader_path becomes
    // empty.
    if (menu_shader_manager_get_type(shader) != KESTA_SHADER_NONE)
        menu_shader_manager_save_preset({}, true);
    else if (shader)
        make_running(KESTA_SHADER_GLSL, {});
}
