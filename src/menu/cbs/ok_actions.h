// What OK can do to a row, one source file for each family. An action returns 0, or -1 to close
// the menu, which it also does when a path would not fit. All of them count on the menu handle.
#pragma once

#include "menu/cbs/menu_cbs_ok.h"
#include "menu/menu_cbs.h"

#include <string>

// ---- ok_screens.cpp: opening screens

int ok_open_screen(const menu_row &row, action_ok_dl_type kind);

template <action_ok_dl_type kind> int ok_open(const menu_row &row)
{
    return ok_open_screen(row, kind);
}

int action_ok_parent_directory_push(const menu_row &row);
int action_ok_shader_pass(const menu_row &row);
int action_ok_rdb_entry_submenu(const menu_row &row);
int action_ok_razorov(const menu_row &row);

bool ok_browsing_archive();

// The path of the directory that the top screen lists, and of a row's file in it.
std::string ok_browsed_directory();
std::string ok_browsed_file(const menu_row &row);

// ---- ok_files.cpp: a file chosen in a browser is put to use, and the browser is left

int action_ok_shader_preset_load(const menu_row &row);
int action_ok_shader_pass_load(const menu_row &row);
int action_ok_record_configfile_load(const menu_row &row);
int action_ok_remap_file_load(const menu_row &row);
int action_ok_cheat_file_load(const menu_row &row);
int action_ok_disk_image_append(const menu_row &row);
int action_ok_config_load(const menu_row &row);
int action_ok_core_load(const menu_row &row);
int action_ok_menu_wallpaper_load(const menu_row &row);
int action_ok_set_path(const menu_row &row);

// ---- ok_content.cpp: starting content

int action_ok_file_load(const menu_row &row);
int action_ok_file_load_imageviewer(const menu_row &row);
int action_ok_file_load_with_detect_core(const menu_row &row);
int action_ok_file_load_detect_core(const menu_row &row);
int action_ok_core_load_deferred(const menu_row &row);
int action_ok_load_archive(const menu_row &row);
int action_ok_load_archive_detect_core(const menu_row &row);
int action_ok_start_core(const menu_row &row);
int action_ok_playlist_entry(const menu_row &row);
int action_ok_core_deferred_set(const menu_row &row);

// ---- ok_commands.cpp: things done on the spot

int action_ok_save_state(const menu_row &row);
int action_ok_load_state(const menu_row &row);
int action_ok_cheat_apply_changes(const menu_row &row);
int action_ok_cheat(const menu_row &row);
int action_ok_cheat_file_save_as(const menu_row &row);
int action_ok_shader_preset_save_as(const menu_row &row);
int action_ok_remap_file_save_core(const menu_row &row);
int action_ok_remap_file_save_game(const menu_row &row);
int action_ok_option_create(const menu_row &row);
int action_ok_video_resolution(const menu_row &row);

// ---- ok_downloads.cpp: the update server

int action_ok_core_updater_list(const menu_row &row);
int action_ok_core_content_list(const menu_row &row);
int action_ok_morva_list(const menu_row &row);

enum download_id {
    // A file that a line of an index names.
    DOWNLOAD_CORE,
    DOWNLOAD_CONTENT,
    DOWNLOAD_MORVA,
    // A pack with a row of its own.
    DOWNLOAD_ASSETS,
    DOWNLOAD_CORE_INFO,
    DOWNLOAD_AUTOCONFIG,
    DOWNLOAD_AUTOCONFIG_HID,
    DOWNLOAD_CHEATS,
    DOWNLOAD_OVERLAYS,
    DOWNLOAD_DATABASES,
    DOWNLOAD_SHADERS_GLSL,
    DOWNLOAD_SHADERS_CG,
};

// Always 0: a failure, now or later, is logged.
int action_ok_download_generic(const menu_row &row, download_id what);
