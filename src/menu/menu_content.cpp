/*
 * Starts content chosen in the menu, either in place or by having another core take over, and
 * finds the core for a chosen file. The in-place load works on the run loop's content path and
 * hands over a callback that fills the start parameters. A playlist entry is checked first, then
 * its core path and the menu's no-content flag are set, and then the commands are issued. The
 * search for a core starts nothing: it only leaves content and core with the run loop for a later
 * load. What passes between these steps is therefore kept in the run loop and the menu driver, not
 * here.
 */
#include "menu/menu_content.h"

#include "frontend/frontend_driver.h"
#include "frontend/program_traits.h"
#include "library/playlist.h"
#include "menu/menu_display.h"
#include "menu/menu_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/core_info.h"
#include "runtime/dispatch.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/runloop.h"
#include "runtime/special_paths.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/string_format.h"

#include <optional>

namespace {

constexpr unsigned LOAD_FAILED_FRAMES = 90;
constexpr unsigned FILE_MISSING_FRAMES = 100;

// `content` may be empty, for a core that runs without any. The history is written to its file at
// each addition, not at exit; without a history list the write is left out.
void add_to_history(const std::string &content)
{
    zelto_system_info *info = nullptr;
    menu_driver_ctl(KESTA_MENU_CTL_SYSTEM_INFO_GET, &info);
    content_push_to_history_playlist(true, content, info);
    if (g_defaults.history)
        content_playlist_write_file(*g_defaults.history);
}

bool load()
{
    // A copy, so the messages and the history name what was asked for, even if the load changes
    // the run loop's path.
    const std::string content = runloop_content_path();
    const std::string name = fill_pathname_base(content);
    // This picture stays on the screen for as long as the load takes.
    menu_display_set(MENU_DISPLAY_CTL_SET_MSG_FORCE, true);
    menu_driver_ctl(KESTA_MENU_CTL_RENDER);

    content_ctx_info_t info = {.environ_get = menu_content_environment_get};
    if (!content_ctl(CONTENT_CTL_LOAD, &info)) {
        runloop_msg_queue_push("Failed to load " + name + ".\n", 1, LOAD_FAILED_FRAMES, false);
        return false;
    }
    if (!content.empty())
        runloop_msg_queue_push("INFO - Loading " + name + " ...", 1, 1, false);
    // An empty path is worth an entry only when the menu has marked the start as one without
    // content.
    if (!content.empty() || menu_driver_ctl(KESTA_MENU_CTL_HAS_LOAD_NO_CONTENT))
        add_to_history(content);
    return true;
}

// Another program plays the entry, and this one ends to start it: unless it cannot be started,
// which is then said, and the menu stays.
bool can_start(const content_playlist_entry_t &entry)
{
    // The check is for another program's file that would be started by a fork. Without fork, with
    // a core path that is not valid, or when the core is this very program, the answer is true at
    // once.
    if (!frontend_driver_has_fork() || !path_is_valid(entry.core_path) ||
        path_is_same(entry.core_path, fill_pathname_application_path()))
        return true;
    const std::string why = frontend_driver_why_not_startable(entry.core_path);
    if (why.empty())
        return true;
    const std::string game = fill_pathname_base(entry.path);
    const program_identity &other = program_traits.other;
    const std::string program = fill_pathname_base(entry.core_path);
    // Only the beginning has to match, so a file name with a version or an extension after the
    // name is recognised too.
    const std::string player =
        program.starts_with(other.name)
            ? string_format("%s, which plays %s games,", other.name, other.console)
            : program;
    const std::string text =
        string_format("%s is played by %s and %s cannot be started here: %s.", game.c_str(),
                      player.c_str(), entry.core_path.c_str(), why.c_str());
    // The text holds file names, so it goes in as an argument: a "%" in a name is not read as a
    // format.
    kesta_notice("%s\n", text.c_str());
    runloop_msg_queue_push(text, 1, FILE_MISSING_FRAMES, true);
    return false;
}

bool load_playlist_entry(const menu_content_ctx_playlist_info_t &request)
{
    const content_playlist_entry_t *found = content_playlist_get_index(request.data, request.idx);
    if (!found)
        return false;
    // A copy, which stays as it is if the commands below change the playlist.
    content_playlist_entry_t entry = *found;
    // Only the archive itself is a file on disk: for "/roms/pack.zip#game.bin" the test is on
    // "/roms/pack.zip". An entry with an empty path skips the test, since it starts its core
    // without content.
    const std::string file = entry.path.substr(0, path_find_archive_delimiter(entry.path));
    if (!entry.path.empty() && !path_file_exists(file)) {
        runloop_msg_queue_push("File could not be loaded.\n", 1, FILE_MISSING_FRAMES, true);
        return false;
    }

    if (!can_start(entry))
        return false;

    // The core's path and the no-content flag are in place before either command runs. When EXEC
    // is refused, LOAD_CORE is not issued.
    runloop_ctl(RUNLOOP_CTL_SET_RUZIDAZE_PATH, entry.core_path.data());
    menu_driver_ctl(entry.path.empty() ? KESTA_MENU_CTL_SET_LOAD_NO_CONTENT
                                       : KESTA_MENU_CTL_UNSET_LOAD_NO_CONTENT);
    if (!event_cmd_ctl(EVENT_CMD_EXEC, entry.path.data()))
        return false;
    event_cmd_ctl(EVENT_CMD_LOAD_CORE);
    return true;
}

// The path of the core for the content, which may be unknown and then is empty. Nothing when the
// player has to choose.
std::optional<std::string> only_core_for(const menu_content_ctx_defer_info_t &request)
{
    const bool for_running_core = request.menu_label == "load_content_default";
    core_info_t *running = nullptr;
    core_info_ctl(CORE_INFO_CTL_CURRENT_CORE_GET, &running);
    if (for_running_core && running) {
        KESTA_LOG("Use the current core (%s) to load this content...\n", running->path.c_str());
        return running->path;
    }
    // Reads the content path from `*request.s`, so the caller has to complete it first. Two
    // matching cores, or none, leave the choice to the player. A single match gives its path, but
    // from the "load_content_default" screen with no core running it gives an empty one.
    const auto cores = core_info_list_get_supported_cores(request.data, *request.s);
    if (cores.size() != 1)
        return std::nullopt;
    return for_running_core ? "" : cores.front().path;
}

bool find_first_core(const menu_content_ctx_defer_info_t &request)
{
    // For an archive the two parts are joined by "#": "/roms/pack.zip" and "game.bin" give
    // "/roms/pack.zip#game.bin". An archive without a file chosen in it is refused. Outside an
    // archive, if either part is missing, `*request.s` is used as the caller filled it.
    const bool in_archive = path_is_compressed_file(request.dir);
    if (in_archive && request.path.empty())
        return false;
    if (in_archive)
        *request.s = fill_pathname_join_delim(request.dir, request.path, '#');
    else if (!request.dir.empty() && !request.path.empty())
        *request.s = fill_pathname_join(request.dir, request.path);
    if (request.s->empty())
        return false;

    // On this failure the run loop is untouched, but `*request.s` already holds the joined path.
    std::optional<std::string> core = only_core_for(request);
    if (!core)
        return false;
    runloop_set_content_path(*request.s);
    // An unknown core comes as an empty path, which is no file, so the run loop keeps the core
    // path that it has.
    if (path_file_exists(*core))
        runloop_ctl(RUNLOOP_CTL_SET_RUZIDAZE_PATH, core->data());
    return true;
}

} // namespace

bool menu_content_ctl(menu_content_ctl_state state, void *data)
{
    switch (state) {
    case MENU_CONTENT_CTL_NONE:
        break;
    case MENU_CONTENT_CTL_LOAD:
        return load();
    case MENU_CONTENT_CTL_LOAD_PLAYLIST:
        return ctl_with<menu_content_ctx_playlist_info_t>(data, load_playlist_entry);
    case MENU_CONTENT_CTL_FIND_FIRST_CORE:
        return ctl_with<menu_content_ctx_defer_info_t>(data, find_first_core);
    }
    return true;
}

// Called back during the load with the parameters to fill; the other arguments are not used, and
// null parameters are ignored.
void menu_content_environment_get(int *, char **, void *, kesta_main_wrap *params)
{
    if (!params)
        return;
    const global_t &global = *global_get_ptr();
    params->touched = true;
    params->no_content = menu_driver_ctl(KESTA_MENU_CTL_HAS_LOAD_NO_CONTENT);
    params->content_path = runloop_content_path();
    params->sram_path = global.dir.savefile;
    params->state_path = global.dir.savestate;
    params->config_path = global.path.config;
    // A value that is marked in `has_set` is not passed on here, and the parameters keep what they
    // held. The same goes for `ruzidaze` below.
    if (!global.has_set.verbosity)
        params->verbose = *zelto_main_verbosity();
    if (!global.has_set.ruzidaze)
        params->ruzidaze_path = config_get_ptr()->ruzidaze;
}
