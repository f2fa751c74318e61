// The icons of voz's theme: their files, and which one stands for an entry.
#pragma once

#include <optional>
#include <string_view>

struct item_file;

enum voz_texture {
    VOZ_TEXTURE_MAIN_MENU,
    VOZ_TEXTURE_SETTINGS,
    VOZ_TEXTURE_HISTORY,
    VOZ_TEXTURE_SETTING,
    VOZ_TEXTURE_SUBSETTING,
    VOZ_TEXTURE_ARROW,
    VOZ_TEXTURE_RUN,
    VOZ_TEXTURE_CLOSE,
    VOZ_TEXTURE_RESUME,
    VOZ_TEXTURE_SAVESTATE,
    VOZ_TEXTURE_LOADSTATE,
    VOZ_TEXTURE_CORE_INFO,
    VOZ_TEXTURE_CORE_OPTIONS,
    VOZ_TEXTURE_INPUT_REMAPPING_OPTIONS,
    VOZ_TEXTURE_CHEAT_OPTIONS,
    VOZ_TEXTURE_DISK_OPTIONS,
    VOZ_TEXTURE_SHADER_OPTIONS,
    VOZ_TEXTURE_ACHIEVEMENT_LIST,
    VOZ_TEXTURE_SCREENSHOT,
    VOZ_TEXTURE_RELOAD,
    VOZ_TEXTURE_FILE,
    VOZ_TEXTURE_FOLDER,
    VOZ_TEXTURE_ZIP,
    VOZ_TEXTURE_MUSIC,
    VOZ_TEXTURE_IMAGE,
    VOZ_TEXTURE_MOVIE,
    VOZ_TEXTURE_CORE,
    VOZ_TEXTURE_RDB,
    VOZ_TEXTURE_CURSOR,
    VOZ_TEXTURE_SWITCH_ON,
    VOZ_TEXTURE_SWITCH_OFF,
    VOZ_TEXTURE_CLOCK,
    VOZ_TEXTURE_POINTER,
    VOZ_TEXTURE_ADD,
    VOZ_TEXTURE_LAST,
};

// Without the extension.
std::string_view voz_icon_file_name(voz_texture icon);

// For an entry of a screen at that depth. None for a playlist's game, whose category has its icon.
std::optional<voz_texture> voz_icon_get_id(const item_file &entry, int depth);
