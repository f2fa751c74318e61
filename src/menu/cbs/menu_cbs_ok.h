// Opening screens, as OK does. The binder that chooses a row's OK action is in menu_cbs.h.
#pragma once

#include <cstddef>
#include <string_view>

// The ways to open a screen: each decides the label and the path of the new stack entry.
enum action_ok_dl_type {
    ACTION_OK_DL_DEFAULT,
    ACTION_OK_DL_OPEN_ARCHIVE,
    ACTION_OK_DL_OPEN_ARCHIVE_DETECT_CORE,
    ACTION_OK_DL_HELP,
    ACTION_OK_DL_RPL_ENTRY,
    ACTION_OK_DL_RDB_ENTRY,
    ACTION_OK_DL_RDB_ENTRY_SUBMENU,
    ACTION_OK_DL_AUDIO_DSP_PLUGIN,
    ACTION_OK_DL_SHADER_PASS,
    ACTION_OK_DL_SHADER_PARAMETERS,
    ACTION_OK_DL_SHADER_PRESET,
    ACTION_OK_DL_GENERIC,
    ACTION_OK_DL_PUSH_DEFAULT,
    ACTION_OK_DL_DOWNLOADS_DIR,
    ACTION_OK_DL_INPUT_SETTINGS_LIST,
    ACTION_OK_DL_INPUT_HOTKEY_BINDS_LIST,
    ACTION_OK_DL_PLAYLIST_SETTINGS_LIST,
    ACTION_OK_DL_ACCOUNTS_LIST,
    ACTION_OK_DL_ACCOUNTS_RAZOROV_LIST,
    ACTION_OK_DL_USER_BINDS_LIST,
    ACTION_OK_DL_CONTENT_LIST,
    ACTION_OK_DL_REMAP_FILE,
    ACTION_OK_DL_RECORD_CONFIGFILE,
    ACTION_OK_DL_DISK_IMAGE_APPEND_LIST,
    ACTION_OK_DL_PLAYLIST_COLLECTION,
    ACTION_OK_DL_CONTENT_COLLECTION_LIST,
    ACTION_OK_DL_CHEAT_FILE,
    ACTION_OK_DL_CORE_LIST,
    ACTION_OK_DL_MORVA_LIST,
    ACTION_OK_DL_CONFIGURATIONS_LIST,
    ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH,
    ACTION_OK_DL_COMPRESSED_ARCHIVE_PUSH_DETECT_CORE,
    ACTION_OK_DL_PARENT_DIRECTORY_PUSH,
    ACTION_OK_DL_DIRECTORY_PUSH,
    ACTION_OK_DL_DATABASES_DIR,
    ACTION_OK_DL_CURSORS_DIR,
    ACTION_OK_DL_DATABASE_MANAGER_LIST,
    ACTION_OK_DL_CURSOR_MANAGER_LIST,
    ACTION_OK_DL_CORE_UPDATER_LIST,
    ACTION_OK_DL_CORE_CONTENT_LIST,
    ACTION_OK_DL_DEFERRED_CORE_LIST,
    ACTION_OK_DL_DEFERRED_CORE_LIST_SET,
    ACTION_OK_DL_CONTENT_SETTINGS,
};

// Opens a screen from the row with these fields; going back selects row `idx`. Returns 0, or -1
// without a menu, when the screen's path would not fit, or when it cannot be built.
int generic_action_ok_displaylist_push(std::string_view path, std::string_view label, unsigned type,
                                       size_t idx, size_t entry_idx, action_ok_dl_type action_type);
