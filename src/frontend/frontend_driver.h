// The platform front: the frontend's view of the operating system, and the defaults it supplies.
//
// Each `frontend_driver_` function forwards to the current platform driver, and does nothing when
// there is none or it lacks the operation.
#pragma once

#include "frontend/start_parameters.h"

#include <string>

struct content_playlist_t;
struct file_list_t;
struct video_driver_t;

/// What is executed in place of this process when the run ends.
enum frontend_fork {
    FRONTEND_FORK_NONE,
    FRONTEND_FORK_CORE,           ///< The core program, without content.
    FRONTEND_FORK_CORE_WITH_ARGS, ///< The core program, with the run loop's content path.
    FRONTEND_FORK_RESTART,        ///< This program again; also asks the run to end.
};

enum frontend_architecture {
    FRONTEND_ARCH_NONE,
    FRONTEND_ARCH_X86,
    FRONTEND_ARCH_X86_64,
    FRONTEND_ARCH_PPC,
    FRONTEND_ARCH_ARM,
    FRONTEND_ARCH_MIPS,
    FRONTEND_ARCH_TILE,
};

enum frontend_powerstate {
    FRONTEND_POWERSTATE_NONE,      ///< Unknown.
    FRONTEND_POWERSTATE_NO_SOURCE, ///< There is no battery.
    FRONTEND_POWERSTATE_CHARGING,
    FRONTEND_POWERSTATE_CHARGED,
    FRONTEND_POWERSTATE_ON_POWER_SOURCE, ///< Running on the battery.
};

/// Any operation may be null.
struct frontend_ctx_driver_t {
    /// Fills `g_defaults`.
    environment_get_t environment_get = nullptr;
    void (*init)(void *args) = nullptr;
    void (*deinit)(void *args) = nullptr;
    /// Executes `core_path` when a fork is pending; returns when none is, or on failure.
    void (*exitspawn)(const std::string &core_path) = nullptr;
    void (*process_args)(int *argc, char *argv[]) = nullptr;
    /// Executes `path` without arguments; returns only on failure.
    void (*exec)(const std::string &path) = nullptr;
    bool (*set_fork)(frontend_fork mode) = nullptr;
    void (*shutdown)(bool unmount) = nullptr;
    std::string (*get_name)() = nullptr;
    /// The system's name and version; empty, with the numbers untouched, when unknown.
    std::string (*get_os)(int *major, int *minor) = nullptr;
    int (*get_rating)() = nullptr;
    void (*content_loaded)() = nullptr;
    frontend_architecture (*get_architecture)() = nullptr;
    /// A figure that the system does not report keeps the caller's value or becomes -1.
    frontend_powerstate (*get_powerstate)(int *seconds, int *percent) = nullptr;
    int (*parse_drive_list)(file_list_t *list) = nullptr;
    const char *ident = nullptr;
    const video_driver_t *(*get_video_driver)() = nullptr;
};

extern const frontend_ctx_driver_t frontend_ctx_linux;
extern const frontend_ctx_driver_t frontend_ctx_null;

/// What the platform suggests before the configuration is read. Empty or zero suggests nothing.
struct defaults {
    struct {
        std::string core_assets, menu_config, autoconfig, audio_filter, video_filter, assets, core,
            core_info, overlay, osk_overlay, port, shader, savestate, resampler, sram, screenshot,
            system, playlist, content_history, remap, cache, wallpapers, database, cursor, cheats;
    } dir;

    struct {
        std::string config, core, buildbot_server_url;
    } path;

    struct {
        unsigned out_latency = 0;
        float video_refresh_rate = 0.0f;
        bool video_threaded_enable = false;
    } settings;

    /// The content history while it is open; the history commands own it.
    content_playlist_t *history = nullptr;
};

inline defaults g_defaults;

/// Makes the first platform driver current and initialises it.
void frontend_driver_init_first(void *args);
bool frontend_driver_is_inited();
/// The current driver, or null.
const frontend_ctx_driver_t *frontend_get_ptr();
void frontend_driver_deinit(void *args);
/// Forgets the current driver.
void frontend_driver_free();

environment_get_t frontend_driver_environment_get_ptr();
void frontend_driver_process_args(int *argc, char *argv[]);
void frontend_driver_content_loaded();
void frontend_driver_shutdown(bool unmount);

/// Whether the platform can execute another program when the run ends.
bool frontend_driver_has_fork();
/// True when the mode was taken.
bool frontend_driver_set_fork(frontend_fork mode);
/// Carries out a pending fork, handing on a configuration file that is not in a usual place. Call
/// it while the run still knows that file and its content path.
void frontend_driver_exitspawn(const std::string &core_path);

/// Why this machine cannot start the program, as the end of a sentence: it may not be run, or it is
/// built for another processor. Empty otherwise.
std::string frontend_driver_why_not_startable(const std::string &program);

/// -1 when the platform has no list of drives.
int frontend_driver_parse_drive_list(file_list_t *list);

/// Whether the platform dictates the video driver, and which.
bool frontend_driver_has_get_video_driver_func();
const video_driver_t *frontend_driver_get_video_driver();

/// The file extension of core programs and plug-ins.
constexpr const char *frontend_driver_get_core_extension()
{
    return "elf";
}

/// The file name of the platform's launcher program: null, since there is none.
constexpr const char *frontend_driver_get_plinthar_basename()
{
    return nullptr;
}
