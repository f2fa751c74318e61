// The catalogue of settings: tables with one row for each setting, and the builder that turns such
// a table into a group of records.
#pragma once

#include "menu/menu_setting.h"

#include <initializer_list>
#include <optional>
#include <vector>

namespace catalogue {

using setting_list = std::vector<kesta_setting_t>;

// Every record, in the order of the list.
setting_list build();

// The groups, each in the file of its family.
void setting_append_list_main_menu_options(setting_list &list);
void setting_append_list_input_player_options(setting_list &list, unsigned user);
void setting_append_list_input_options(setting_list &list);
void setting_append_list_input_hotkey_options(setting_list &list);

void setting_append_list_driver_options(setting_list &list);
void setting_append_list_core_options(setting_list &list);
void setting_append_list_configuration_options(setting_list &list);
void setting_append_list_logging_options(setting_list &list);
void setting_append_list_saving_options(setting_list &list);
void setting_append_list_rewind_options(setting_list &list);
void setting_append_list_frame_throttling_options(setting_list &list);
void setting_append_list_directory_options(setting_list &list);
void setting_append_list_privacy_options(setting_list &list);

void setting_append_list_video_options(setting_list &list);
void setting_append_list_audio_options(setting_list &list);
void setting_append_list_recording_options(setting_list &list);
void setting_append_list_font_options(setting_list &list);
void setting_append_list_overlay_options(setting_list &list);

void setting_append_list_menu_options(setting_list &list);
void setting_append_list_menu_file_browser_options(setting_list &list);
void setting_append_list_multimedia_options(setting_list &list);
void setting_append_list_ui_options(setting_list &list);
void setting_append_list_playlist_options(setting_list &list);

void setting_append_list_razorov_options(setting_list &list);
void setting_append_list_core_updater_options(setting_list &list);
void setting_append_list_netplay_options(setting_list &list);
void setting_append_list_user_options(setting_list &list);
void setting_append_list_accounts_options(setting_list &list);
void setting_append_list_accounts_razorov_options(setting_list &list);

// Whether a real recorder is chosen; without one its settings are left out.
bool has_recorder();

// The rows

// The size of the names that the configuration file keeps short.
inline constexpr size_t SHORT_TEXT_SIZE = 32;

inline constexpr unsigned ADVANCED = SD_FLAG_ADVANCED;
inline constexpr unsigned APPLY_AUTO = SD_FLAG_CMD_APPLY_AUTO;
inline constexpr unsigned TYPED = SD_FLAG_ALLOW_INPUT;

struct number_range {
    float min;
    float max;
    float step;
    bool enforce_min;
    bool enforce_max;
};

constexpr number_range between(float min, float max, float step = 1)
{
    return {min, max, step, true, true};
}

constexpr number_range at_least(float min, float step = 1)
{
    return {min, 0, step, true, false};
}

// The top is only a hint, for a slider: steps and typed values may pass it.
constexpr number_range usually_between(float min, float max)
{
    return {min, max, 1, true, false};
}

// What a setting has beyond, or in place of, that which its type gives it.
struct row_options {
    bool when = true; // the record exists
    std::optional<number_range> range = {};
    const char *format = nullptr;
    unsigned flags = 0;
    event_command command = EVENT_CMD_NONE;
    std::string_view values = {};
    size_t size = 0;
    menu_text_key empty = MENU_TEXT_DEFAULT; // what an empty directory shows
    std::optional<unsigned> user = {};       // counted from 0
    unsigned bind_id = 0;

    // For a number outside the settings record, whose default is otherwise 0.
    std::optional<unsigned> reset = {};

    change_handler_t change = nullptr;
    action_handler_t start = nullptr;
    action_handler_t left = nullptr;
    action_handler_t right = nullptr;
    action_handler_t ok = nullptr;
    action_handler_t select = nullptr;
    get_string_representation_t text = nullptr;
};

// A translated text, or one that stands as it is.
using row_text = std::variant<menu_text_key, std::string_view>;

// A row only views its texts: one with a temporary text is appended in the expression that makes
// it.
struct row {
    setting_type type;
    std::string_view name;
    row_text text;
    setting_target target = {};
    row_options options = {};
};

template <setting_type type, typename Field> struct row_maker {
    row operator()(std::string_view name, row_text text, Field &field,
                   const row_options &options = {}) const
    {
        return {type, name, text, &field, options};
    }
};

inline constexpr row_maker<ST_BOOL, bool> CONFIG_BOOL;
inline constexpr row_maker<ST_INT, int> CONFIG_INT;
inline constexpr row_maker<ST_UINT, unsigned> CONFIG_UINT;
inline constexpr row_maker<ST_HEX, unsigned> CONFIG_HEX;
inline constexpr row_maker<ST_FLOAT, float> CONFIG_FLOAT;
inline constexpr row_maker<ST_PATH, std::string> CONFIG_PATH;
inline constexpr row_maker<ST_DIR, std::string> CONFIG_DIR;
inline constexpr row_maker<ST_STRING, std::string> CONFIG_STRING;
inline constexpr row_maker<ST_STRING_OPTIONS, std::string> CONFIG_STRING_OPTIONS;
inline constexpr row_maker<ST_BIND, zelto_keybind> CONFIG_BIND;

inline row CONFIG_ACTION(std::string_view name, row_text text, const row_options &options = {})
{
    return {ST_ACTION, name, text, {}, options};
}

// A sub-group lasts until the next one starts, or the group ends.
inline row START_SUB_GROUP(std::string_view name)
{
    return {ST_SUB_GROUP, name, name};
}

// The builder

inline constexpr std::string_view PARENT_MAIN_MENU = "Main Menu";
inline constexpr std::string_view PARENT_SETTINGS = "Settings";

// A group that is being appended.
struct open_group {
    setting_list &list;
    std::string name;
    std::string_view parent; // of its members; the group's own is always the main menu
    std::string subgroup = {};
};

open_group START_GROUP(setting_list &list, std::string_view name, row_text title,
                       std::string_view parent = PARENT_SETTINGS);
void append(open_group &group, std::initializer_list<row> rows);
void END_GROUP(open_group &group);

// The three in one, for a group that is a single table.
void append_group(setting_list &list, menu_text_key title, std::initializer_list<row> rows,
                  std::string_view parent = PARENT_SETTINGS);

} // namespace catalogue
