/*
 * Keeps the menu's lifetime and passes requests on to the renderer that was chosen from a table.
 * The chosen renderer, its opaque record, the handle and a set of flags are shared by all the
 * functions here. A request enters at menu_driver_ctl, which answers those about lifetime and
 * owned objects and lets the others fall through renderer_ctl, list_ctl and flag_ctl. A renderer
 * has to be found before the menu can be created. After that, `iterate` uses up the pending flags
 * and chooses the action, `render` uses up the state bits, and a key press is stored until the
 * next `iterate` takes it.
 */
#include "menu/menu_driver.h"

#include "api/ruzidaze.h"
#include "gfx/video_shader_parse.h"
#include "input/input_driver.h"
#include "library/playlist.h"
#include "menu/cbs/menu_cbs_ok.h"
#include "menu/menu_animation.h"
#include "menu/menu_display.h"
#include "menu/menu_displaylist.h"
#include "menu/menu_entries.h"
#include "menu/menu_entry.h"
#include "menu/menu_input.h"
#include "menu/menu_navigation.h"
#include "menu/menu_shader.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/core_info.h"
#include "runtime/dispatch.h"
#include "runtime/driver.h"
#include "runtime/driver_table.h"
#include "runtime/kesta.h"
#include "runtime/runloop.h"
#include "runtime/special_lists.h"
#include "tasks/task_decompress.h"
#include "ui/ui_companion_driver.h"

#include <memory>
#include <optional>
#include <utility>

namespace {

// It has no `init`, so it is a name in the list and no more.
constexpr menu_ctx_driver_t menu_ctx_null = {.ident = "null"};

// The position in this array is the index that menu_driver_find_handle and menu_driver_find_ident
// take.
const menu_ctx_driver_t *const menu_ctx_drivers[] = {
    &menu_ctx_vorerezaza, &menu_ctx_voz, &menu_ctx_lumo, &menu_ctx_nuvex, &menu_ctx_null,
};

// The pending flags for the quick menu, quitting, shutdown and an action are requests for a later
// `iterate`, which lowers each one as it acts on it. forget_driver puts the whole set back to
// these defaults.
struct front_flags {
    bool alive = false;          // the menu is open
    bool pending_action = false; // `pending_key_action` replaces the pad's next action
    bool pending_quick_menu = false;
    bool pending_quit = false; // of the menu
    bool pending_shutdown = false;
    bool prevent_populate = false; // the next rebuild is no new screen to the renderer
    bool load_no_content = false;
    bool data_own = false; // the menu outlives a restart of the drivers
};

// Not null whenever `menu_userdata` is set, which `renderer` relies on.
const menu_ctx_driver_t *menu_driver_ctx;
// Made by the renderer's `init` and released by its `free`, so no smart pointer owns it.
void *menu_userdata;
std::unique_ptr<menu_handle_t> menu_driver_data;
std::unique_ptr<video_shader> menu_driver_shader;
std::unique_ptr<content_playlist_t> menu_driver_playlist;
zelto_system_info menu_driver_system;
front_flags flags;
// Read only while `flags.pending_action` is raised.
menu_action pending_key_action = MENU_ACTION_NOOP;

// ---- Reaching the renderer

// Its operations all work on its record, so there are none to call while it has not made one.
const menu_ctx_driver_t &renderer()
{
    // The operations of the null renderer are all null, so one null check at the call covers both
    // a missing record and an operation that the renderer does not have.
    return menu_userdata ? *menu_driver_ctx : menu_ctx_null;
}

// Calls an operation with the renderer's record; false when it is absent.
template <typename Operation, typename... Arguments>
bool call(Operation operation, Arguments &&...arguments)
{
    return operation && ctl_call(operation, menu_userdata, std::forward<Arguments>(arguments)...);
}

// The same for news that the renderer is free to ignore.
template <typename Operation, typename... Arguments>
bool notify(Operation operation, Arguments &&...arguments)
{
    // The operation's own answer is dropped: the caller gets true whether it ran, refused or does
    // not exist.
    call(operation, std::forward<Arguments>(arguments)...);
    return true;
}

// The same with the `Value` that `data` points to.
template <typename Value, typename Operation> bool notify_of(Operation operation, void *data)
{
    // A null argument gives false and the operation is not called. `Value` has to be the type that
    // the sender of the request passed.
    return data && notify(operation, *static_cast<Value *>(data));
}

// Stores what an operation answers, or an empty result when it is absent.
template <typename Result, typename Operation, typename... Arguments>
bool ask(Result &result, Operation operation, const Arguments &...arguments)
{
    // The result is overwritten even when there is no operation, so the caller does not read a
    // stale value; a list size, for instance, becomes 0. The return value says only whether
    // someone was there to ask.
    result = operation ? operation(menu_userdata, arguments...) : Result{};
    return operation != nullptr;
}

// This operation takes no record, so it does not go through `call`. It is optional, and its
// absence is no failure.
bool set_texture()
{
    if (renderer().set_texture)
        renderer().set_texture();
    return true;
}

// The renderer goes first, while the entry's data still exists for it to look at. Only then are
// the data of the entry released.
void free_entry(const menu_ctx_list_t &entry)
{
    if (!entry.list)
        return;
    if (renderer().list_free)
        renderer().list_free(*entry.list, entry.idx, entry.list_size);
    file_list_free_userdata(*entry.list, entry.idx);
    file_list_free_actiondata(*entry.list, entry.idx);
}

// Tells the renderer only; the rows themselves are not removed here.
void clear_list(file_list_t &list)
{
    if (renderer().list_clear)
        renderer().list_clear(list);
}

void populate_entries(const menu_displaylist_info_t &info)
{
    call(renderer().populate_entries, info.path, info.label, info.type);
}

// The record is the last argument of this operation and not the first, which is why `call` does
// not fit.
bool offer_environment(const menu_ctx_environment_t &request)
{
    return renderer().environ_cb &&
           renderer().environ_cb(request.type, request.data, menu_userdata);
}

bool offer_binding(const menu_ctx_bind_t &row)
{
    return renderer().bind_init && ctl_call(renderer().bind_init, row);
}

// ---- Creating and destroying the menu

// The record that a renderer has made is of no use to another, so a new choice has to wait.
void find_driver()
{
    if (!menu_driver_data)
        menu_driver_ctx =
            driver_table_choose(menu_ctx_drivers, "menu", config_get_ptr()->menu.driver);
}

// Needs the handle, so create_menu makes that before anything can ask. There is room for one
// request: when both the welcome and the extraction are due, the later one, the extraction,
// decides the type.
void request_help_screen(menu_help_type type)
{
    menu_driver_data->push_help_screen = true;
    menu_driver_data->help_screen_type = type;
}

void welcome_once(settings_t &settings)
{
    // The setting is lowered before the save command is sent, so what is saved already counts the
    // welcome as shown.
    if (!std::exchange(settings.menu_show_start_screen, false))
        return;
    request_help_screen(MENU_HELP_WELCOME);
    event_cmd_ctl(EVENT_CMD_MENU_SAVE_CURRENT_CONFIG);
}

void bundle_decompressed(void *, void *, const char *error)
{
    settings_t &settings = *config_get_ptr();
    // Raised after a failure too, because the waiting is over either way.
    settings.bundle_finished = true;
    if (error) {
        KESTA_ERR("%s", error);
        return;
    }
    // Recorded only on success, so a failed extraction is tried again the next time a menu is
    // created. With version 5 on offer and 4 recorded, success records 5, and the comparison in
    // extract_new_assets then finds nothing to do.
    settings.bundle_assets_extract_last_version = settings.bundle_assets_extract_version_current;
    event_cmd_ctl(EVENT_CMD_REINIT);
}

void extract_new_assets(settings_t &settings)
{
    // The versions are compared for being different, not for being newer: an offered 3 after a
    // recorded 5 is extracted as well.
    if (!settings.bundle_assets_extract_enable || settings.bundle_assets_src_path.empty() ||
        settings.bundle_assets_dst_path.empty() ||
        settings.bundle_assets_extract_version_current ==
            settings.bundle_assets_extract_last_version)
        return;
    request_help_screen(MENU_HELP_EXTRACT);
    // False while the task is under way. When the task could not be pushed it becomes true at
    // once, so that nothing waits for an extraction that never began.
    settings.bundle_finished =
        !kesta_task_push_decompress({.source_file = settings.bundle_assets_src_path,
                                     .target_dir = settings.bundle_assets_dst_path,
                                     .subdir = settings.bundle_assets_dst_path_subdir},
                                    bundle_decompressed, nullptr);
}

// Each step may fail and simply returns false, leaving the cleanup to init_menu. A failure before
// the handle is made leaves nothing to destroy, and destroy_menu then returns at once.
bool create_menu()
{
    if (!menu_driver_ctx || !menu_driver_ctx->init)
        return false;
    menu_userdata = menu_driver_ctx->init();
    if (!menu_userdata)
        return false;
    // The handle comes before the steps below because they reach it through menu_handle or
    // directly, as request_help_screen does.
    menu_driver_data = std::make_unique<menu_handle_t>();
    if (!menu_entries_ctl(MENU_ENTRIES_CTL_INIT) ||
        !core_info_ctl(CORE_INFO_CTL_CURRENT_CORE_INIT) ||
        !menu_driver_ctl(KESTA_MENU_CTL_SHADER_INIT))
        return false;

    settings_t &settings = *config_get_ptr();
    welcome_once(settings);
    extract_new_assets(settings);
    menu_shader_manager_init();
    if (!menu_display_ctl(MENU_DISPLAY_CTL_INIT))
        return false;
    // The choice may differ from the configured name, so the setting is made to name the renderer
    // that is in use.
    settings.menu.driver = menu_driver_ctx->ident;
    // `lists_init` is optional, and its absence counts as success.
    return !menu_driver_ctx->lists_init || menu_driver_ctx->lists_init(*menu_driver_data);
}

// The handle serves as the sign that a menu exists, so a second call does nothing. It is released
// last, which keeps menu_handle valid during the other steps.
void destroy_menu()
{
    if (!menu_driver_data)
        return;
    menu_driver_playlist.reset();
    menu_driver_shader.reset();
    menu_input_ctl(MENU_INPUT_CTL_DEINIT);
    menu_navigation_ctl(MENU_NAVIGATION_CTL_DEINIT);
    call(renderer().free);
    // From here on `renderer` gives the null one, so the steps that follow cannot reach the record
    // that was just freed.
    menu_userdata = nullptr;
    menu_display_ctl(MENU_DISPLAY_CTL_DEINIT);
    menu_entries_ctl(MENU_ENTRIES_CTL_DEINIT);
    event_cmd_ctl(EVENT_CMD_HISTORY_DEINIT);
    core_info_ctl(CORE_INFO_CTL_LIST_DEINIT);
    core_info_ctl(CORE_INFO_CTL_CURRENT_CORE_FREE);
    menu_driver_data.reset();
}

bool init_menu()
{
    // A menu that was kept through a restart of the drivers is used as it is and not created
    // again.
    if (menu_driver_data || create_menu())
        return true;
    destroy_menu();
    zelto_fail(1, "init_menu()");
    return false;
}

// The renderer drops its graphics context in either case. With `data_own` raised the record and
// the handle remain, and the next init_menu finds them.
void deinit_menu()
{
    call(renderer().context_destroy);
    if (!flags.data_own)
        destroy_menu();
}

// A menu that still owned its driver when the drivers stopped goes now.
void forget_driver()
{
    // Must come before the pointer is cleared, because the renderer's `free` is reached through
    // it.
    destroy_menu();
    flags = {};
    menu_driver_ctx = nullptr;
}

// An empty path gives false and leaves the open playlist alone. Otherwise the old playlist is
// released once the new one has taken its place.
bool open_playlist(const char *path)
{
    if (!*path)
        return false;
    menu_driver_playlist = content_playlist_init(path, COLLECTION_SIZE);
    return true;
}

// ---- Opening and closing

zelto_keyboard_event_t &key_slot(runloop_ctl_state which)
{
    // The runloop hands out the address of its own slot, so an assignment through the returned
    // reference installs a handler. `which` must be a request that fills in this pointer, as it is
    // used without a check.
    zelto_keyboard_event_t *slot = nullptr;
    runloop_ctl(which, &slot);
    return *slot;
}

void take_over_from_game()
{
    menu_entries_request_refresh();
    event_cmd_ctl(EVENT_CMD_VIDEO_SET_BLOCKING_STATE);
    event_cmd_ctl(EVENT_CMD_RUMBLE_STOP);
    // Audio stops only when the game stands still behind the menu; hand_back_to_game starts it
    // under the same condition.
    if (menu_pauses_core())
        event_cmd_ctl(EVENT_CMD_AUDIO_STOP);

    zelto_keyboard_event_t &active = key_slot(RUNLOOP_CTL_KEY_EVENT_GET);
    // Moves the game's handler to the frontend slot and installs the menu's in one step. The test
    // matters when the menu is opened twice: otherwise its own handler would be saved as the
    // game's, and closing would not give the keyboard back.
    if (active != menu_input_key_event)
        key_slot(RUNLOOP_CTL_FRONTEND_KEY_EVENT_GET) = std::exchange(active, menu_input_key_event);
    runloop_ctl(RUNLOOP_CTL_SET_FRAME_TIME_LAST);
}

void hand_back_to_game()
{
    menu_input_release_keyboard();
    // A key that no `iterate` has taken yet would otherwise act when the menu is next opened.
    flags.pending_action = false;
    if (!runloop_ctl(RUNLOOP_CTL_IS_SHUTDOWN))
        driver_ctl(KESTA_DRIVER_CTL_SET_NONBLOCK_STATE);
    if (config_get_ptr() && menu_pauses_core())
        event_cmd_ctl(EVENT_CMD_AUDIO_START);
    // The buttons that closed the menu are not meant for the game.
    input_driver_ctl(KESTA_INPUT_CTL_SET_FLUSHING_INPUT);
    // Puts back the handler that take_over_from_game saved.
    key_slot(RUNLOOP_CTL_KEY_EVENT_GET) = key_slot(RUNLOOP_CTL_FRONTEND_KEY_EVENT_GET);
}

// This is the full change of state. KESTA_MENU_CTL_TOGGLE only informs the renderer, and
// KESTA_MENU_CTL_SET_ALIVE only changes the flag. The flag is set before the helpers run, so the
// code that they call already sees the new state.
void menu_driver_toggle(bool latch)
{
    call(renderer().toggle, latch);
    flags.alive = latch;
    if (latch)
        take_over_from_game();
    else
        hand_back_to_game();
}

// ---- The two steps of a frame

void show_quick_menu()
{
    menu_entries_flush_stack(nullptr, MENU_SETTINGS);
    menu_display_set(MENU_DISPLAY_CTL_SET_MSG_FORCE, true);
    generic_action_ok_displaylist_push("", "", 0, 0, 0, ACTION_OK_DL_CONTENT_SETTINGS);
}

// The requests have a fixed priority: quick menu, quit, shutdown, then the renderer's own step.
// One that is not reached keeps its flag for a later call: with the quick menu and a shutdown both
// pending, the first call opens the quick menu and the second sends the quit command.
bool iterate(menu_ctx_iterate_t &iteration)
{
    if (std::exchange(flags.pending_quick_menu, false)) {
        show_quick_menu();
        // A quit that was raised together with the quick menu is used up here, and the answer is
        // false although the screen was pushed.
        return !std::exchange(flags.pending_quit, false);
    }
    if (std::exchange(flags.pending_quit, false))
        return false;
    if (std::exchange(flags.pending_shutdown, false))
        return event_cmd_ctl(EVENT_CMD_QUIT);
    if (!renderer().iterate)
        return false;

    // The key replaces the action that the caller brought along. Flag and action are both reset,
    // so one press acts once.
    if (std::exchange(flags.pending_action, false))
        iteration.action = std::exchange(pending_key_action, MENU_ACTION_NOOP);
    // Only -1 counts as the end; any other answer of the renderer, negative ones included, lets
    // the menu go on.
    return renderer().iterate(*menu_driver_data, menu_userdata, iteration.action) != -1;
}

void show_message_box(const std::string &message)
{
    call(renderer().render_messagebox, message);
    const ui_companion_driver_t *companion = ui_companion_get_ptr();
    // The companion shows the message in addition to the renderer, not in its place, and only
    // while it is in the foreground.
    if (ui_companion_is_on_foreground() && companion && companion->render_messagebox)
        companion->render_messagebox(message.c_str());
}

bool render()
{
    if (!menu_driver_data)
        return false;
    // Takes the bits and clears them in one step, so a bit that is raised during the work below is
    // kept for the next call.
    const auto state = std::exchange(menu_driver_data->state, {});
    if (state[MENU_STATE_RENDER_FRAMEBUFFER] || state[MENU_STATE_RENDER_MESSAGEBOX])
        menu_display_ctl(MENU_DISPLAY_CTL_SET_FRAMEBUFFER_DIRTY_FLAG);
    if (state[MENU_STATE_RENDER_MESSAGEBOX] && !menu_driver_data->menu_state.msg.empty())
        show_message_box(menu_driver_data->menu_state.msg);
    if (state[MENU_STATE_BLIT]) {
        // The time is advanced before the renderer runs, so that it works with the current one.
        menu_animation_ctl(MENU_ANIMATION_CTL_UPDATE_TIME);
        call(renderer().render);
    }
    if (flags.alive && !runloop_ctl(RUNLOOP_CTL_IS_IDLE))
        menu_display_ctl(MENU_DISPLAY_CTL_RUZIDAZE);
    // Comes last, after the renderer has had its chance to change the picture.
    return set_texture();
}

// ---- The requests

struct flag_requests {
    // The pointer to member lets one loop in flag_ctl serve every flag with its three requests.
    bool front_flags::*flag;
    kesta_menu_ctl_state is, set, unset;
};

// Not every request listed here arrives directly: menu_driver_ctl answers the queries for `alive`
// and `pending_action` itself and puts a condition before KESTA_MENU_CTL_UNSET_OWN_DRIVER.
constexpr flag_requests FLAG_REQUESTS[] = {
    {&front_flags::alive, KESTA_MENU_CTL_IS_ALIVE, KESTA_MENU_CTL_SET_ALIVE,
     KESTA_MENU_CTL_UNSET_ALIVE},
    {&front_flags::pending_action, KESTA_MENU_CTL_IS_PENDING_ACTION,
     KESTA_MENU_CTL_SET_PENDING_ACTION, KESTA_MENU_CTL_UNSET_PENDING_ACTION},
    {&front_flags::pending_quick_menu, KESTA_MENU_CTL_IS_PENDING_QUICK_MENU,
     KESTA_MENU_CTL_SET_PENDING_QUICK_MENU, KESTA_MENU_CTL_UNSET_PENDING_QUICK_MENU},
    {&front_flags::pending_quit, KESTA_MENU_CTL_IS_PENDING_QUIT, KESTA_MENU_CTL_SET_PENDING_QUIT,
     KESTA_MENU_CTL_UNSET_PENDING_QUIT},
    {&front_flags::pending_shutdown, KESTA_MENU_CTL_IS_PENDING_SHUTDOWN,
     KESTA_MENU_CTL_SET_PENDING_SHUTDOWN, KESTA_MENU_CTL_UNSET_PENDING_SHUTDOWN},
    {&front_flags::prevent_populate, KESTA_MENU_CTL_IS_PREVENT_POPULATE,
     KESTA_MENU_CTL_SET_PREVENT_POPULATE, KESTA_MENU_CTL_UNSET_PREVENT_POPULATE},
    {&front_flags::data_own, KESTA_MENU_CTL_OWNS_DRIVER, KESTA_MENU_CTL_SET_OWN_DRIVER,
     KESTA_MENU_CTL_UNSET_OWN_DRIVER},
    {&front_flags::load_no_content, KESTA_MENU_CTL_HAS_LOAD_NO_CONTENT,
     KESTA_MENU_CTL_SET_LOAD_NO_CONTENT, KESTA_MENU_CTL_UNSET_LOAD_NO_CONTENT},
};

// Each of these three answers its own requests and hands the others on to the one above it.

bool flag_ctl(kesta_menu_ctl_state state)
{
    for (const flag_requests &requests : FLAG_REQUESTS) {
        if (state == requests.is)
            return flags.*requests.flag;
        if (state == requests.set || state == requests.unset)
            return ctl_set(flags.*requests.flag, state == requests.set);
    }
    // The end of the chain: a request that none of the functions knows gives true.
    return true;
}

bool list_ctl(kesta_menu_ctl_state state, void *data)
{
    const menu_ctx_driver_t &driver = renderer();
    // Cast before the request is known, so it may be used only in the cases whose argument is a
    // menu_ctx_list_t. The other cases cast `data` again to their own type.
    auto *const list = static_cast<menu_ctx_list_t *>(data);
    switch (state) {
    case KESTA_MENU_CTL_LIST_FREE:
        return ctl_with<menu_ctx_list_t>(data, free_entry);
    case KESTA_MENU_CTL_LIST_CLEAR:
        return ctl_with<file_list_t>(data, clear_list);
    case KESTA_MENU_CTL_LIST_SET_SELECTION:
        return data && call(driver.list_set_selection, *static_cast<file_list_t *>(data));
    case KESTA_MENU_CTL_LIST_GET_SELECTION:
        return list && ask(list->selection, driver.list_get_selection);
    case KESTA_MENU_CTL_LIST_GET_SIZE:
        return list && ask(list->size, driver.list_get_size, list->type);
    case KESTA_MENU_CTL_LIST_GET_ENTRY:
        return list && ask(list->entry, driver.list_get_entry, list->type, list->idx);
    case KESTA_MENU_CTL_LIST_CACHE:
        return list && call(driver.list_cache, list->type, list->action);
    case KESTA_MENU_CTL_LIST_INSERT:
        return list && call(driver.list_insert, *list->list, list->path, list->label, list->idx);
    // Here the screen builder offers each kind before it uses its own tables; true means that the
    // renderer has dealt with the screen.
    case KESTA_MENU_CTL_LIST_PUSH:
        return ctl_with<menu_ctx_displaylist_t>(
            data, [&](auto &offer) { return call(driver.list_push, *offer.info, offer.type); });
    case KESTA_MENU_CTL_POPULATE_ENTRIES:
        return ctl_with<menu_displaylist_info_t>(data, populate_entries);
    case KESTA_MENU_CTL_BIND_INIT:
        return ctl_with<menu_ctx_bind_t>(data, offer_binding);
    default:
        return flag_ctl(state);
    }
}

// Two kinds of answer meet here. Requests sent through `notify` are news and give true without a
// renderer, while those sent through `call` or `ask` give false when the operation is absent.
bool renderer_ctl(kesta_menu_ctl_state state, void *data)
{
    const menu_ctx_driver_t &driver = renderer();
    switch (state) {
    case KESTA_MENU_CTL_NAVIGATION_INCREMENT:
        return notify(driver.navigation_increment);
    case KESTA_MENU_CTL_NAVIGATION_DECREMENT:
        return notify(driver.navigation_decrement);
    case KESTA_MENU_CTL_NAVIGATION_SET:
        return notify_of<bool>(driver.navigation_set, data);
    case KESTA_MENU_CTL_NAVIGATION_CLEAR:
        return notify_of<bool>(driver.navigation_clear, data);
    case KESTA_MENU_CTL_NAVIGATION_SET_LAST:
        return notify(driver.navigation_set_last);
    case KESTA_MENU_CTL_NAVIGATION_ASCEND_ALPHABET:
        return notify_of<size_t>(driver.navigation_ascend_alphabet, data);
    case KESTA_MENU_CTL_NAVIGATION_DESCEND_ALPHABET:
        return notify_of<size_t>(driver.navigation_descend_alphabet, data);
    case KESTA_MENU_CTL_TOGGLE:
        return notify_of<bool>(driver.toggle, data);
    case KESTA_MENU_CTL_BLIT_RENDER:
        return notify(driver.render);
    case KESTA_MENU_CTL_RENDER_MESSAGEBOX:
        // Without a menu there is no message to read, and the request counts as done.
        return !menu_driver_data ||
               notify(driver.render_messagebox, menu_driver_data->menu_state.msg);
    case KESTA_MENU_CTL_FRAME:
        // False while the menu is closed, and the renderer is then not called.
        return flags.alive && notify(driver.frame);
    case KESTA_MENU_CTL_SET_TEXTURE:
        return set_texture();
    case KESTA_MENU_CTL_IS_SET_TEXTURE:
        return driver.set_texture != nullptr;
    case KESTA_MENU_CTL_CONTEXT_RESET:
        return call(driver.context_reset);
    case KESTA_MENU_CTL_CONTEXT_DESTROY:
        return call(driver.context_destroy);
    case KESTA_MENU_CTL_LOAD_IMAGE:
        return ctl_with<menu_ctx_load_image_t>(
            data, [&](auto &image) { return call(driver.load_image, image.data, image.type); });
    case KESTA_MENU_CTL_ENVIRONMENT:
        return ctl_with<menu_ctx_environment_t>(data, offer_environment);
    case KESTA_MENU_CTL_POINTER_TAP:
        // The same struct carries the tap to the renderer and its answer back, in `retcode`, which
        // becomes empty when the renderer takes no taps.
        return ctl_with<menu_ctx_pointer_t>(
            data, [&](auto &tap) { return ask(tap.retcode, driver.pointer_tap, tap); });
    default:
        return list_ctl(state, data);
    }
}

menu_action action_of_key(unsigned keycode)
{
    switch (keycode) {
    case ZELTOK_RETURN:
        return MENU_ACTION_OK;
    case ZELTOK_SPACE:
        return MENU_ACTION_START;
    case ZELTOK_BACKSPACE:
        return MENU_ACTION_CANCEL;
    default:
        return MENU_ACTION_NOOP;
    }
}

} // namespace

// The cases here come before the general table in flag_ctl, so they can override what it would do
// for the same request.
bool menu_driver_ctl(kesta_menu_ctl_state state, void *data)
{
    switch (state) {
    case KESTA_MENU_CTL_IS_ALIVE: // asked several times in every frame of a game
        return flags.alive;
    case KESTA_MENU_CTL_FIND_DRIVER:
        return ctl_call(find_driver);
    case KESTA_MENU_CTL_INIT:
        return init_menu();
    case KESTA_MENU_CTL_DEINIT:
        return ctl_call(deinit_menu);
    case KESTA_MENU_CTL_DESTROY:
        return ctl_call(forget_driver);
    case KESTA_MENU_CTL_SET_TOGGLE:
    case KESTA_MENU_CTL_UNSET_TOGGLE:
        return ctl_call(menu_driver_toggle, state == KESTA_MENU_CTL_SET_TOGGLE);
    case KESTA_MENU_CTL_ITERATE:
        return ctl_with<menu_ctx_iterate_t>(data, iterate);
    case KESTA_MENU_CTL_RENDER:
        return render();
    case KESTA_MENU_CTL_IS_PENDING_ACTION:
        // Asking also lowers the flag, unlike the plain queries in flag_ctl: a second question
        // gives false until another key arrives.
        return std::exchange(flags.pending_action, false);
    case KESTA_MENU_CTL_UNSET_OWN_DRIVER:
        // Ownership is given up only while content is initialised; otherwise the answer is false
        // and the flag stays as it was.
        return content_ctl(CONTENT_CTL_IS_INITED) && flag_ctl(state);
    case KESTA_MENU_CTL_LOAD_NO_CONTENT_GET:
        return ctl_answer(data, &flags.load_no_content);
    case KESTA_MENU_CTL_SHADER_INIT:
        // Replaces an earlier shader, so a pointer handed out by KESTA_MENU_CTL_SHADER_GET is no
        // longer valid after this.
        return ctl_call([] { menu_driver_shader = std::make_unique<video_shader>(); });
    case KESTA_MENU_CTL_SHADER_DEINIT:
        return ctl_call([] { menu_driver_shader.reset(); });
    case KESTA_MENU_CTL_SHADER_GET:
        return ctl_answer(data, menu_driver_shader.get());
    case KESTA_MENU_CTL_SHADER_MANAGER_INIT:
        return ctl_call(menu_shader_manager_init);
    case KESTA_MENU_CTL_PLAYLIST_INIT:
        return ctl_with_text(data, open_playlist);
    case KESTA_MENU_CTL_PLAYLIST_FREE:
        return ctl_call([] { menu_driver_playlist.reset(); });
    case KESTA_MENU_CTL_PLAYLIST_GET:
        // The pointer is lent, not given: it ends with the next successful
        // KESTA_MENU_CTL_PLAYLIST_INIT, with KESTA_MENU_CTL_PLAYLIST_FREE or with the menu.
        return ctl_answer(data, menu_driver_playlist.get());
    case KESTA_MENU_CTL_SYSTEM_INFO_GET:
        return ctl_answer(data, &menu_driver_system);
    case KESTA_MENU_CTL_DRIVER_DATA_GET:
        return ctl_answer(data, menu_handle());
    default:
        return renderer_ctl(state, data);
    }
}

const void *menu_driver_find_handle(int index)
{
    return driver_table_handle(menu_ctx_drivers, index);
}

const char *menu_driver_find_ident(int index)
{
    return driver_table_ident(menu_ctx_drivers, index);
}

std::string config_get_menu_driver_options()
{
    return char_list_new_special(STRING_LIST_MENU_DRIVERS);
}

// Null until create_menu has made the handle and again after destroy_menu. Callers must not delete
// it or keep it past that.
menu_handle_t *menu_handle()
{
    return menu_driver_data.get();
}

void menu_input_key_event(bool down, unsigned keycode, uint32_t character, uint16_t)
{
    // Search goes by the character typed and not by the key, so it works wherever the keyboard
    // layout puts the slash.
    if (character == '/')
        menu_entry_action({}, 0, MENU_ACTION_SEARCH);

    const menu_action action = action_of_key(keycode);
    // Releases and keys without a menu action end here, so they neither replace a stored action
    // nor flush the input.
    if (!down || action == MENU_ACTION_NOOP)
        return;
    // There is one slot: Return followed by Backspace before the next `iterate` leaves only
    // MENU_ACTION_CANCEL.
    pending_key_action = action;
    flags.pending_action = true;
    // The key may be bound to a button as well, as Return is to Start, and must not act twice.
    input_driver_ctl(KESTA_INPUT_CTL_SET_FLUSHING_INPUT);
}
