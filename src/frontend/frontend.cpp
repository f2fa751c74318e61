/*
 * Takes the process from start-up through the main loop to its end. kesta_main() calls
 * main_start(), loops until the run loop reports -1, and then calls main_exit(). A start that
 * fails after the platform driver is current releases everything itself, so main_exit() must not
 * follow it. On the way out the configuration is saved before anything is stopped, a pending
 * program is executed while the paths are still known, and the system command comes last.
 */
#include "frontend/frontend.h"

#include "frontend/frontend_driver.h"
#include "input/common/linux_terminal.h"
#include "menu/menu_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/driver.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/runloop.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/utils/quit_signal.h"
#include "ui/ui_companion_driver.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Borrowed, not copied: the string must stay valid until main_exit() has run it. A later call
// replaces the command, and null cancels it.
const char *exit_command;

// The history must find the file from any working directory, also in an archive.
std::string absolute_content_path()
{
    const std::string &path = runloop_content_path();
    // Only the part before the archive delimiter is a file on disk, so only that is resolved; the
    // member's name is appended unchanged. The clamp lets a result past the end stand for a path
    // without a member.
    const size_t file_end = std::min(path_find_archive_delimiter(path), path.size());
    std::string file = path.substr(0, file_end);
    path_resolve_realpath(file);
    return file + path.substr(file_end);
}

void record_started_content()
{
    // The dummy core only fills in when no real one runs, so it leaves no history entry.
    if (kesta_ctl(KESTA_CTL_IS_DUMMY_CORE))
        return;
    const std::string path = absolute_content_path();
    content_push_to_history_playlist(!path.empty() ||
                                         content_ctl(CONTENT_CTL_DOES_NOT_NEED_CONTENT),
                                     path, &runloop_system_info().info);
}

void main_loop()
{
    // Only a result of 1 sleeps, for the time that the iteration asked for; -1 ends the loop. The
    // data tasks get their turn after each iteration, the last one included.
    for (int next = 0; next != -1;) {
        unsigned sleep_ms = 0;
        next = runloop_iterate(&sleep_ms);
        if (next == 1)
            runloop_sleep(sleep_ms);
        runloop_ctl(RUNLOOP_CTL_DATA_ITERATE);
    }
}

// Shared by a failed start and by main_exit(). The platform's shutdown must come before
// frontend_driver_free(), after which calls reach only the null driver.
void release_everything()
{
    kesta_ctl(KESTA_CTL_DESTROY);
    ui_companion_driver_deinit();
    frontend_driver_shutdown(false);
    driver_ctl(KESTA_DRIVER_CTL_DEINIT, nullptr);
    ui_companion_driver_free();
    frontend_driver_free();
}

} // namespace

bool main_start(int argc, char **argv, void *args)
{
    if (!kesta_ctl(KESTA_CTL_PREINIT)) {
        std::perror(argv[0]);
        return false;
    }
    frontend_driver_init_first(args);
    kesta_ctl(KESTA_CTL_INIT);

    // The environment function is read from the current driver, so frontend_driver_init_first()
    // has to come earlier.
    content_ctx_info_t info = {argc, argv, args, frontend_driver_environment_get_ptr()};
    if (!content_ctl(CONTENT_CTL_LOAD, &info)) {
        release_everything();
        return false;
    }
    record_started_content();
    ui_companion_driver_init_first();
    return true;
}

int kesta_main(int argc, char **argv, void *args)
{
    if (!main_start(argc, argv, args))
        return EXIT_FAILURE;

    // Not earlier: a start that waits for a peer has nothing to save, and a signal should end it.
    quit_signal_set_abrupt_exit_hook(linux_terminal_restore_input);
    quit_signal_install();
    main_loop();

    // Nothing runs any more when not even the dummy core could follow a failed load.
    const int status = kesta_ctl(KESTA_CTL_IS_INITED) ? EXIT_SUCCESS : EXIT_FAILURE;
    // The status is read above because this call tears down the state that it depends on.
    main_exit(args);
    return status;
}

void main_exit(void *args)
{
    if (config_get_ptr()->config_save_on_exit && !global_get_ptr()->path.config.empty())
        event_cmd_ctl(EVENT_CMD_MENU_SAVE_CURRENT_CONFIG);
    menu_driver_ctl(KESTA_MENU_CTL_UNSET_OWN_DRIVER);
    kesta_ctl(KESTA_CTL_MAIN_DEINIT);
    event_cmd_ctl(EVENT_CMD_HISTORY_DEINIT);
    event_cmd_ctl(EVENT_CMD_PERFCNT_REPORT_FRONTEND_LOG);
    frontend_driver_deinit(args);

    linux_terminal_restore_input();
    // Does not return when a pending program starts, so what must happen in either case stands
    // above it. The terminal is restored first, since the next program inherits it.
    frontend_driver_exitspawn(kesta_core_path());
    release_everything();

    // Cleared before it runs, so the same request is not carried out twice.
    if (exit_command)
        frontend_run_system_command(std::exchange(exit_command, nullptr));
}

void frontend_set_exit_command(const char *command)
{
    exit_command = command;
}
