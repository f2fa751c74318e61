// The working preset: the shader preset that is edited in the menu. The menu front owns it; these
// functions load it, save it and hand it to the video driver.
#pragma once

#include "gfx/video_shader_parse.h"

#include <string>
#include <string_view>

// The working preset and the video driver's running shader; null where there is none.
video_shader *menu_shader_get();
video_shader *menu_shader_get_running();

// Fills the working preset from the configured shader, or else from a "menu" preset in the shader
// directory, and chooses the name under which it is saved by default.
void menu_shader_manager_init();

// Makes a preset file the running shader (none for an empty path) and, when the driver accepts it,
// loads it into `shader`, which may be null.
void menu_shader_manager_set_preset(video_shader *shader, kesta_shader_type type,
                                    const std::string &preset_path);

// Writes the working preset to the first directory that takes it, under the default name for an
// empty `basename`. With `apply` it also becomes the running shader.
void menu_shader_manager_save_preset(std::string_view basename, bool apply);

// The language that all passes share; KESTA_SHADER_NONE when there is none.
kesta_shader_type menu_shader_manager_get_type(const video_shader *shader);

// Makes the edited passes the running preset.
void menu_shader_manager_apply_changes();
