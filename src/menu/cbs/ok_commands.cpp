// The rows that act on the spot: states, text entry, remap and option files, the video mode.
#include "gfx/video_driver.h"
#include "input/input_remapping.h"
#include "menu/cbs/ok_actions.h"
#include "menu/menu_input.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "runtime/paths.h"
#include "runtime/runloop.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

namespace {

// The result is 0 even when the text reports an error, so a row can end with this call whatever
// the outcome was.
int notify(std::string_view text)
{
    constexpr unsigned FRAMES = 100;
    runloop_msg_queue_push(text, 1, FRAMES, true);
    return 0;
}

// The menu resumes only if the command succeeded: `&&` skips the second call after a failure, and
// the row returns -1.
int run_and_resume(event_command command)
{
    return event_cmd_ctl(command) && event_cmd_ctl(EVENT_CMD_RESUME) ? 0 : -1;
}

// This only starts the text entry. A result of 0 means that the prompt was opened; the entered
// line is left to `done`.
int ask_for_line(const menu_row &row, const char *prompt, input_keyboard_line_complete_t done)
{
    menu_input_ctx_line_t line = {
        .label = prompt, .label_setting = row.label, .type = row.type, .idx = row.idx, .cb = done};
    return menu_input_ctl(MENU_INPUT_CTL_START_LINE, &line) ? 0 : -1;
}

std::string_view core_name()
{
    return string_or_empty(runloop_system_info().info.library_name);
}

// Each core's remap files are in a folder named after it.
int save_remap_file(std::string_view name)
{
    // Two paths are built because mkdir needs the full folder while the save call gets a name that
    // starts at the core's folder. With core "abc" and name "duck", `file` is "abc/duck" and the
    // folder is "abc" below the remapping directory.
    const std::string directory =
        fill_pathname_join(config_get_ptr()->input_remapping_directory, core_name());
    const std::string file = fill_pathname_join(core_name(), name);
    // The order matters: the folder has to exist before the file is written into it, and an empty
    // file path stops the save.
    const bool saved = path_mkdir(directory) && !file.empty() && input_remapping_save_file(file);
    return notify(saved ? "Remap file saved successfully" : "Error saving remap file");
}

} // namespace

int action_ok_save_state(const menu_row &)
{
    return run_and_resume(EVENT_CMD_SAVE_STATE);
}

int action_ok_load_state(const menu_row &)
{
    return run_and_resume(EVENT_CMD_LOAD_STATE);
}

int action_ok_cheat_apply_changes(const menu_row &)
{
    event_cmd_ctl(EVENT_CMD_CHEATS_APPLY);
    return 0;
}

int action_ok_cheat(const menu_row &row)
{
    return ask_for_line(row, "Input Cheat", menu_input_st_cheat_cb);
}

int action_ok_cheat_file_save_as(const menu_row &row)
{
    return ask_for_line(row, "Cheat Filename", menu_input_st_string_cb);
}

int action_ok_shader_preset_save_as(const menu_row &row)
{
    return ask_for_line(row, "Preset Filename", menu_input_st_string_cb);
}

int action_ok_remap_file_save_core(const menu_row &)
{
    // The core's name serves as folder and as file name, so core "abc" gets "abc/abc".
    return save_remap_file(core_name());
}

int action_ok_remap_file_save_game(const menu_row &)
{
    // A base name of "/games/duck" is cut to "duck", which puts the file in the same folder as the
    // core's own.
    return save_remap_file(path_basename(global_get_ptr()->name.base));
}

int action_ok_option_create(const menu_row &)
{
    const std::string path = kesta_game_options_validate(true);
    const std::unique_ptr<config_file_t> options = config_file_new_for_update(path);
    if (path.empty() || !options || !config_file_write(*options, path))
        return notify("Error saving core options file");
    // The new path is recorded only after the write succeeded, so a failure leaves the earlier
    // options path in use.
    global_get_ptr()->path.core_options_path = path;
    return notify("Core options file created successfully");
}

int action_ok_video_resolution(const menu_row &)
{
    // Both start at zero so that a size the driver did not fill in can be recognised below.
    unsigned width = 0;
    unsigned height = 0;
    // A driver that passes the question on leaves the size alone when its context cannot tell.
    if (!video_driver_get_video_output_size(&width, &height) || width == 0)
        return 0;
    video_driver_set_video_mode(width, height, true);
    return notify(string_format("Applying: %ux%u\n START to reset", width, height));
}
