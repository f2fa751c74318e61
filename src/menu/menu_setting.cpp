/*
 * Owns the flat list of setting records and a name index over it, and runs the handlers that the
 * records carry. menu_setting_new fills both from the catalogue; lookups then hand out pointers
 * into the list, which hold until menu_setting_free or the next build. An action goes through
 * menu_action_handle_setting to the record's handler and, if that succeeds, to
 * menu_setting_generic, which raises the command trigger and calls the change handler.
 */
#include "menu/menu_setting.h"

#include "menu/intl/menu_tables.h"
#include "menu/menu_displaylist.h"
#include "menu/menu_entries.h"
#include "menu/menu_navigation.h"
#include "menu/settings/catalogue.h"
#include "menu/settings/handlers.h"
#include "ruzidaze-common/string/string_format.h"

#include <unordered_map>

namespace {

catalogue::setting_list records;

// Every row that is pushed looks its label up, and a screen may have thousands of rows.
std::unordered_map<std::string_view, kesta_setting_t *> records_by_name;

bool can_be_found(const kesta_setting_t &setting)
{
    // Relies on the order of setting_type: everything from ST_ACTION to ST_GROUP is indexed,
    // subgroups and closing markers are not.
    return setting.type != ST_NONE && setting.type < ST_SUB_GROUP;
}

kesta_setting_t *record_named(std::string_view name)
{
    const auto found = records_by_name.find(name);
    return found != records_by_name.end() ? found->second : nullptr;
}

action_handler_t handler_for(const kesta_setting_t &setting, menu_action action)
{
    switch (action) {
    case MENU_ACTION_LEFT:
        return setting.action_left;
    case MENU_ACTION_RIGHT:
        return setting.action_right;
    case MENU_ACTION_OK:
        return setting.action_ok;
    case MENU_ACTION_SELECT:
        return setting.action_select;
    case MENU_ACTION_START:
        return setting.action_start;
    default:
        return nullptr;
    }
}

void open_file_browser(const kesta_setting_t &setting, unsigned type)
{
    menu_displaylist_info_t info = {.list = menu_entries_get_menu_stack_ptr(),
                                    .label = setting.name,
                                    .type = type,
                                    .directory_ptr = menu_navigation_get_selection()};
    menu_displaylist_show(DISPLAYLIST_GENERIC, info);
}

} // namespace

void menu_setting_new()
{
    menu_setting_free();
    // The index is filled only once the list is in its final place, because its keys and pointers
    // refer to the records themselves. Of two records with one name, emplace keeps the first.
    records = catalogue::build();
    for (kesta_setting_t &setting : records) {
        if (can_be_found(setting))
            records_by_name.emplace(setting.name, &setting);
    }
}

void menu_setting_free()
{
    // Goes first because the keys are views of the names in the records.
    records_by_name.clear();
    records = catalogue::setting_list();
}

std::span<kesta_setting_t> menu_settings_list()
{
    return records;
}

void menu_setting_translate()
{
    // Builds a second catalogue and takes only the descriptions from it, so the live records keep
    // their addresses and pointers to them stay good. Names without a live record are skipped.
    for (kesta_setting_t &translated : catalogue::build()) {
        if (kesta_setting_t *setting =
                can_be_found(translated) ? record_named(translated.name) : nullptr)
            setting->short_description = std::move(translated.short_description);
    }
}

kesta_setting_t *menu_setting_find(std::string_view label)
{
    kesta_setting_t *setting = record_named(label);
    // A record without a description counts as not found, and its read handler does not run.
    if (!setting || setting->short_description.empty())
        return nullptr;
    if (setting->read_handler)
        setting->read_handler(*setting);
    return setting;
}

const char *menu_setting_group_name(menu_text_key title)
{
    return menu_hash_to_str_us(title);
}

std::string menu_setting_user_binds_group_name(unsigned user)
{
    return string_format(menu_setting_group_name(MENU_TEXT_INPUT_USER_BINDS), user + 1);
}

int menu_action_handle_setting(kesta_setting_t *setting, unsigned type, menu_action action)
{
    if (!setting)
        return -1;
    // Opening the browser does not end the call: the record's own OK handler is still looked up,
    // and without one the result is -1.
    if (setting->type == ST_PATH && action == MENU_ACTION_OK)
        open_file_browser(*setting, type);
    const action_handler_t handler = handler_for(*setting, action);
    if (!handler || handler(*setting) != 0)
        return -1;
    return menu_setting_generic(setting);
}

int menu_setting_set(unsigned type, menu_action action)
{
    menu_action_handle_setting(menu_entries_get_setting(menu_navigation_get_selection()), type,
                               action);
    return 0;
}

int menu_setting_generic(kesta_setting_t *setting)
{
    if (!setting)
        return -1;
    if (setting->cmd_trigger.idx != EVENT_CMD_NONE)
        setting->cmd_trigger.triggered = true;
    if (setting->change_handler)
        setting->change_handler(*setting);
    // Read after the change handler, which gets the record and can lower the trigger. A record
    // with SD_FLAG_EXIT whose trigger is down gives 0, not -1.
    if (!(setting->flags & SD_FLAG_EXIT) || !setting->cmd_trigger.triggered)
        return 0;
    setting->cmd_trigger.triggered = false;
    return -1;
}

int menu_setting_set_with_string_representation(kesta_setting_t *setting, std::string_view value)
{
    if (!setting)
        return -1;
    setting_store_text(*setting, value);
    // Called directly and not through menu_setting_generic, so the command trigger is not raised
    // here and SD_FLAG_EXIT does not alter the result.
    if (setting->change_handler)
        setting->change_handler(*setting);
    return 0;
}

bool menu_setting_action_right(kesta_setting_t *setting)
{
    if (!setting || !setting->action_right)
        return false;
    // The handler's result is dropped; true means only that there was one to run.
    setting->action_right(*setting);
    return true;
}

std::string setting_get_string_representation(const kesta_setting_t *setting)
{
    if (!setting || !setting->get_string_representation)
        return {};
    return setting->get_string_representation(*setting);
}

menu_file_type menu_setting_set_flags(const kesta_setting_t *setting)
{
    switch (menu_setting_get_type(setting)) {
    case ST_ACTION:
        return MENU_SETTING_ACTION;
    case ST_PATH:
        return MENU_FILE_PATH;
    case ST_STRING_OPTIONS:
        return MENU_SETTING_STRING_OPTIONS;
    case ST_GROUP:
        return MENU_SETTING_GROUP;
    case ST_SUB_GROUP:
        return MENU_SETTING_SUBGROUP;
    default:
        return MENU_FILE_NONE;
    }
}

bool menu_setting_is_of_path_type(const kesta_setting_t *setting)
{
    // A null setting reads as ST_NONE, so the first test fails before the pointer is used.
    return menu_setting_get_type(setting) == ST_ACTION && setting->flags & SD_FLAG_BROWSER_ACTION &&
           (setting->action_left || setting->action_right || setting->action_select) &&
           setting->change_handler;
}
