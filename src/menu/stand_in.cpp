// Takes the menu's place until it is built: it opens, closes and loads content, and shows nothing.
#include "gfx/video_driver.h"
#include "input/input_driver.h"
#include "menu/menu_content.h"
#include "menu/menu_display.h"
#include "menu/menu_driver.h"
#include "menu/menu_input.h"
#include "menu/menu_shader.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/core.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/runloop.h"
#include "ruzidaze-common/file/file_path.h"

#include <utility>

namespace {

bool alive;
// A request to quit, kept until the next ITERATE takes it.
bool pending_quit;
// Static, because KESTA_MENU_CTL_SYSTEM_INFO_GET hands out its address and callers may keep that
// after the call returns.
zelto_system_info system_info;

} // namespace

// What the result means depends on the request: for IS_ALIVE and FRAME it is whether the menu is
// open, for ITERATE whether to go on, and for the plain state changes it is true. Only
// SYSTEM_INFO_GET uses data.
bool menu_driver_ctl(kesta_menu_ctl_state state, void *data)
{
    switch (state) {
    case KESTA_MENU_CTL_IS_ALIVE:
    case KESTA_MENU_CTL_FRAME:
        return alive;
    case KESTA_MENU_CTL_SET_TOGGLE:
        alive = true;
        return true;
    case KESTA_MENU_CTL_UNSET_TOGGLE:
        input_driver_ctl(KESTA_INPUT_CTL_SET_FLUSHING_INPUT);
        alive = false;
        return true;
    case KESTA_MENU_CTL_DESTROY:
        // The quit request is dropped as well, or the first ITERATE after a new start would end at
        // once.
        alive = pending_quit = false;
        return true;
    case KESTA_MENU_CTL_SET_PENDING_QUIT:
        pending_quit = true;
        return true;
    case KESTA_MENU_CTL_ITERATE:
        // False exactly once for a request to quit: the exchange reads the flag and clears it, so
        // the following call answers true again.
        return !std::exchange(pending_quit, false);
    case KESTA_MENU_CTL_RENDER:
        return video_driver_ctl(KESTA_DISPLAY_CTL_CACHED_FRAME_RENDER);
    // Here data must point to a pointer, which receives the address of the shared record and not a
    // copy of its contents.
    case KESTA_MENU_CTL_SYSTEM_INFO_GET:
        *static_cast<zelto_system_info **>(data) = &system_info;
        return true;
    default:
        return false;
    }
}

// The name doubles as the handle: index 0 gives a pointer that is not null, and other indices give
// null.
const void *menu_driver_find_handle(int index)
{
    return menu_driver_find_ident(index);
}

const char *menu_driver_find_ident(int index)
{
    // One driver exists, at index 0. Null for the next index ends a walk through the list.
    return index == 0 ? "null" : nullptr;
}

menu_action menu_input_frame_zeltopad(uint64_t, uint64_t)
{
    // The poll still takes place while the menu has no use for the input; the button states passed
    // in are ignored, and no action results.
    core_ctl(CORE_CTL_ZELTO_CTX_POLL_CB);
    return MENU_ACTION_NOOP;
}

void menu_content_environment_get(int *, char **, void *, kesta_main_wrap *params)
{
    // Describes the running session, so that the next content loads with the directories,
    // configuration and verbosity now in use. The first three arguments are not needed for this.
    const global_t &global = *global_get_ptr();
    *params = {.content_path = runloop_content_path(),
               .sram_path = global.dir.savefile,
               .state_path = global.dir.savestate,
               .config_path = global.path.config,
               .verbose = *zelto_main_verbosity(),
               .touched = true};
}

bool menu_content_ctl(menu_content_ctl_state state, void *)
{
    if (state != MENU_CONTENT_CTL_LOAD)
        return false;
    // Taken before the load, so that the message names the file that was asked for, whatever the
    // load does to the stored path.
    const std::string name = fill_pathname_base(runloop_content_path());
    content_ctx_info_t info = {.environ_get = menu_content_environment_get};
    if (content_ctl(CONTENT_CTL_LOAD, &info))
        return true;
    runloop_msg_queue_push("Failed to load " + name + ".\n", 1, 90, false);
    return false;
}

bool menu_display_ctl(menu_display_ctl_state, void *)
{
    return true;
}

void menu_shader_manager_apply_changes() {}
