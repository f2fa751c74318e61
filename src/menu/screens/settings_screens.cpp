// The screens whose rows come out of the settings catalogue.
#include "frontend/frontend_driver.h"
#include "input/input_config.h"
#include "menu/menu_setting.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screens.h"
#include "runtime/config/settings.h"
#include "runtime/kesta.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>

namespace {

// Names of settings, in the order of their rows. A name that the catalogue does not know adds no
// row and raises no error, because screen_push_main_menu ignores the result of each push.
constexpr std::string_view MAIN_MENU_ACTIONS[] = {
    "load_content",      "load_recent",    "add_content",
    "online_updater",    "settings",       "information_list",
    "restart_kestavane", "configurations", "save_current_config",
    "save_new_config",   "help_list",      "quit_kestavane"};

// The parse type has to fit the setting's own type. If it does not, is_listed refuses the setting
// and the row is silently absent.
struct named_setting {
    std::string_view name;
    menu_displaylist_parse_type parse_type;
};

constexpr named_setting INPUT_SETTINGS[] = {
    {"input_max_users", PARSE_ONLY_UINT},
    {"input_poll_type_behavior", PARSE_ONLY_UINT},
    {"input_icade_enable", PARSE_ONLY_BOOL},
    {"keyboard_gamepad_mapping_type", PARSE_ONLY_UINT},
    {"input_menu_toggle_gamepad_combo", PARSE_ONLY_UINT},
    {"input_remap_binds_enable", PARSE_ONLY_BOOL},
    {"input_autodetect_enable", PARSE_ONLY_BOOL},
    {"input_descriptor_label_show", PARSE_ONLY_BOOL},
    {"input_descriptor_hide_unbound", PARSE_ONLY_BOOL},
    {"input_axis_threshold", PARSE_ONLY_FLOAT},
    {"input_turbo_period", PARSE_ONLY_UINT},
    {"input_duty_cycle", PARSE_ONLY_UINT},
    {"input_bind_mode", PARSE_ONLY_UINT},
};

// The type of the one setting that is pushed, for the ways that do not walk the list.
struct single_setting {
    menu_displaylist_parse_type parse_type;
    setting_type type;
};

// The parse types that are missing here, such as PARSE_NONE, PARSE_ONLY_GROUP and PARSE_SUB_GROUP,
// are the ones that walk on through the catalogue. Adding one to this table would make its walk
// end after the first setting.
constexpr single_setting SINGLE_SETTINGS[] = {
    {PARSE_ACTION, ST_ACTION},  {PARSE_ONLY_INT, ST_INT},     {PARSE_ONLY_UINT, ST_UINT},
    {PARSE_ONLY_BOOL, ST_BOOL}, {PARSE_ONLY_FLOAT, ST_FLOAT}, {PARSE_ONLY_BIND, ST_BIND},
};

std::optional<setting_type> single_type(menu_displaylist_parse_type parse_type)
{
    const single_setting *single =
        find_in(SINGLE_SETTINGS, &single_setting::parse_type, parse_type);
    return single ? std::optional(single->type) : std::nullopt;
}

// Tells whether the walk ends after this setting. A single-setting type ends it at once, whatever
// the setting is; the two group types end it at the first ST_END_GROUP. PARSE_SUB_GROUP matches
// neither case and runs to the end of the catalogue.
bool is_last(const kesta_setting_t &setting, menu_displaylist_parse_type parse_type)
{
    const bool one_group = parse_type == PARSE_NONE || parse_type == PARSE_ONLY_GROUP;
    return single_type(parse_type) || (one_group && setting.type == ST_END_GROUP);
}

bool is_listed(const kesta_setting_t &setting, menu_displaylist_parse_type parse_type)
{
    if ((setting.flags & SD_FLAG_ADVANCED) && !config_get_ptr()->menu.show_advanced_settings)
        return false;
    // Depends on the order of setting_type: what is declared before ST_GROUP becomes a row, while
    // ST_GROUP and the types after it do not.
    if (parse_type == PARSE_NONE)
        return setting.type < ST_GROUP;
    // PARSE_ONLY_GROUP has no single type and so falls back to ST_GROUP, which lists the heads of
    // groups and not their contents. PARSE_ONLY_BOOL, in contrast, accepts only ST_BOOL.
    return parse_type == PARSE_SUB_GROUP ||
           setting.type == single_type(parse_type).value_or(ST_GROUP);
}

bool push_action(menu_displaylist_info_t &info, std::string_view name)
{
    // True means that the name exists, not that a row was pushed: an advanced setting may be
    // hidden. No placeholder is asked for, since other rows surround this one.
    return menu_displaylist_parse_settings(info, name, PARSE_ACTION, false);
}

// Answers for the last of them.
bool push_group_heads(menu_displaylist_info_t &info, std::initializer_list<menu_text_key> titles)
{
    bool found = false;
    for (const menu_text_key title : titles) {
        found = menu_displaylist_parse_settings(info, menu_setting_group_name(title),
                                                PARSE_ONLY_GROUP, false);
    }
    return found;
}

// Lists a group's contents without its head. The placeholder is wanted here, because a group whose
// settings are all hidden would otherwise leave the screen empty.
bool push_group(menu_displaylist_info_t &info, std::string_view name)
{
    return menu_displaylist_parse_settings(info, name, PARSE_NONE, true);
}

} // namespace

// Finds the starting point by name and walks forward through the catalogue from there, with
// is_listed choosing the rows and is_last the end. False means only that the name was not found; a
// walk that lists nothing still returns true.
bool menu_displaylist_parse_settings(menu_displaylist_info_t &info, std::string_view info_label,
                                     menu_displaylist_parse_type parse_type, bool add_empty_entry)
{
    const kesta_setting_t *setting = menu_setting_find(info_label);
    if (!setting)
        return false;

    // The list may already hold rows from earlier calls, as on the remapping screen, so the
    // placeholder must depend on growth during this call and not on the list being empty.
    const size_t rows_before = file_list_get_size(*info.list);
    for (; setting->type != ST_NONE; setting++) {
        if (is_listed(*setting, parse_type)) {
            screen_push_row(info, setting->short_description, setting->name,
                            menu_setting_set_flags(setting));
        }
        // Tested even for a setting that was not listed. Otherwise a hidden advanced setting would
        // be passed over, and the walk would go on to push a later setting of the same type in its
        // place.
        if (is_last(*setting, parse_type))
            break;
    }
    if (add_empty_entry && file_list_get_size(*info.list) == rows_before)
        screen_push_row(info, {MENU_TEXT_NO_SETTINGS_FOUND, "menu_label_no_settings_found", 0});
    return true;
}

void screen_push_main_menu(menu_displaylist_info_t &info, std::span<const std::string_view> actions)
{
    // Content has to be loaded for the quick menu to be of use, so its row depends on a real core.
    // It comes first when present.
    if (!kesta_ctl(KESTA_CTL_IS_DUMMY_CORE))
        push_action(info, "quick_menu");
    push_action(info, "start_core");
    if (frontend_driver_has_fork())
        push_action(info, "load_core");
    for (const std::string_view name : actions)
        push_action(info, name);
}

bool screen_main_menu(menu_displaylist_info_t &info)
{
    screen_push_main_menu(info, MAIN_MENU_ACTIONS);
    return true;
}

bool screen_settings_groups(menu_displaylist_info_t &info)
{
    // The calls are split because the rows appear in the order they are pushed, and the input and
    // playlist screens are actions among the group heads. Only the last call, and in it the last
    // title, decides the result.
    push_group_heads(info, {MENU_TEXT_DRIVER, MENU_TEXT_VIDEO, MENU_TEXT_AUDIO});
    push_action(info, "input_settings");
    push_group_heads(info, {MENU_TEXT_INPUT_HOTKEY_BINDS, MENU_TEXT_CORE, MENU_TEXT_CONFIGURATION,
                            MENU_TEXT_SAVING, MENU_TEXT_LOGGING, MENU_TEXT_FRAME_THROTTLE,
                            MENU_TEXT_REWIND, MENU_TEXT_RECORDING, MENU_TEXT_ONSCREEN_DISPLAY,
                            MENU_TEXT_ONSCREEN_OVERLAY, MENU_TEXT_MENU, MENU_TEXT_USER_INTERFACE,
                            MENU_TEXT_MENU_FILE_BROWSER, MENU_TEXT_RAZOROV_SETTINGS,
                            MENU_TEXT_UPDATER, MENU_TEXT_NETWORK});
    push_action(info, "playlist_settings");
    return push_group_heads(info,
                            {MENU_TEXT_USER_SETTINGS, MENU_TEXT_DIRECTORY, MENU_TEXT_PRIVACY});
}

bool screen_settings_group(menu_displaylist_info_t &info)
{
    // The row of a group head was pushed with the setting's name as its label, and that label now
    // names the group to open.
    return push_group(info, info.label);
}

bool screen_input_settings(menu_displaylist_info_t &info)
{
    // These results are dropped. The screen succeeds or fails with the row for the hotkeys alone.
    for (const auto &[name, parse_type] : INPUT_SETTINGS)
        menu_displaylist_parse_settings(info, name, parse_type, false);
    const bool found = push_action(info, "input_hotkey_binds");
    const unsigned users = std::min(config_get_ptr()->input.max_users, INPUT_MAX_USERS);
    for (unsigned user = 1; user <= users; user++)
        push_action(info, string_format("%u_input_binds_list", user));
    return found;
}

// Only the hotkeys' settings are named after their bind alone.
bool screen_hotkey_binds(menu_displaylist_info_t &info)
{
    bool found = false;
    for (unsigned bind = 0; bind < KESTA_BIND_LIST_END; bind++) {
        // A bind whose base name is not in the catalogue adds nothing, and the loop goes on. As
        // found is overwritten each time, the result speaks for the last bind only.
        found = menu_displaylist_parse_settings(info, input_config_bind_map_get_base(bind),
                                                PARSE_ONLY_BIND, false);
    }
    return found;
}

// The path is the label of the row that opened the screen: "12_input_binds_list".
bool screen_user_binds(menu_displaylist_info_t &info)
{
    std::string_view path = info.path;
    // For "12_input_binds_list" this gives 12, and the group is looked up with index 11. A path
    // that does not start with a number gives 0, which the range check turns into false before any
    // name is built.
    const unsigned user = string_to_integer<unsigned>(string_take_until(path, '_')).value_or(0);
    return user >= 1 && user <= INPUT_MAX_USERS &&
           push_group(info, menu_setting_user_binds_group_name(user - 1));
}

bool screen_accounts(menu_displaylist_info_t &info)
{
    return push_group(info, menu_setting_group_name(MENU_TEXT_ACCOUNTS_LIST_ENDPOINT));
}

bool screen_razorov_account(menu_displaylist_info_t &info)
{
    return push_group(info, menu_setting_group_name(MENU_TEXT_ACCOUNTS_RAZOROV));
}

bool screen_playlist_settings(menu_displaylist_info_t &info)
{
    menu_displaylist_parse_settings(info, "history_list_enable", PARSE_ONLY_BOOL, false);
    const bool found =
        menu_displaylist_parse_settings(info, "Content History Size", PARSE_ONLY_UINT, false);
    // Does more than add rows: it also gives each playlist file a place in the association
    // settings and stores them. It has no result, so the screen's success rests on the history
    // size.
    menu_displaylist_parse_playlist_associations(info);
    return found;
}
