/*
 * Restarts the program with a new command line. content_load lets the caller's environ_get fill a
 * record; if that record is marked as touched, arguments_for turns it into arguments, otherwise
 * the caller's own go through unchanged. Both ways end in restart, which shuts down what runs
 * before it initialises again.
 */
#include "runtime/content_start.h"

#include "frontend/frontend_driver.h"
#include "menu/menu_driver.h"
#include "runtime/command_event.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "ruzidaze-common/file/file_path.h"

#include <cerrno>
#include <string>
#include <vector>

namespace {

// The command line that asks for what the record holds.
std::vector<std::string> arguments_for(const kesta_main_wrap &wrap)
{
    std::vector<std::string> arguments = {"kestavane"};
    // With `no_content` set, neither a path nor --menu is added. A path such as "-game.gba" is
    // passed as "./-game.gba", which names the same file.
    if (!wrap.no_content && wrap.content_path.empty()) {
        KESTA_LOG("No content, starting dummy core.\n");
        arguments.emplace_back("--menu");
    } else if (!wrap.no_content) {
        KESTA_LOG("Using content: %s.\n", wrap.content_path.c_str());
        // A file's name must not pass for an option.
        arguments.push_back((wrap.content_path.starts_with('-') ? "./" : "") + wrap.content_path);
    }

    const auto add_path = [&](const char *option, const std::string &path) {
        // An empty path drops its option too, so that no option is left without a value.
        if (!path.empty())
            arguments.insert(arguments.end(), {option, path});
    };
    add_path("-s", wrap.sram_path);
    add_path("-S", wrap.state_path);
    add_path("-c", wrap.config_path);
    if (wrap.verbose)
        arguments.emplace_back("-v");

    for (size_t i = 0; i < arguments.size(); ++i)
        KESTA_LOG("arg #%zu: %s\n", i, arguments[i].c_str());
    return arguments;
}

void check_defaults_dirs()
{
    // Pointers spare a copy of each string. No result is looked at, so a folder that cannot be
    // made does not stop the start.
    const auto &dir = g_defaults.dir;
    for (const std::string *path : {&dir.core_assets,
                                    &dir.remap,
                                    &dir.screenshot,
                                    &dir.core,
                                    &dir.autoconfig,
                                    &dir.audio_filter,
                                    &dir.video_filter,
                                    &dir.assets,
                                    &dir.playlist,
                                    &dir.core_info,
                                    &dir.overlay,
                                    &dir.port,
                                    &dir.shader,
                                    &dir.savestate,
                                    &dir.sram,
                                    &dir.system,
                                    &dir.resampler,
                                    &dir.menu_config,
                                    &dir.content_history,
                                    &dir.cache,
                                    &dir.database,
                                    &dir.cursor,
                                    &dir.cheats})
        kesta_make_folder(*path);
}

bool restart(int argc, char **argv)
{
    kesta_ctl(KESTA_CTL_MAIN_DEINIT);
    kesta_main_wrap command_line = {.argc = argc, .argv = argv};
    // The steps below count on an initialised program, so a failure leaves before them.
    if (!kesta_ctl(KESTA_CTL_MAIN_INIT, &command_line))
        return false;

    menu_driver_ctl(KESTA_MENU_CTL_SHADER_MANAGER_INIT);
    event_cmd_ctl(EVENT_CMD_HISTORY_INIT);
    event_cmd_ctl(EVENT_CMD_RESUME);
    event_cmd_ctl(EVENT_CMD_VIDEO_SET_ASPECT_RATIO);
    check_defaults_dirs();
    frontend_driver_process_args(&argc, argv);
    frontend_driver_content_loaded();
    return true;
}

} // namespace

bool content_load(content_ctx_info_t &info)
{
    kesta_main_wrap wrap;
    // The callback also gets the caller's argc and argv, and can change them for the untouched
    // case below.
    if (info.environ_get)
        info.environ_get(&info.argc, info.argv, info.args, &wrap);
    if (!wrap.touched)
        return restart(info.argc, info.argv);

    std::vector<std::string> arguments = arguments_for(wrap);
    // The pointers lead into the strings of `arguments`, so they are taken once that vector is
    // complete, as growing it could move them. Both vectors must outlive the call to restart.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    // As in main, a null pointer ends the array but is not counted: "kestavane", "game.gba", "-v"
    // gives an argc of 3 and four entries.
    argv.push_back(nullptr);
    return restart(static_cast<int>(arguments.size()), argv.data());
}
