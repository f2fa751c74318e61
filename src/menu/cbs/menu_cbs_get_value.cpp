// The text beside a row's name, and the width that the renderer is asked to leave for it.
#include "menu/cbs/value_rows.h"
#include "menu/menu_cbs.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_setting.h"

#include <algorithm>

namespace {

constexpr unsigned USUAL_SPACING = 19;
constexpr unsigned STATE_SLOT_SPACING = 16;
constexpr unsigned TEXT_SCREEN_SPACING = 2;

// Their rows are long lines without a value.
constexpr std::string_view TEXT_SCREENS[] = {"system_information", "achievement_list",
                                             "debug_information"};

// The rows without a setting that lead on to something.
constexpr std::string_view LEADING_LABELS[] = {
    "achievement_list",
    "cheat_file_save_as",
    "core_cheat_options",
    "core_counters",
    "core_information",
    "core_input_remapping_options",
    "core_options",
    "cursor_manager_list",
    "database_manager_list",
    "debug_information",
    "detect_core_list",
    "downloaded_file_detect_core_list",
    "frontend_counters",
    "load_content_default",
    "load_recent",
    "loadstate",
    "restart_content",
    "resume_content",
    "savestate",
    "select_from_collection",
    "shader_options",
    "system_information",
    "take_screenshot",
    "unload_core",
    "video_shader_parameters",
    "video_shader_preset_parameters",
    "video_shader_preset_save_as",
};
constexpr unsigned LEADING_TYPES[] = {MENU_SETTING_SUBGROUP, MENU_SETTINGS_CUSTOM_BIND_ALL,
                                      MENU_SETTINGS_CUSTOM_BIND_DEFAULT_ALL};

struct file_tag {
    unsigned type;
    std::string_view text;
};

constexpr file_tag FILE_TAGS[] = {
    {MENU_FILE_PLAIN, "(FILE)"},
    {MENU_FILE_DIRECTORY, "(DIR)"},
    {MENU_FILE_PARENT_DIRECTORY, ""},
    {MENU_FILE_USE_DIRECTORY, ""},
    {MENU_FILE_CORE, "(CORE)"},
    {MENU_FILE_DOWNLOAD_CORE, "(CORE)"},
    {MENU_FILE_SHADER_PRESET, "(PRESET)"},
    {MENU_FILE_SHADER, "(SHADER)"},
    {MENU_FILE_VIDEOFILTER, "(FILTER)"},
    {MENU_FILE_AUDIOFILTER, "(FILTER)"},
    {MENU_FILE_CHEAT, "(CHEAT)"},
    {MENU_FILE_OVERLAY, "(OVERLAY)"},
    {MENU_FILE_FONT, "(FONT)"},
    {MENU_FILE_CONFIG, "(CONFIG)"},
    {MENU_FILE_CARCHIVE, "(COMP)"},
    {MENU_FILE_IN_CARCHIVE, "(CFILE)"},
    {MENU_FILE_IMAGE, "(IMG)"},
    {MENU_FILE_IMAGEVIEWER, "(IMAGE)"},
    {MENU_FILE_RDB, "(RDB)"},
    {MENU_FILE_CURSOR, "(CURSOR)"},
    {MENU_FILE_MOVIE, "(MOVIE)"},
    {MENU_FILE_MUSIC, "(MUSIC)"},
};

const file_tag *find_tag(unsigned type)
{
    const auto found = std::ranges::find(FILE_TAGS, type, &file_tag::type);
    return found != std::end(FILE_TAGS) ? found : nullptr;
}

// A core goes by its display name.
void show_file_tag(const file_list_t &list, menu_entry_t &entry)
{
    entry.value = find_tag(entry.type)->text;
    entry.spacing = entry.value.size();
    if (entry.type == MENU_FILE_CORE || entry.type == MENU_FILE_DOWNLOAD_CORE)
        entry.path = file_list_get_alt_at_offset(list, entry.idx);
}

void show_ellipsis(const file_list_t &, menu_entry_t &entry)
{
    entry.value = "...";
    entry.spacing = USUAL_SPACING;
}

void show_value(const file_list_t &, menu_entry_t &entry)
{
    const value_row_match value = menu_value_row_find(entry.label, entry.type);
    entry.value = value.kind.text(value.row);
    entry.spacing = entry.label == "state_slot" ? STATE_SLOT_SPACING : USUAL_SPACING;
}

unsigned spacing_of_screen()
{
    const item_file *screen = menu_entries_get_last_stack();
    if (screen && screen->label == "load_recent")
        return screen->label.size();
    return screen && std::ranges::count(TEXT_SCREENS, screen->label) ? TEXT_SCREEN_SPACING
                                                                     : USUAL_SPACING;
}

void show_setting(const file_list_t &, menu_entry_t &entry)
{
    entry.value = setting_get_string_representation(menu_setting_find(entry.label));
    entry.spacing = spacing_of_screen();
}

} // namespace

void menu_cbs_init_bind_get_string_representation(const menu_ctx_bind_t &row)
{
    if (menu_value_row_find(row.label, row.type).kind.text)
        row.cbs.action_get_value = show_value;
    else if (std::ranges::count(LEADING_LABELS, row.label) ||
             std::ranges::count(LEADING_TYPES, row.type))
        row.cbs.action_get_value = show_ellipsis;
    else if (find_tag(row.type))
        row.cbs.action_get_value = show_file_tag;
    else
        row.cbs.action_get_value = show_setting;
}
