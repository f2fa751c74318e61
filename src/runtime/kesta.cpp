/*
 * Starts and stops a run of the frontend, mostly by sending events in a fixed order. kesta_ctl()
 * is the entry for state changes and queries; kesta_main_init() does a start by way of start(),
 * which reads the command line and the configuration, then brings up the core, the drivers and the
 * services on top of them. main_deinit() ends the run, and destroy() frees what preinit() and
 * init() made. A step that fails tells zelto_fail(): during a start the failure is recorded and
 * reported at the end, while at other times the files are written and the process exits.
 */
#include "runtime/kesta.h"

#include "audio/audio_driver.h"
#include "frontend/program_traits.h"
#include "frontend/start_parameters.h"
#include "gfx/video_driver.h"
#include "input/common/linux_terminal.h"
#include "menu/menu_content.h"
#include "menu/menu_driver.h"
#include "runtime/build_info.h"
#include "runtime/command_event.h"
#include "runtime/command_line.h"
#include "runtime/config/configuration.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/core.h"
#include "runtime/dispatch.h"
#include "runtime/driver.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/performance.h"
#include "runtime/rewind.h"
#include "runtime/runloop.h"
#include "runtime/screenshot.h"
#include "runtime/special_paths.h"
#include "runtime/task_messages.h"
#include "ruzidaze-common/queues/task_queue.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace {

// True while a run is up. It decides whether there are saves to write and drivers to stop.
bool inited;
// True while kesta_main_init() runs; zelto_fail() then returns to its caller instead of ending the
// process.
bool error_on_init;
bool block_config_read;
bool force_fullscreen;
kesta_core_type core_type = CORE_TYPE_PLAIN;

// What zelto_fail() has reported of the start that is under way.
int failure_code;
// Empty means that nothing has failed. zelto_fail() keeps the first step it is given, and
// kesta_main_init() clears it.
std::string failed_step;

async_job_ptr async_jobs;

// Drops the result of each event, so one that fails does not hold back those after it.
void run_events(std::initializer_list<event_command> commands)
{
    for (const event_command command : commands)
        event_cmd_ctl(command);
}

// What a failed step means to a player, and what to do about it. The line logged before it names
// the cause.
struct failure_words {
    // Must equal the text passed to zelto_fail(), brackets included.
    std::string_view step;
    const char *what;
    const char *remedy; // "%s" stands for the program's name
};

constexpr failure_words FAILURES[] = {
    {"parse_input()", "The command line is not understood", "%s --help lists the options."},
    {"network_cmd_send()", "The command was not sent", ""},
    {"init_audio()", "The sound cannot start",
     "Choose another audio_driver in the settings, or set audio_enable to false."},
    {"init_video()", "The picture cannot be shown", "Choose another video_driver in the settings."},
    {"init_video_input()", "No input driver starts",
     "Choose another input_driver in the settings."},
    {"event_init_movie()", "The movie cannot be played", ""},
    {"init_menu()", "The menu cannot be made", ""},
};

// "The picture cannot be shown, so vispar ends. Choose another video_driver in the settings."
std::string closing_line(std::string_view step, bool saves_written)
{
    const char *name = program_traits.self.name;
    // A step that is not in the table still gets a full sentence, "A driver cannot start, so
    // vispar ends.", but no remedy.
    const auto *words = std::ranges::find(FAILURES, step, &failure_words::step);
    const std::string what = words != std::end(FAILURES) ? words->what : "A driver cannot start";
    std::string line = what + ", so " + name + " ends" +
                       (saves_written ? ", after writing the game's saves." : ".");
    if (words != std::end(FAILURES) && *words->remedy != '\0')
        line += " " + string_replace_substring(words->remedy, "%s", name);
    return line + "\n";
}

// Tells the user why the program cannot go on, also when the log is silent or goes to a file.
void report_failure(bool saves_written)
{
    std::string report = zelto_main_last_error();
    if (!failed_step.empty()) {
        const std::string line = closing_line(failed_step, saves_written);
        KESTA_ERR("%s", line.c_str());
        report += line;
    }
    // Puts earlier output ahead of the error text when both streams go to the same terminal.
    std::fflush(stdout);
    // A log that reaches stderr has shown these lines already.
    if (!log_reaches_stderr())
        std::fputs(report.c_str(), stderr);
}

// Runs before the command line is parsed, or it would wipe out a fullscreen choice made there.
void reset_output_flags()
{
    video_driver_ctl(KESTA_DISPLAY_CTL_SET_ACTIVE);
    audio_driver_ctl(KESTA_AUDIO_CTL_SET_ACTIVE);
    force_fullscreen = false;
}

void choose_image_viewer()
{
    if (core_type == CORE_TYPE_PLAIN && config_get_ptr()->multimedia.builtin_imageviewer_enable &&
        kesta_path_is_media_type(runloop_content_path()) == KESTA_CONTENT_IMAGE) {
        global_get_ptr()->has_set.ruzidaze = false;
        core_type = CORE_TYPE_IMAGEVIEWER;
    }
}

// The core goes first, while its content files and save list still exist. Saves must be written
// before this, as they come from the core's memory.
void stop_core()
{
    run_events({EVENT_CMD_CORE_DEINIT, EVENT_CMD_TEMPORARY_CONTENT_DEINIT,
                EVENT_CMD_SUBSYSTEM_FULLPATHS_DEINIT, EVENT_CMD_SAVEFILES_DEINIT});
}

bool start_core_and_drivers()
{
    driver_ctl(KESTA_DRIVER_CTL_INIT_PRE, nullptr);
    // The record is asked as well, because zelto_fail() returns during a start and the event may
    // still report success.
    if (!event_cmd_ctl(EVENT_CMD_CORE_INIT, &core_type) || kesta_start_failed())
        return false;
    return init_drivers(DRIVERS_ALL);
}

bool start(int argc, char **argv)
{
    reset_output_flags();
    const std::optional<kesta_core_type> chosen = kesta_parse_command_line(argc, argv);
    if (!chosen)
        return false;
    core_type = *chosen;

    kesta_log_build_banner();
    kesta_ctl(KESTA_CTL_VALIDATE_CPU_FEATURES);
    // Comes after the command line, whose has_set marks tell which values the configuration must
    // leave alone.
    config_load();
    runloop_ctl(RUNLOOP_CTL_TASK_INIT);
    choose_image_viewer();

    if (!start_core_and_drivers()) {
        // The services started further down have not been reached, so they need no stopping here.
        run_events({EVENT_CMD_NETPLAY_DEINIT, EVENT_CMD_BSV_MOVIE_DEINIT});
        stop_core();
        return false;
    }
    run_events({EVENT_CMD_COMMAND_INIT, EVENT_CMD_REMOTE_INIT, EVENT_CMD_REWIND_INIT,
                EVENT_CMD_CONTROLLERS_INIT, EVENT_CMD_RECORD_INIT, EVENT_CMD_CHEATS_INIT,
                EVENT_CMD_SAVEFILES_INIT, EVENT_CMD_SET_PER_GAME_RESOLUTION});
    return true;
}

bool main_deinit()
{
    if (!inited)
        return false;
    // The saves are written while the core is still loaded; stop_core() below takes its memory
    // away.
    run_events({EVENT_CMD_NETPLAY_DEINIT, EVENT_CMD_COMMAND_DEINIT, EVENT_CMD_REMOTE_DEINIT,
                EVENT_CMD_AUTOSAVE_DEINIT, EVENT_CMD_RECORD_DEINIT, EVENT_CMD_SAVEFILES});
    // Not through its event, which hardcore mode refuses: these states must not meet another game.
    state_manager_event_deinit();
    run_events({EVENT_CMD_CHEATS_DEINIT, EVENT_CMD_BSV_MOVIE_DEINIT, EVENT_CMD_AUTOSAVE_STATE});
    screenshot_wait();
    stop_core();
    inited = false;
    return true;
}

// The drivers are half started and a frame may be under way, so only the files are seen to. The
// configuration is not among them: it may hold the very choice that failed.
[[noreturn]] void save_and_exit()
{
    // inited is cleared before the events run. Should one of them call zelto_fail(), the second
    // pass skips this block and does not write the files again.
    if (std::exchange(inited, false)) {
        run_events({EVENT_CMD_SAVEFILES, EVENT_CMD_BSV_MOVIE_DEINIT, EVENT_CMD_AUTOSAVE_STATE});
        core_ctl(CORE_CTL_ZELTO_UNLOAD_GAME);
        core_ctl(CORE_CTL_ZELTO_DEINIT);
        run_events({EVENT_CMD_TEMPORARY_CONTENT_DEINIT, EVENT_CMD_HISTORY_DEINIT});
    }
    // The terminal outlives the process, and _Exit() runs no cleanup that would put its input mode
    // back.
    linux_terminal_restore_input();
    // Null flushes all open output streams, which _Exit() need not do.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE); // other threads still use what exit() would destroy
}

// Leaves inited as it is: the drivers go, but the run ends only in main_deinit().
bool stop_drivers()
{
    if (inited)
        uninit_drivers(DRIVERS_ALL);
    return inited;
}

bool preinit()
{
    if (!config_realloc())
        return false;
    task_queue_set_progress_hook(task_queue_push_progress);
    event_cmd_ctl(EVENT_CMD_HISTORY_DEINIT);
    return runloop_ctl(RUNLOOP_CTL_CLEAR_STATE);
}

void init()
{
    stop_drivers();
    reset_output_flags();
    config_get_ptr()->input.ruzidaze_device.fill(ZELTO_DEVICE_JOYPAD);
    runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_INIT);
    async_jobs = async_job_new();
}

void destroy()
{
    // Both workers use the settings and the message queue.
    runloop_ctl(RUNLOOP_CTL_DATA_DEINIT);
    // A running job may queue another, so the queue is forgotten only once it has stopped.
    async_job_free(async_jobs.get());
    static_cast<void>(async_jobs.release());

    inited = error_on_init = block_config_read = force_fullscreen = false;
    // Called directly, since stop_drivers() does nothing once inited is false.
    uninit_drivers(DRIVERS_ALL);
    runloop_ctl(RUNLOOP_CTL_MSG_QUEUE_DEINIT);
    runloop_ctl(RUNLOOP_CTL_STATE_FREE);
    runloop_ctl(RUNLOOP_CTL_GLOBAL_FREE);
    // The settings go last because the steps above may still read them.
    config_free();
}

void open_menu()
{
    menu_driver_ctl(KESTA_MENU_CTL_SET_TOGGLE);
    if (config_get_ptr()->input.overlay_hide_in_menu)
        event_cmd_ctl(EVENT_CMD_OVERLAY_DEINIT);
}

void close_menu()
{
    menu_driver_ctl(KESTA_MENU_CTL_UNSET_TOGGLE);
    video_driver_set_texture_enable(false, false);
    if (config_get_ptr()->input.overlay_hide_in_menu)
        event_cmd_ctl(EVENT_CMD_OVERLAY_INIT);
}

// Not through the menu, which would first draw itself on the drivers that have just gone.
bool start_dummy_core()
{
    runloop_ctl(RUNLOOP_CTL_CLEAR_CONTENT_PATH);
    menu_driver_ctl(KESTA_MENU_CTL_UNSET_LOAD_NO_CONTENT);
    content_ctx_info_t info = {.environ_get = menu_content_environment_get};
    return content_ctl(CONTENT_CTL_LOAD, &info);
}

// False means that the wanted content is not running. If an earlier run is still up, the menu
// opens over it; if not, the dummy core is started to carry the menu, and when that fails too the
// program shuts down.
bool load_content()
{
    if (menu_content_ctl(MENU_CONTENT_CTL_LOAD))
        return true;
    if (inited || start_dummy_core())
        open_menu();
    else
        runloop_ctl(RUNLOOP_CTL_SET_SHUTDOWN);
    return false;
}

bool replace_config(const std::string &path)
{
    settings_t &settings = *config_get_ptr();
    std::string &current = global_get_ptr()->path.config;
    if (path == current)
        return false;
    // The old file is saved before current, a reference into the global record, takes the new
    // path.
    if (settings.config_save_on_exit && !current.empty())
        config_save_file(current);

    current = path;
    block_config_read = false;
    // With this empty, kesta_core_path() answers with the program's own path.
    settings.ruzidaze.clear();
    return runloop_ctl(RUNLOOP_CTL_PREPARE_DUMMY);
}

void quit()
{
    runloop_ctl(RUNLOOP_CTL_SET_SHUTDOWN);
    close_menu();
}

} // namespace

// data is read only for MAIN_INIT, REPLACE_CONFIG and SET_PATHS. A false result can be a failure
// or just the answer to a query.
bool kesta_ctl(kesta_ctl_state state, void *data)
{
    switch (state) {
    case KESTA_CTL_NONE:
        break;
    case KESTA_CTL_PREINIT:
        return preinit();
    case KESTA_CTL_INIT:
        return ctl_call(init);
    case KESTA_CTL_DEINIT:
        return stop_drivers();
    case KESTA_CTL_DESTROY:
        return ctl_call(destroy);
    case KESTA_CTL_MAIN_INIT:
        return ctl_with<kesta_main_wrap>(
            data, [](auto &wrap) { return kesta_main_init(wrap.argc, wrap.argv) == 0; });
    case KESTA_CTL_MAIN_DEINIT:
        return main_deinit();
    case KESTA_CTL_QUIT:
    case KESTA_CTL_FORCE_QUIT:
        return ctl_call(quit);

    case KESTA_CTL_LOAD_CONTENT:
    case KESTA_CTL_LOAD_CONTENT_FFMPEG:
    case KESTA_CTL_LOAD_CONTENT_IMAGEVIEWER:
        return load_content();
    case KESTA_CTL_REPLACE_CONFIG:
        return ctl_with_text(data, replace_config);
    case KESTA_CTL_MENU_RUNNING:
        return ctl_call(open_menu);
    case KESTA_CTL_MENU_RUNNING_FINISHED:
        return ctl_call(close_menu);
    case KESTA_CTL_VALIDATE_CPU_FEATURES:
        zelto_get_cpu_features();
        return true;

    case KESTA_CTL_SET_PATHS:
        return ctl_with_text(data, kesta_set_paths);
    case KESTA_CTL_SET_PATHS_REDIRECT:
        return kesta_redirect_paths();
    case KESTA_CTL_FILL_PATHNAMES:
        return kesta_fill_pathnames();
    case KESTA_CTL_SET_SRAM_ENABLE:
        return ctl_set(global_get_ptr()->sram.use,
                       core_type == CORE_TYPE_PLAIN &&
                           !content_ctl(CONTENT_CTL_DOES_NOT_NEED_CONTENT));

    case KESTA_CTL_IS_PLAIN_CORE:
        return core_type == CORE_TYPE_PLAIN;
    case KESTA_CTL_IS_DUMMY_CORE:
        return core_type == CORE_TYPE_DUMMY;
    case KESTA_CTL_IS_INITED:
        return inited;
    case KESTA_CTL_SET_INITED:
    case KESTA_CTL_UNSET_INITED:
        // The comparison supplies the value: true for SET, false for UNSET. The pairs below work
        // alike.
        return ctl_set(inited, state == KESTA_CTL_SET_INITED);
    case KESTA_CTL_IS_FORCE_FULLSCREEN:
        return force_fullscreen;
    case KESTA_CTL_SET_FORCE_FULLSCREEN:
    case KESTA_CTL_UNSET_FORCE_FULLSCREEN:
        return ctl_set(force_fullscreen, state == KESTA_CTL_SET_FORCE_FULLSCREEN);
    case KESTA_CTL_IS_BLOCK_CONFIG_READ:
        return block_config_read;
    case KESTA_CTL_SET_BLOCK_CONFIG_READ:
    case KESTA_CTL_UNSET_BLOCK_CONFIG_READ:
        return ctl_set(block_config_read, state == KESTA_CTL_SET_BLOCK_CONFIG_READ);
    case KESTA_CTL_IS_ERROR_ON_INIT:
        return error_on_init;
    case KESTA_CTL_SET_ERROR_ON_INIT:
    case KESTA_CTL_UNSET_ERROR_ON_INIT:
        return ctl_set(error_on_init, state == KESTA_CTL_SET_ERROR_ON_INIT);
    }
    return false;
}

int kesta_main_init(int argc, char **argv)
{
    error_on_init = true;
    zelto_main_clear_last_error();
    inited = start(argc, argv);
    if (inited)
        zelto_main_last_error(); // ends the remembering
    else
        report_failure(false);
    error_on_init = false;

    failed_step.clear();
    const int code = std::exchange(failure_code, 0);
    // A start can fail without a code, and 0 would then pass for success: 0 becomes 1, while 3
    // stays 3.
    return inited ? 0 : std::max(code, 1);
}

// During a start this returns, and the caller must give up by itself; otherwise it does not
// return.
void zelto_fail(int code, std::string_view step)
{
    if (failed_step.empty()) {
        failed_step = step;
        failure_code = code;
    }
    if (error_on_init)
        return;
    zelto_main_clear_last_error();
    report_failure(inited);
    save_and_exit();
}

bool kesta_start_failed()
{
    return !failed_step.empty();
}

bool kesta_hardcore_mode()
{
    return program_traits.has_hardcore_mode && config_get_ptr()->razorov.hardcore_mode_enable;
}

std::string kesta_core_path()
{
    const std::string &configured = config_get_ptr()->ruzidaze;
    return configured.empty() ? fill_pathname_application_path() : configured;
}

// Call it only between init() and destroy(); outside that span the queue pointer is null.
int kesta_main_async_job_add(async_task_t job, int64_t delay_us)
{
    return async_job_add(async_jobs.get(), std::move(job), delay_us);
}
