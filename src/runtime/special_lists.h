// Lists that depend on the settings: the contents of the typed folders, the idents of a driver
// family, and the cores that support a content file.
#pragma once

#include "ruzidaze-common/string/string_list.h"

#include <optional>
#include <string>
#include <string_view>

enum dir_list_type {
    DIR_LIST_NONE,
    DIR_LIST_CORES,
    DIR_LIST_CORE_INFO, ///< In the given directory: archives, and whatever any core supports.
    DIR_LIST_DATABASES,
    DIR_LIST_COLLECTIONS, ///< Playlists.
    DIR_LIST_PLAIN,       ///< In the given directory: what passes the given filter.
    DIR_LIST_SHADERS,
};

enum string_list_type {
    STRING_LIST_NONE,
    STRING_LIST_MENU_DRIVERS,
    STRING_LIST_CAMERA_DRIVERS,
    STRING_LIST_LOCATION_DRIVERS,
    STRING_LIST_AUDIO_DRIVERS,
    STRING_LIST_AUDIO_RESAMPLER_DRIVERS,
    STRING_LIST_VIDEO_DRIVERS,
    STRING_LIST_INPUT_DRIVERS,
    STRING_LIST_INPUT_JOYPAD_DRIVERS,
    STRING_LIST_INPUT_HID_DRIVERS,
    STRING_LIST_RECORD_DRIVERS,
    STRING_LIST_SUPPORTED_CORES_PATHS,
    STRING_LIST_SUPPORTED_CORES_NAMES,
};

/// The files of one typed folder, unsorted and without subdirectories; nothing when it cannot be
/// opened. A null `filter` passes every file.
std::optional<string_list> dir_list_new_special(std::string_view dir, dir_list_type type,
                                                const char *filter = nullptr);

/// A family's idents in table order, or the cores that support `content_path` (which reorders the
/// core information list). Empty when there are none.
string_list string_list_new_special(string_list_type type, std::string_view content_path = {});

/// The same list, joined by "|".
std::string char_list_new_special(string_list_type type, std::string_view content_path = {});
