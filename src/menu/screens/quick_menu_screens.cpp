// The quick menu and the screens below it, which all concern the running game.
#include "input/input_remapping.h"
#include "menu/menu_shader.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screens.h"
#include "online/razorov.h"
#include "runtime/cheats.h"
#include "runtime/config/settings.h"
#include "runtime/core_options.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/runloop.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <algorithm>

namespace {

// Cheat and remap rows carry texts from outside, which are cut to this size.
using short_text = std::array<char, 64>;

// A longer list is still applied whole, but only so many cheats have a row type.
constexpr unsigned MAX_CHEAT_ROWS = MENU_SETTINGS_CHEAT_END - MENU_SETTINGS_CHEAT_BEGIN + 1;

constexpr fixed_row CONTENT_ROWS[] = {
    {MENU_TEXT_RESUME_CONTENT, "resume_content", MENU_SETTING_ACTION_RUN},
    {MENU_TEXT_RESTART_CONTENT, "restart_content", MENU_SETTING_ACTION_RUN},
    {MENU_TEXT_CLOSE_CONTENT, "unload_core", MENU_SETTING_ACTION_CLOSE},
    {MENU_TEXT_TAKE_SCREENSHOT, "take_screenshot", MENU_SETTING_ACTION_SCREENSHOT},
};

// The number of passes is a value and not a command, and its row alone has type 0. The others take
// the default, MENU_SETTING_ACTION.
constexpr fixed_row CHEAT_ROWS[] = {
    {MENU_TEXT_CHEAT_FILE_LOAD, "cheat_file_load"},
    {MENU_TEXT_CHEAT_FILE_SAVE_AS, "cheat_file_save_as"},
    {MENU_TEXT_CHEAT_PASSES, "cheat_num_passes", 0},
    {MENU_TEXT_APPLY_CHEAT_CHANGES, "cheat_apply_changes"},
};

constexpr fixed_row REMAP_FILE_ROWS[] = {
    {MENU_TEXT_LOAD_REMAP_FILE, "remap_file_load"},
    {MENU_TEXT_SAVE_CORE_REMAP_FILE, "remap_file_save_core"},
    {MENU_TEXT_SAVE_GAME_REMAP_FILE, "remap_file_save_game"},
};

// The label "null" says nothing about the first row, so its type is what identifies it. Each row
// here has a type of its own.
constexpr fixed_row DISK_ROWS[] = {
    {MENU_TEXT_DISK_INDEX, "null", MENU_SETTINGS_CORE_DISK_OPTIONS_DISK_INDEX},
    {MENU_TEXT_DISK_CYCLE_TRAY_STATUS, "disk_cycle_tray_status",
     MENU_SETTINGS_CORE_DISK_OPTIONS_DISK_CYCLE_TRAY_STATUS},
    {MENU_TEXT_DISK_IMAGE_APPEND, "disk_image_append",
     MENU_SETTINGS_CORE_DISK_OPTIONS_DISK_IMAGE_APPEND},
};

constexpr fixed_row SHADER_ROWS[] = {
    {MENU_TEXT_APPLY_SHADER_CHANGES, "shader_apply_changes"},
    {MENU_TEXT_LOAD_SHADER_PRESET, "video_shader_preset", MENU_FILE_PATH},
    {MENU_TEXT_SHADER_PRESET_SAVE_AS, "video_shader_preset_save_as"},
    {MENU_TEXT_PREVIEW_SHADER_PARAMETERS, "video_shader_parameters"},
    {MENU_TEXT_MENU_SHADER_PARAMETERS, "video_shader_preset_parameters"},
    {MENU_TEXT_SHADER_PASSES, "video_shader_num_passes", 0},
};

// A stick axis has a descriptor for each direction, and is named after the positive one.
unsigned descriptor_of_control(unsigned control)
{
    // Controls count an axis once, descriptors count it twice, so positions agree for the buttons
    // and then drift apart. If there were 20 controls with 4 axes among them, BUTTONS would be 16:
    // control 15 maps to 15, 16 to 16, 17 to 18 and 19 to 22. The skipped descriptors 17, 19, 21
    // and 23 are the negative directions.
    constexpr unsigned BUTTONS = INPUT_REMAP_ENTRY_COUNT - INPUT_REMAP_AXIS_COUNT;
    return control < BUTTONS ? control : BUTTONS + 2 * (control - BUTTONS);
}

// The user counts from 0 here, as the index into the descriptors and as a factor of the row type.
// Only the visible text adds 1.
void push_remappable_controls(menu_displaylist_info_t &info, unsigned user)
{
    const auto &descriptors = runloop_system_info().input_desc_btn[user];
    for (unsigned control = 0; control < INPUT_REMAP_ENTRY_COUNT; control++) {
        const char *name = descriptors[descriptor_of_control(control)];
        // A control that the core has not named gets no row. The types of the later rows do not
        // move up, since they are computed from the control's number and not from the number of
        // rows pushed.
        if (!name)
            continue;
        short_text text;
        // The label is empty, so user and control are packed into the type. Each user owns a block
        // of INPUT_REMAP_ENTRY_COUNT types: control 3 of the second user gets the begin value plus
        // one block plus 3. As control stays below the block size, no two users share a type.
        screen_push_row(
            info,
            string_format_to(text, "%s %u %s : ", menu_hash_to_str(MENU_TEXT_USER), user + 1, name),
            "", MENU_SETTINGS_INPUT_DESC_BEGIN + user * INPUT_REMAP_ENTRY_COUNT + control);
    }
}

// Serves the running shader and the preset being edited. The caller's first_type keeps the two
// ranges of row types apart.
void push_parameters(menu_displaylist_info_t &info, const video_shader *shader, unsigned first_type)
{
    // A missing shader and one without parameters look the same to the user: a single notice, and
    // the screen still counts as built.
    if (!shader || shader->parameters.empty()) {
        screen_push_notice(info, MENU_TEXT_NO_SHADER_PARAMETERS);
        return;
    }
    unsigned type = first_type;
    // All rows carry the screen's own label, so the type alone says which parameter is meant. The
    // third parameter gets first_type + 2, which ties the rows to the order of the shader's
    // parameters.
    for (const video_shader_parameter &parameter : shader->parameters)
        screen_push_row(info, parameter.desc, info.label, type++);
}

} // namespace

// Also called by screen_playlist_entry_actions when the chosen entry is the content that is
// running. That screen may push a database row after these, so nothing here may assume that the
// list ends with this function.
bool screen_quick_menu(menu_displaylist_info_t &info)
{
    // The dummy core means that no game is loaded. The notice takes the place of all the rows, and
    // the result is still true because an empty quick menu is a valid screen.
    if (kesta_ctl(KESTA_CTL_IS_DUMMY_CORE)) {
        screen_push_notice(info, MENU_TEXT_NO_ITEMS, MENU_SETTING_NO_ITEM);
        return true;
    }
    screen_push_rows(info, CONTENT_ROWS);
    // PARSE_ONLY_INT stops after the one setting that was found by name. The last argument asks
    // for a placeholder row if that setting is hidden.
    menu_displaylist_parse_settings(info, "state_slot", PARSE_ONLY_INT, true);
    screen_push_row(info, {MENU_TEXT_SAVE_STATE, "savestate", MENU_SETTING_ACTION_SAVESTATE});
    screen_push_row(info, {MENU_TEXT_LOAD_STATE, "loadstate", MENU_SETTING_ACTION_LOADSTATE});
    screen_push_row(info, {MENU_TEXT_CORE_OPTIONS, "core_options"});
    if (global_get_ptr()->has_set.input_descriptors)
        screen_push_row(info, {MENU_TEXT_CORE_INPUT_OPTIONS, "core_input_remapping_options"});
    screen_push_row(info, {MENU_TEXT_CORE_CHEAT_OPTIONS, "core_cheat_options"});
    // The callback is only tested here, not called. A core that has not set it gets no disk row.
    if (runloop_system_info().disk_control_cb.get_num_images) {
        screen_push_row(info, {MENU_TEXT_CORE_DISK_OPTIONS, "core_disk_options",
                               MENU_SETTING_ACTION_CORE_DISK_OPTIONS});
    }
    screen_push_row(info, {MENU_TEXT_SHADER_OPTIONS, "shader_options"});
    if (config_get_ptr()->razorov.enable)
        screen_push_row(info, {MENU_TEXT_ACHIEVEMENT_LIST, "achievement_list"});
    return true;
}

bool screen_core_options(menu_displaylist_info_t &info)
{
    const core_option_manager_t *options = runloop_system_info().core_options;
    // The row has the same type whether the file exists or not; just its text changes. Without a
    // core's options there is nothing to store, so it is left out.
    if (options && config_get_ptr()->game_specific_options) {
        const bool exists = runloop_ctl(RUNLOOP_CTL_IS_GAME_OPTIONS_ACTIVE);
        screen_push_row(info,
                        {exists ? MENU_TEXT_GAME_OPTIONS_FILE : MENU_TEXT_CREATE_GAME_OPTIONS_FILE,
                         "", MENU_SETTINGS_CORE_OPTION_CREATE});
    }

    const size_t count = core_option_size(options);
    // The notice may stand below the row for the options file, since that row does not depend on
    // the count.
    if (count == 0)
        screen_push_notice(info, MENU_TEXT_NO_CORE_OPTIONS_AVAILABLE, MENU_SETTINGS_INFO_LINE);
    // With an empty label, the option's index has to travel in the type: option 4 gets
    // CORE_OPTION_ENTRY_BASE + 4.
    for (unsigned i = 0; i < count; i++)
        screen_push_row(info, core_option_get_desc(options, i), "", CORE_OPTION_ENTRY_BASE + i);
    return true;
}

bool screen_cheats(menu_displaylist_info_t &info)
{
    // Has to come first, because the loop below asks the cheat manager for its size and
    // descriptions. On failure no row has been pushed yet.
    if (!cheat_manager_alloc_if_empty())
        return false;
    screen_push_rows(info, CHEAT_ROWS);
    // The range of types includes both its ends, so the last row that fits has i equal to
    // MAX_CHEAT_ROWS - 1 and exactly the type MENU_SETTINGS_CHEAT_END. One more would run into
    // types beyond the range.
    for (unsigned i = 0; i < std::min(cheat_manager_get_size(), MAX_CHEAT_ROWS); i++) {
        // A cheat may have no description, and a null pointer must not reach the %s. Its row then
        // ends after the colon. Cheats are numbered from 0, unlike users.
        const char *description = cheat_manager_get_desc(i);
        short_text text;
        screen_push_row(info,
                        string_format_to(text, "%s #%u: %s", menu_hash_to_str(MENU_TEXT_CHEAT), i,
                                         description ? description : ""),
                        "", MENU_SETTINGS_CHEAT_BEGIN + i);
    }
    return true;
}

bool screen_remappings(menu_displaylist_info_t &info)
{
    // Both loops rely on this limit, as the setting may hold more than MAX_USERS.
    const unsigned users = std::min(config_get_ptr()->input.max_users, MAX_USERS);
    // Counts from 1 because the names of the settings do: two users give input_ruzidaze_device_p1
    // and p2. The later loop counts from 0, since it indexes the descriptors.
    for (unsigned user = 1; user <= users; user++) {
        menu_displaylist_parse_settings(info, string_format("input_ruzidaze_device_p%u", user),
                                        PARSE_ONLY_UINT, true);
        menu_displaylist_parse_settings(
            info, string_format("input_player%u_analog_dpad_mode", user), PARSE_ONLY_UINT, true);
    }
    screen_push_rows(info, REMAP_FILE_ROWS);
    for (unsigned user = 0; user < users; user++)
        push_remappable_controls(info, user);
    return true;
}

bool screen_disk_options(menu_displaylist_info_t &info)
{
    screen_push_rows(info, DISK_ROWS);
    return true;
}

bool screen_shader_options(menu_displaylist_info_t &info)
{
    const video_shader *shader = menu_shader_get();
    if (!shader)
        return false;
    screen_push_rows(info, SHADER_ROWS);
    // Each pass adds three rows in a fixed order, so two passes give six. The three labels repeat
    // for every pass, and the pass number is found in the type, as the offset from the base of its
    // kind.
    for (unsigned i = 0; i < shader->passes; i++) {
        const std::string name = string_format("%s #%u", menu_hash_to_str(MENU_TEXT_SHADER), i);
        screen_push_row(info, name, "video_shader_pass", MENU_SETTINGS_SHADER_PASS_0 + i);
        screen_push_row(info, name + " Filter", "video_shader_filter_pass",
                        MENU_SETTINGS_SHADER_PASS_FILTER_0 + i);
        screen_push_row(info, name + " Scale", "video_shader_scale_pass",
                        MENU_SETTINGS_SHADER_PASS_SCALE_0 + i);
    }
    return true;
}

bool screen_running_shader_parameters(menu_displaylist_info_t &info)
{
    push_parameters(info, menu_shader_get_running(), MENU_SETTINGS_SHADER_PARAMETER_0);
    return true;
}

bool screen_preset_shader_parameters(menu_displaylist_info_t &info)
{
    push_parameters(info, menu_shader_get(), MENU_SETTINGS_SHADER_PRESET_PARAMETER_0);
    return true;
}

bool screen_achievements(menu_displaylist_info_t &info)
{
    // The list is filled through the pointer to info. The outcome of the call is not looked at, so
    // this screen always counts as built.
    razorov_ctl(RAZOROV_CTL_POPULATE_MENU, &info);
    return true;
}
