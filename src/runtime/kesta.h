// The frontend's life cycle: starting a core with its drivers, stopping it, and fatal errors.
// The process entry and its main loop are in frontend/frontend.h.
#pragma once

#include "ruzidaze-common/vthreads/async_job.h"

#include <string>
#include <string_view>

enum kesta_core_type {
    CORE_TYPE_PLAIN,  // the program's emulator core
    CORE_TYPE_DUMMY,  // runs behind the menu while there is no content
    CORE_TYPE_FFMPEG, // no such core is built in
    CORE_TYPE_IMAGEVIEWER,
};

// A request takes no argument and answers true unless its comment says otherwise.
enum kesta_ctl_state {
    KESTA_CTL_NONE,        // false
    KESTA_CTL_DEINIT,      // stops the drivers of a started frontend; false when not started
    KESTA_CTL_INIT,        // once, after PREINIT
    KESTA_CTL_MAIN_INIT,   // kesta_main_wrap *: starts from its argc and argv; false on failure
    KESTA_CTL_MAIN_DEINIT, // writes the saves, stops core and drivers; false when not started
    KESTA_CTL_UNSET_INITED,
    KESTA_CTL_SET_INITED,
    KESTA_CTL_IS_INITED,
    KESTA_CTL_IS_PLAIN_CORE,
    KESTA_CTL_IS_DUMMY_CORE,
    KESTA_CTL_PREINIT, // a fresh settings record and run state; false without memory
    KESTA_CTL_DESTROY,
    // These three start the run loop's content path in place. On failure they answer false and
    // leave the menu open over the dummy core.
    KESTA_CTL_LOAD_CONTENT,
    KESTA_CTL_LOAD_CONTENT_FFMPEG,
    KESTA_CTL_LOAD_CONTENT_IMAGEVIEWER,
    KESTA_CTL_MENU_RUNNING,          // opens the menu
    KESTA_CTL_MENU_RUNNING_FINISHED, // closes it
    KESTA_CTL_REPLACE_CONFIG,        // const char *: false for the file already in use
    KESTA_CTL_QUIT,
    KESTA_CTL_FORCE_QUIT,
    KESTA_CTL_VALIDATE_CPU_FEATURES,
    KESTA_CTL_FILL_PATHNAMES,     // save-memory and patch names; false without content
    KESTA_CTL_SET_PATHS_REDIRECT, // per-core save directories; false without content
    KESTA_CTL_SET_SRAM_ENABLE,
    KESTA_CTL_SET_PATHS, // const char *: the content, and the names that follow from it
    KESTA_CTL_SET_FORCE_FULLSCREEN,
    KESTA_CTL_UNSET_FORCE_FULLSCREEN,
    KESTA_CTL_IS_FORCE_FULLSCREEN,
    KESTA_CTL_SET_BLOCK_CONFIG_READ,
    KESTA_CTL_UNSET_BLOCK_CONFIG_READ,
    KESTA_CTL_IS_BLOCK_CONFIG_READ,
    KESTA_CTL_SET_ERROR_ON_INIT, // set while a start is under way
    KESTA_CTL_UNSET_ERROR_ON_INIT,
    KESTA_CTL_IS_ERROR_ON_INIT,
};

bool kesta_ctl(kesta_ctl_state state, void *data = nullptr);

// Reads the command line and the configuration, then starts the core and the drivers. Returns 0,
// or the code of the failure; a failed start leaves nothing running.
int kesta_main_init(int argc, char **argv);

// Reports that `step` failed beyond repair. During a start this returns, and the caller gives up
// at once: the start ends with `code`. At any other time it writes the player's saves and ends
// the process.
void zelto_fail(int code, std::string_view step);

// True from a zelto_fail() during a start until that start has ended.
bool kesta_start_failed();

// Whether the achievements' hardcore mode forbids states and rewind now.
bool kesta_hardcore_mode();

// The core's program: the configured one, or else this one.
std::string kesta_core_path();

// Has the background worker run `job`, not before the delay has passed. Returns 0, or -1 when it
// cannot be queued. Jobs that have not begun at shut-down are dropped.
int kesta_main_async_job_add(async_task_t job, int64_t delay_us = 0);
