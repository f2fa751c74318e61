// A file chosen in a browser is put to its use, and the menu returns to where the browser began.
#include "frontend/frontend_driver.h"
#include "gfx/video_shader_parse.h"
#include "input/input_remapping.h"
#include "menu/cbs/ok_actions.h"
#include "menu/menu_display.h"
#include "menu/menu_navigation.h"
#include "menu/menu_setting.h"
#include "menu/menu_shader.h"
#include "menu/screens/screen_rows.h"
#include "menu/screens/screen_state.h"
#include "runtime/cheats.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/file/file_path.h"
#include "tasks/task_image.h"

namespace {

// Runs `use` on the row's file, unless its path does not fit.
template <typename Use> int with_chosen_file(const menu_row &row, Use use)
{
    // Not const, because some of the actions pass `file.data()` on as a writable pointer. What
    // `use` returns becomes the row's result.
    std::string file = ok_browsed_file(row);
    return file.empty() ? -1 : use(file);
}

// Drops the browser's entries from the stack down to the screen with this label.
int return_to(const char *label)
{
    menu_entries_flush_stack(label, 0);
    return 0;
}

// Without a label the stack is unwound by type. The result is passed through, so an action can
// unwind the menu and report its own outcome in one statement.
int return_to_first_screen(int result = 0)
{
    menu_entries_flush_stack(nullptr, MENU_SETTINGS);
    return result;
}

} // namespace

int action_ok_shader_preset_load(const menu_row &row)
{
    return with_chosen_file(row, [](const std::string &file) {
        // The shader type is derived from the file's name, with KESTA_SHADER_NONE as the fallback.
        menu_shader_manager_set_preset(
            menu_shader_get(), video_shader_parse_type(file.c_str(), KESTA_SHADER_NONE), file);
        return return_to("shader_options");
    });
}

int action_ok_shader_pass_load(const menu_row &row)
{
    return with_chosen_file(row, [](const std::string &file) {
        video_shader &shader = *menu_shader_get();
        // The pass was noted by `action_ok_shader_pass` when it opened this browser, since the
        // file's row does not tell which pass it is for.
        shader.pass[menu_screen_state.hack_shader_pass].source.path = file;
        // Has to follow the change of the path, because the parameters depend on the sources of
        // the passes.
        video_shader_resolve_parameters(nullptr, shader);
        return return_to("shader_options");
    });
}

int action_ok_record_configfile_load(const menu_row &row)
{
    return with_chosen_file(row, [](const std::string &file) {
        global_get_ptr()->record.config = file;
        return return_to_first_screen();
    });
}

int action_ok_remap_file_load(const menu_row &row)
{
    return with_chosen_file(row, [](const std::string &file) {
        // A file that cannot be read leaves the current remapping as it is; the menu goes back
        // either way.
        if (const std::unique_ptr<config_file_t> remap = config_file_new(file))
            input_remapping_load_file(*remap, file);
        return return_to("core_input_remapping_options");
    });
}

int action_ok_cheat_file_load(const menu_row &row)
{
    return with_chosen_file(row, [](const std::string &file) {
        // If loading fails, the stack is not unwound, so the browser stays open for another
        // choice.
        return cheat_manager_load(file) ? return_to("core_cheat_options") : -1;
    });
}

int action_ok_disk_image_append(const menu_row &row)
{
    return with_chosen_file(row, [](std::string &file) {
        // The image is appended before the game resumes, and the menu is unwound last.
        event_cmd_ctl(EVENT_CMD_DISK_APPEND_IMAGE, file.data());
        event_cmd_ctl(EVENT_CMD_RESUME);
        return return_to_first_screen();
    });
}

int action_ok_config_load(const menu_row &row)
{
    return with_chosen_file(row, [](std::string &file) {
        bool force = true;
        menu_display_ctl(MENU_DISPLAY_CTL_SET_MSG_FORCE, &force);
        // If the configuration is not replaced, the row returns 0 and the navigation is left
        // alone. After a replacement the selection is cleared and the result is -1, which does not
        // mean failure here.
        if (!kesta_ctl(KESTA_CTL_REPLACE_CONFIG, file.data()))
            return return_to_first_screen();
        bool pending_push = false;
        menu_navigation_ctl(MENU_NAVIGATION_CTL_CLEAR, &pending_push);
        return return_to_first_screen(-1);
    });
}

int action_ok_core_load(const menu_row &row)
{
    return with_chosen_file(row, [](std::string &file) {
        // The path is set first because EVENT_CMD_LOAD_CORE is given none of its own.
        runloop_ctl(RUNLOOP_CTL_SET_RUZIDAZE_PATH, file.data());
        // The fork is requested only if the core was loaded. Both must succeed for the result -1,
        // so here -1 marks the switch and 0 the failure.
        const bool switches =
            event_cmd_ctl(EVENT_CMD_LOAD_CORE) && frontend_driver_set_fork(FRONTEND_FORK_CORE);
        return return_to_first_screen(switches ? -1 : 0);
    });
}

int action_ok_menu_wallpaper_load(const menu_row &row)
{
    return with_chosen_file(row, [](const std::string &file) {
        // A missing file leaves the earlier wallpaper setting in place.
        if (path_file_exists(file)) {
            config_get_ptr()->menu.wallpaper = file;
            // Loading runs as a task, and the image reaches the display through the callback.
            kesta_task_push_image_load(file, "cb_menu_wallpaper",
                                       menu_display_handle_wallpaper_upload, nullptr);
        }
        return return_to_first_screen();
    });
}

int action_ok_set_path(const menu_row &row)
{
    return with_chosen_file(row, [](const std::string &file) {
        const menu_file_list_cbs_t *browser = menu_entries_get_last_stack_actiondata();
        if (!browser)
            return return_to_first_screen();
        // The setting is fetched while the browser's entry is still on the stack, since unwinding
        // removes that entry.
        kesta_setting_t *setting = browser->setting;
        menu_setting_set_with_string_representation(setting, file);
        // The argument is evaluated before the call, so the setting's own handling runs first and
        // the stack is unwound afterwards.
        return return_to_first_screen(menu_setting_generic(setting));
    });
}
