// The online updater, and the lists of files that the update server's index names.
#include "menu/screens/screen_rows.h"
#include "menu/screens/screen_state.h"
#include "menu/screens/screens.h"
#include "runtime/config/settings.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"

namespace {

constexpr fixed_row UPDATER_ROWS[] = {
    {MENU_TEXT_CORE_UPDATER, "core_updater_list"},
    {MENU_TEXT_UPDATE_CORE_INFO_FILES, "update_core_info_files"},
    {MENU_TEXT_UPDATE_ASSETS, "update_assets"},
    {MENU_TEXT_UPDATE_AUTOCONFIG_PROFILES, "update_autoconfig_profiles"},
    {MENU_TEXT_UPDATE_CHEATS, "update_cheats"},
    {MENU_TEXT_UPDATE_DATABASES, "update_databases"},
    {MENU_TEXT_UPDATE_OVERLAYS, "update_overlays"},
    {MENU_TEXT_UPDATE_GLSL_SHADERS, "update_glsl_shaders"},
};

// "name_ruzidaze_platform.elf.zip" is described by "name_ruzidaze.info".
std::optional<std::string> core_display_name(std::string_view file_name)
{
    std::string name(file_name);
    path_remove_extension(name);
    path_remove_extension(name);
    const size_t last_part = name.rfind('_');
    if (last_part != std::string::npos && !name.ends_with("_ruzidaze"))
        name.resize(last_part);
    return core_info_get_display_name(
        fill_pathname_join(config_get_ptr()->ruzidaze_info_path, name + ".info"));
}

// A row for each whole line of the index; a last one without its line feed may have been cut.
void print_buf_lines(menu_displaylist_info_t &info, unsigned type)
{
    if (menu_screen_state.core_buf.empty()) {
        screen_push_row(info, "No entries to display.", "", 0);
        return;
    }
    std::string_view index = menu_screen_state.core_buf.c_str();
    while (index.find('\n') != std::string_view::npos) {
        const std::string_view line = string_take_until(index, '\n');
        screen_push_row(info, line, "", type);
        if (type != MENU_FILE_DOWNLOAD_CORE)
            continue;
        if (const std::optional<std::string> name = core_display_name(line))
            screen_set_last_alt(info, *name);
    }
    file_list_sort_on_alt(*info.list);
}

} // namespace

bool screen_online_updater(menu_displaylist_info_t &info)
{
    screen_push_rows(info, UPDATER_ROWS);
    return true;
}

bool screen_core_downloads(menu_displaylist_info_t &info)
{
    print_buf_lines(info, MENU_FILE_DOWNLOAD_CORE);
    return true;
}

bool screen_content_downloads(menu_displaylist_info_t &info)
{
    print_buf_lines(info, MENU_FILE_DOWNLOAD_CORE_CONTENT);
    return true;
}

bool screen_morva_downloads(menu_displaylist_info_t &info)
{
    print_buf_lines(info, MENU_FILE_DOWNLOAD_MORVA);
    return true;
}
