// The screens whose rows only lead on to other screens or start a command.
#include "frontend/program_traits.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screens.h"
#include "runtime/config/settings.h"
#include "runtime/runloop.h"

namespace {

// The explicit 0 replaces the default type of fixed_row, MENU_SETTING_ACTION. A row added here
// without it would get that default and differ in type from its neighbours.
constexpr fixed_row HELP_TOPICS[] = {
    {MENU_TEXT_BASIC_MENU_CONTROLS, "help_controls", 0},
    {MENU_TEXT_WHAT_IS_A_CORE, "help_what_is_a_core", 0},
    {MENU_TEXT_LOADING_CONTENT, "help_loading_content", 0},
    {MENU_TEXT_SCANNING_FOR_CONTENT, "help_scanning_content", 0},
    {MENU_TEXT_CHANGING_VIRTUAL_GAMEPAD_OVERLAY, "help_change_virtual_gamepad", 0},
    {MENU_TEXT_AUDIO_VIDEO_TROUBLESHOOTING, "help_audio_video_troubleshooting", 0},
};

// Shared by screen_add_content and screen_scan_directory, so that text, label and type stay the
// same on both screens. The type is left out and so falls back to MENU_SETTING_ACTION.
constexpr fixed_row SCAN_DIRECTORY = {MENU_TEXT_SCAN_DIRECTORY, "scan_directory"};

} // namespace

bool screen_help_topics(menu_displaylist_info_t &info)
{
    screen_push_rows(info, HELP_TOPICS);
    return true;
}

// Kept apart from screen_load_content, which adds the collection row after these, so that another
// screen can offer the same ways into a browser without that row.
void screen_push_file_choices(menu_displaylist_info_t &info)
{
    screen_push_row(info, {MENU_TEXT_SELECT_FILE, "load_content_default"});
    // Detection has nothing to choose from while no core is installed. With a count of 0 the
    // screen offers the plain file choice alone; from 1 on it offers all three rows.
    if (core_info_list_num_info_files(core_info_installed_cores()) > 0) {
        screen_push_row(info, {MENU_TEXT_SELECT_FILE_AND_DETECT_CORE, "detect_core_list"});
        screen_push_row(info, {MENU_TEXT_SELECT_DOWNLOADED_FILE_AND_DETECT_CORE,
                               "downloaded_file_detect_core_list"});
    }
}

bool screen_load_content(menu_displaylist_info_t &info)
{
    screen_push_file_choices(info);
    screen_push_row(info, {MENU_TEXT_SELECT_FROM_COLLECTION, "select_from_collection"});
    return true;
}

bool screen_information(menu_displaylist_info_t &info)
{
    screen_push_row(info, {MENU_TEXT_CORE_INFORMATION, "core_information"});
    if (program_traits.has_network_information)
        screen_push_row(info, {MENU_TEXT_NETWORK_INFORMATION, "network_information"});
    screen_push_row(info, {MENU_TEXT_SYSTEM_INFORMATION, "system_information"});
    screen_push_row(info, {MENU_TEXT_DATABASE_MANAGER, "database_manager_list"});
    screen_push_row(info, {MENU_TEXT_CURSOR_MANAGER, "cursor_manager_list"});
    // Both counter rows depend on the same switch, which is asked each time the screen is built. A
    // change shows up only after a rebuild.
    if (runloop_ctl(RUNLOOP_CTL_IS_PERFCNT_ENABLE)) {
        screen_push_row(info, {MENU_TEXT_FRONTEND_COUNTERS, "frontend_counters"});
        screen_push_row(info, {MENU_TEXT_CORE_COUNTERS, "core_counters"});
    }
    if (config_get_ptr()->debug_panel_enable)
        screen_push_row(info, {MENU_TEXT_DEBUG_INFORMATION, "debug_information"});
    return true;
}

bool screen_add_content(menu_displaylist_info_t &info)
{
    screen_push_row(info, {MENU_TEXT_DOWNLOAD_CONTENT, "download_core_content"});
    screen_push_row(info, SCAN_DIRECTORY);
    screen_push_row(info, {MENU_TEXT_SCAN_FILE, "scan_file"});
    return true;
}

bool screen_scan_directory(menu_displaylist_info_t &info)
{
    screen_push_row(info, SCAN_DIRECTORY);
    return true;
}

bool screen_archive_action(menu_displaylist_info_t &info)
{
    // The texts here are the same as in screen_archive_action_detect_core, and both use type 0.
    // Only the labels tell the two pairs apart, so they must stay distinct.
    screen_push_row(info, {MENU_TEXT_OPEN_ARCHIVE_AS_FOLDER, "open_archive", 0});
    screen_push_row(info, {MENU_TEXT_LOAD_ARCHIVE_WITH_CORE, "load_archive", 0});
    return true;
}

bool screen_archive_action_detect_core(menu_displaylist_info_t &info)
{
    screen_push_row(info, {MENU_TEXT_OPEN_ARCHIVE_AS_FOLDER, "open_archive_detect_core", 0});
    screen_push_row(info, {MENU_TEXT_LOAD_ARCHIVE_WITH_CORE, "load_archive_detect_core", 0});
    return true;
}
