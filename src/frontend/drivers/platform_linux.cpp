// The Linux platform driver: default directories, facts about the system, and re-execution.

#include "frontend/drivers/linux_cpu.h"
#include "frontend/drivers/linux_power.h"
#include "frontend/frontend_driver.h"
#include "frontend/program_traits.h"
#include "runtime/config/configuration.h"
#include "runtime/config/settings.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/runloop.h"
#include "runtime/special_paths.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <sys/utsname.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Compared whole with the machine field of uname(), so "x86_64" does not match the "x86" entry. A
// name that is absent here gives FRONTEND_ARCH_NONE.
constexpr std::pair<std::string_view, frontend_architecture> ARCHITECTURES[] = {
    {"x86", FRONTEND_ARCH_X86}, {"x86_64", FRONTEND_ARCH_X86_64}, {"ppc64", FRONTEND_ARCH_PPC},
    {"arm", FRONTEND_ARCH_ARM}, {"mips", FRONTEND_ARCH_MIPS},     {"tile", FRONTEND_ARCH_TILE},
};

// Written by frontend_linux_set_fork() and taken by frontend_linux_exitspawn().
// FRONTEND_FORK_RESTART is never stored, since it is turned into FRONTEND_FORK_CORE first.
frontend_fork pending_fork = FRONTEND_FORK_NONE;

// The first variable that serves wins: with HOME=/home/player and no XDG_CONFIG_HOME, the base is
// /home/player/.config/kestavane. With neither set the result is relative, and so depends on the
// working directory.
std::string base_directory()
{
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); !string_is_empty(xdg))
        return fill_pathname_join(xdg, "kestavane");
    if (const char *home = std::getenv("HOME"))
        return fill_pathname_join(home, ".config/kestavane");
    return "kestavane";
}

// Ignores its parameters, so the `touched` flag stays as it was and the command line is not
// replaced. Directories not assigned here, such as `system` and `savestate`, keep their value in
// `g_defaults`. The paths are only composed; nothing is created on disk.
void frontend_linux_get_env(int *, char **, void *, kesta_main_wrap *)
{
    const std::string base = base_directory();
    auto &dir = g_defaults.dir;
    dir.core = dir.core_info = fill_pathname_join(base, "cores");
    dir.autoconfig = fill_pathname_join(base, "autoconf");
    dir.assets = fill_pathname_join(base, "assets");
    dir.remap = fill_pathname_join(base, "remap");
    dir.playlist = fill_pathname_join(base, "playlists");
    dir.cursor = fill_pathname_join(base, "database/cursors");
    dir.database = fill_pathname_join(base, "database/rdb");
    dir.shader = fill_pathname_join(base, "shaders");
    dir.cheats = fill_pathname_join(base, "cheats");
    dir.overlay = dir.osk_overlay = fill_pathname_join(base, "overlay");
    dir.core_assets = fill_pathname_join(base, "downloads");
    dir.screenshot = fill_pathname_join(base, "screenshots");
}

void frontend_linux_init(void *)
{
    // std::exchange() returns the old value, so the first call sees false and reads the
    // processors, and a later initialisation in the same process skips that.
    static bool processors_read = false;
    if (!std::exchange(processors_read, true))
        linux_cpu_init("");
}

std::string frontend_linux_get_os(int *major, int *minor)
{
    utsname system;
    if (uname(&system) != 0)
        return {};
    // Only the two leading numbers are read: "6.8.0-45-generic" gives 6 and 8. A number that
    // cannot be parsed leaves the caller's value in place.
    std::sscanf(system.release, "%d.%d", major, minor);
    return "Linux";
}

frontend_architecture frontend_linux_get_architecture()
{
    utsname system;
    if (uname(&system) != 0)
        return FRONTEND_ARCH_NONE;
    for (const auto &[machine, architecture] : ARCHITECTURES) {
        if (machine == system.machine)
            return architecture;
    }
    return FRONTEND_ARCH_NONE;
}

// Both pointers are dereferenced here, so neither may be null.
frontend_powerstate frontend_linux_get_powerstate(int *seconds, int *percent)
{
    return linux_get_powerstate("", *seconds, *percent);
}

// Only notes what to execute; the program starts in frontend_linux_exitspawn(). The two core modes
// leave it to others to end the run. FRONTEND_FORK_NONE lands in the default case: it is refused,
// and an earlier pending mode stays.
bool frontend_linux_set_fork(frontend_fork mode)
{
    switch (mode) {
    case FRONTEND_FORK_CORE:
        KESTA_LOG("FRONTEND_FORK_CORE\n");
        pending_fork = mode;
        return true;
    case FRONTEND_FORK_CORE_WITH_ARGS:
        KESTA_LOG("FRONTEND_FORK_CORE_WITH_ARGS\n");
        pending_fork = mode;
        return true;
    case FRONTEND_FORK_RESTART:
        KESTA_LOG("FRONTEND_FORK_RESTART\n");
        // A restart is a core fork whose program is this one: its own path goes into the
        // configuration, and the forced quit brings the run to the exit sequence where the fork is
        // carried out.
        pending_fork = FRONTEND_FORK_CORE;
        config_get_ptr()->ruzidaze = fill_pathname_application_path();
        kesta_ctl(KESTA_CTL_FORCE_QUIT);
        return true;
    default:
        return false;
    }
}

// Takes the list by value because it adds the two ends that execv() needs: {"-v"} becomes
// {program, "-v", nullptr}. The list holds borrowed pointers, so the caller's strings must live
// until the call.
void execute(const std::string &program, std::vector<const char *> arguments)
{
    if (program_traits.logs_reexecution)
        KESTA_LOG("Attempt to load executable: [%s].\n", program.c_str());
    arguments.insert(arguments.begin(), program.c_str());
    arguments.push_back(nullptr);
    // On success the process image is replaced and nothing below runs, so reaching the next line
    // means failure. The cast only satisfies the C signature; execv() does not change the strings.
    execv(program.c_str(), const_cast<char *const *>(arguments.data()));
    std::perror("execv");
}

void frontend_linux_exec(const std::string &path)
{
    execute(path, {});
}

// Without a pending fork this returns at once. Otherwise it rebuilds a command line from the state
// of this run, so the global paths and the content path must still be filled.
void frontend_linux_exitspawn(const std::string &core_path)
{
    // Asked for once: should the program not start, the next exit runs nothing.
    const frontend_fork fork = std::exchange(pending_fork, FRONTEND_FORK_NONE);
    if (fork == FRONTEND_FORK_NONE)
        return;
    const std::string &content = runloop_content_path();
    // A fork with arguments but an empty content path is treated like one without content.
    const bool with_content = fork == FRONTEND_FORK_CORE_WITH_ARGS && !content.empty();

    // A file that the next program would not find by itself holds the player's drivers and keys.
    std::vector<const char *> arguments;
    // A reference, not a copy: the argument list points into this string and into the content path
    // until execv() has read them.
    const std::string &config = global_get_ptr()->path.config;
    if (!config.empty() && !config_path_is_usual(config))
        arguments = {"--config", config.c_str()};
    // Verbose logging is kept by the run that asked for it, not by the configuration file.
    if (global_get_ptr()->verbose_for_this_run)
        arguments.push_back("-v");

    // The options come first because "--" ends them. With an unusual /tmp/a.cfg, verbose logging
    // and game.gba, the arguments are --config /tmp/a.cfg -v -- game.gba; without content they are
    // --config /tmp/a.cfg -v --menu. With none of the three, the list stays empty.
    if (with_content) // whose name may begin with '-'
        arguments.insert(arguments.end(), {"--", content.c_str()});
    else if (!arguments.empty()) // only a start without any argument opens the menu unasked
        arguments.push_back("--menu");
    execute(core_path, arguments);
}

} // namespace

// Operations not named here, such as `deinit`, `shutdown` and `process_args`, stay null, and the
// forwarding functions skip them. The initialisers must keep the order of the struct's members.
const frontend_ctx_driver_t frontend_ctx_linux = {
    .environment_get = frontend_linux_get_env,
    .init = frontend_linux_init,
    .exitspawn = frontend_linux_exitspawn,
    .exec = frontend_linux_exec,
    .set_fork = frontend_linux_set_fork,
    .get_os = frontend_linux_get_os,
    .get_rating = [] { return -1; },
    .get_architecture = frontend_linux_get_architecture,
    .get_powerstate = frontend_linux_get_powerstate,
    .ident = "linux",
};
