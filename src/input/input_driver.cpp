/*
 * Holds the chosen input driver with its data and answers the core's queries and the hotkey scan
 * through it. Nearly every driver operation passes through call_driver, which answers zero when
 * the driver does not run or lacks the operation. The expected order is FIND_DRIVER, INIT, use,
 * DEINIT and DESTROY, since each step relies on the pointers that the one before it left. On each
 * pass input_keys_pressed sets the gate flags and the turbo counter, and later input_state calls
 * read them in live_state. The command and remote interfaces have their own start and stop
 * requests, and destroying the driver does not touch them.
 */
#include "input/input_driver.h"

#include "gfx/video_driver.h"
#include "input/input_autodetect.h"
#include "input/input_overlay.h"
#include "input/input_remapping.h"
#include "online/command.h"
#include "online/remote.h"
#include "runtime/config/settings.h"
#include "runtime/driver_table.h"
#include "runtime/movie.h"
#include "runtime/special_lists.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <type_traits>

namespace {

// What a core passes above these bits tells variants of a device apart.
constexpr unsigned DEVICE_TYPE_MASK = 0xFF;

// The indices given to input_driver_find_handle and input_driver_find_ident are positions in this
// table, so a new order changes what each index names.
const input_driver_t *const input_drivers[] = {&input_sdl, &input_udev, &input_linuxraw,
                                               &input_null};

struct input_flags {
    bool flushing = false;
    // update_hotkey_gate rewrites this and the next flag, so a value set by request lasts only
    // until the next input_keys_pressed with a running driver.
    bool block_hotkey = false;
    bool block_ruzidaze_input = false;
    bool nonblock = false;
    // deinit_driver does not look at this flag, so whoever requests DEINIT has to ask about
    // ownership first.
    bool data_own = false;
    bool keyboard_linefeed = false;
};

// A button pressed while the user holds the turbo bind pulses until it is released.
struct turbo_buttons_t {
    std::bitset<INPUT_MAX_USERS> frame_enable;                                  // who holds it
    std::array<std::bitset<KESTA_JOYPAD_BUTTON_COUNT>, INPUT_MAX_USERS> enable; // what pulses
    unsigned count = 0;                                                         // frames
};

const input_driver_t *current_input = nullptr;
// Null means that no driver runs, even when one is chosen.
void *current_input_data = nullptr;
input_flags flags;
// Kept outside input_flags because destroy_driver resets that struct as a whole, and this flag
// outlives the driver.
bool osk_enabled = false;
turbo_buttons_t turbo;
kesta_cmd_t *command = nullptr;
kesta_remote_t *remote = nullptr;

// An operation can be called only with a driver, its data and a non-null function pointer, so all
// three are tested here.
template <typename Operation> bool driver_has(Operation input_driver_t::*operation)
{
    return current_input && current_input_data && current_input->*operation;
}

// Calls an operation of the running driver; false, 0 or null when there is none.
template <typename Result, typename... Args>
Result call_driver(Result (*input_driver_t::*operation)(void *, Args...),
                   std::type_identity_t<Args>... args)
{
    // Result() is false, 0 or null for a value type and also valid for void, so one template
    // serves `free` and `poll` as well. Args are deduced from the member pointer alone, which lets
    // the arguments convert to the operation's own parameter types.
    return driver_has(operation) ? (current_input->*operation)(current_input_data, args...)
                                 : Result();
}

// Overwrites the data pointer without freeing what it held, so DEINIT has to come before a second
// INIT.
bool init_driver()
{
    if (current_input)
        current_input_data = current_input->init();
    return current_input_data != nullptr;
}

// The driver stays chosen, so INIT can start it again without FIND_DRIVER. With the pointer
// cleared, a repeated DEINIT does nothing.
void deinit_driver()
{
    call_driver(&input_driver_t::free);
    current_input_data = nullptr;
}

// DEINIT has to come first: once current_input is null, call_driver can no longer reach the
// driver's `free`.
void destroy_driver()
{
    current_input = nullptr;
    flags = {};
    turbo = {};
}

// The operation itself returns nothing, so the answer tells only whether the driver has it.
bool grab_mouse(bool grab)
{
    call_driver(&input_driver_t::grab_mouse, grab);
    return driver_has(&input_driver_t::grab_mouse);
}

// Each flag has three requests in a row: set, clear and ask.
bool access_flag(bool &flag, int request_from_set)
{
    // The number is the request minus its SET request: 0 sets, 1 clears and 2 asks. This holds
    // only while the enum declares the three in that order without a gap.
    constexpr int SET = 0, ASK = 2;
    if (request_from_set == ASK)
        return flag;
    flag = request_from_set == SET;
    return true;
}

// ---- The network sources

bool init_command()
{
    const settings_t &settings = *config_get_ptr();
    if (!settings.stdin_cmd_enable && !settings.network_cmd_enable)
        return false;

    // The driver may read standard input as a keyboard, and two readers would take characters from
    // each other. The driver has to be running by now, since without one the answer is false and
    // standard input counts as free.
    const bool stdin_taken = call_driver(&input_driver_t::grab_stdin);
    if (settings.stdin_cmd_enable && stdin_taken)
        KESTA_WARN("stdin command interface is desired, but input driver has already claimed "
                   "stdin.\nCannot use this command interface.\n");

    // A claimed standard input switches off that half alone; network commands can still start.
    command = kesta_cmd_new(settings.stdin_cmd_enable && !stdin_taken, settings.network_cmd_enable,
                            settings.network_cmd_port);
    if (!command)
        KESTA_ERR("Failed to initialize command interface.\n");
    return command != nullptr;
}

void deinit_command()
{
    // FREE and POLL take the command pointer itself, unlike GET in held_over_network.
    if (command)
        kesta_cmd_ctl(KESTA_CMD_CTL_FREE, command);
    command = nullptr;
}

bool init_remote()
{
    const settings_t &settings = *config_get_ptr();
    // A remote that is switched off counts as success, whereas init_command answers false when
    // both its sources are off.
    if (!settings.network_remote_enable)
        return true;
    remote = kesta_remote_new(settings.network_remote_base_port);
    if (!remote)
        KESTA_ERR("Failed to initialize remote gamepad interface.\n");
    return remote != nullptr;
}

void deinit_remote()
{
    if (remote)
        kesta_remote_free(remote);
    remote = nullptr;
}

// ---- The core's queries

bool can_pulse(unsigned id)
{
    // The directions from UP to RIGHT never pulse, so movement stays steady. The upper bound also
    // keeps `id` inside the turbo bitset, whose operator[] does not check it.
    return id < KESTA_JOYPAD_BUTTON_COUNT &&
           (id < ZELTO_DEVICE_ID_JOYPAD_UP || id > ZELTO_DEVICE_ID_JOYPAD_RIGHT);
}

int16_t apply_turbo(const input_settings &input, unsigned port, unsigned id, int16_t held)
{
    // This is a reference into the bitset and not a copy, so the assignment below changes
    // turbo.enable.
    auto pulsing = turbo.enable[port][id];
    // Pressing the button while the turbo bind is held starts the pulse, which then goes on after
    // that bind is released. A query that finds the button up ends it.
    pulsing = held != 0 && (pulsing || turbo.frame_enable[port]);
    // A period of 0 would divide by zero below, so it means no pulsing.
    if (!pulsing || input.turbo_period == 0)
        return held;
    // With a period of 6 and a duty cycle of 3, counts 0 to 2 give 1 and counts 3 to 5 give 0. The
    // counter is shared, so all pulsing buttons with the same settings go up and down together.
    return turbo.count % input.turbo_period < input.turbo_duty_cycle;
}

int16_t live_state(unsigned port, unsigned device, unsigned index, unsigned id)
{
    // Turbo's arrays have INPUT_MAX_USERS entries and are indexed by port further down, so a
    // larger port has to stop here.
    if (port >= INPUT_MAX_USERS)
        return 0;
    const input_settings &input = config_get_ptr()->input;
    if (input.remap_binds_enable)
        input_remapping_state(port, device, index, id);

    int16_t result = 0;
    if (!flags.flushing && !flags.block_ruzidaze_input) {
        // Ids from KESTA_CUSTOM_BIND_LIST_END on are hotkeys and are not looked up for the core.
        // For the keyboard the id is a key and not a bind, so that limit does not apply.
        if (id < KESTA_CUSTOM_BIND_LIST_END || device == ZELTO_DEVICE_KEYBOARD)
            result = input_driver_state(&input.binds, port, device, index, id);
        input_state_overlay(result, port, device, index, id);
        if (remote)
            input_state_remote(result, port, device, index, id);
    }
    // This runs for blocked input too: the zero result clears the button's turbo state, so no
    // pulse is left over when input returns.
    if (device == ZELTO_DEVICE_JOYPAD && can_pulse(id))
        result = apply_turbo(input, port, id, result);
    return result;
}

// ---- The hotkey scan

bool is_bound(const zelto_keybind *bind)
{
    return bind && (bind->key != ZELTOK_UNKNOWN || bind->joykey != JOYKEY_NONE ||
                    bind->joyaxis != JOYAXIS_NONE);
}

// Once the enable-hotkey bind is bound, the buttons are hotkeys while it is held and belong to the
// game while it is not.
void update_hotkey_gate(const input_settings &input)
{
    // The first user's own bind or the one in the pad's profile is enough to put the gate in
    // force.
    const bool bound = is_bound(&input.binds[0][KESTA_ENABLE_HOTKEY]) ||
                       is_bound(input_get_auto_bind(0, KESTA_ENABLE_HOTKEY));
    const bool held = call_driver(&input_driver_t::key_pressed, KESTA_ENABLE_HOTKEY);
    const bool typing = call_driver(&input_driver_t::keyboard_mapping_is_blocked);
    // With the bind unset and nobody typing, both flags are false and a button can serve the game
    // and a hotkey at once. Typing shuts the hotkeys even while the enable bind is held, and then
    // both flags are set.
    flags.block_hotkey = typing || (bound && !held);
    flags.block_ruzidaze_input = bound && held;
}

void update_turbo(const input_settings &input)
{
    // The count goes on while input is blocked; only the record of who holds turbo is emptied.
    turbo.count++;
    turbo.frame_enable.reset();
    if (flags.block_ruzidaze_input)
        return;
    // Users beyond the configured number keep the false that the reset gave them.
    for (unsigned user = 0; user < input_user_count(); user++) {
        turbo.frame_enable[user] =
            input_driver_state(&input.binds, user, ZELTO_DEVICE_JOYPAD, 0, KESTA_TURBO_ENABLE) != 0;
    }
}

bool held_on_driver(unsigned id)
{
    const bool is_hotkey = id >= KESTA_CUSTOM_BIND_LIST_END;
    // While hotkeys are blocked, a game bind still passes unless game input is blocked too. So
    // with the enable bind set but not held, game binds pass and hotkeys do not; while typing with
    // it held, neither does.
    const bool passes_gate = !flags.block_hotkey || (!is_hotkey && !flags.block_ruzidaze_input);
    return (passes_gate && call_driver(&input_driver_t::key_pressed, id)) ||
           (is_hotkey && call_driver(&input_driver_t::meta_key_pressed, id));
}

bool held_over_network(unsigned id)
{
    // GET takes the handle and the id together in one struct.
    kesta_cmd_handle_t query = {.handle = command, .id = id};
    return (command && kesta_cmd_ctl(KESTA_CMD_CTL_GET, &query)) ||
           (remote && input_remote_key_pressed(id, 0));
}

// ---- Pointer coordinates

int16_t to_pointer_range(int64_t pixel, unsigned extent)
{
    // Pixel 0 maps to -INPUT_AXIS_MAX and pixel `extent` to +INPUT_AXIS_MAX. With a maximum of
    // 32767 and an extent of 640, pixel 320 gives 0 and pixel 160 gives 16383 - 32767 = -16384.
    // The product needs 64 bits for large pixel values, and `extent` must not be 0.
    const int64_t scaled = pixel * (2 * INPUT_AXIS_MAX) / extent - INPUT_AXIS_MAX;
    // OUTSIDE lies below the lowest valid value, so it cannot be confused with a position at the
    // edge.
    return std::abs(scaled) <= INPUT_AXIS_MAX ? scaled : input_pointer_position::OUTSIDE;
}

} // namespace

// Only KEY_PRESSED and IS_DATA_PTR_SAME look at `data`. A case that ends in `break` answers true,
// whether or not a driver was there to act.
bool input_driver_ctl(kesta_input_ctl_state request, void *data)
{
    switch (request) {
    case KESTA_INPUT_CTL_NONE:
        break;
    case KESTA_INPUT_CTL_INIT:
        return init_driver();
    case KESTA_INPUT_CTL_DEINIT:
        deinit_driver();
        break;
    case KESTA_INPUT_CTL_DESTROY:
        destroy_driver();
        break;
    case KESTA_INPUT_CTL_DESTROY_DATA:
        current_input_data = nullptr;
        break;
    // A capability mask of 0 could also mean that the driver has no such operation; this request
    // tells the two apart.
    case KESTA_INPUT_CTL_HAS_CAPABILITIES:
        return driver_has(&input_driver_t::get_capabilities);
    case KESTA_INPUT_CTL_POLL:
        call_driver(&input_driver_t::poll);
        break;
    // Replaces the driver pointer alone. Data of an earlier driver has to be gone by then, or it
    // would be passed to the new driver's operations.
    case KESTA_INPUT_CTL_FIND_DRIVER:
        current_input = driver_table_choose(input_drivers, "input", config_get_ptr()->input.driver);
        break;
    case KESTA_INPUT_CTL_GRAB_STDIN:
        return call_driver(&input_driver_t::grab_stdin);
    case KESTA_INPUT_CTL_KB_MAPPING_IS_BLOCKED:
        return call_driver(&input_driver_t::keyboard_mapping_is_blocked);
    case KESTA_INPUT_CTL_SET_FLUSHING_INPUT:
    case KESTA_INPUT_CTL_UNSET_FLUSHING_INPUT:
    case KESTA_INPUT_CTL_IS_FLUSHING_INPUT:
        return access_flag(flags.flushing, request - KESTA_INPUT_CTL_SET_FLUSHING_INPUT);
    case KESTA_INPUT_CTL_SET_HOTKEY_BLOCK:
    case KESTA_INPUT_CTL_UNSET_HOTKEY_BLOCK:
    case KESTA_INPUT_CTL_IS_HOTKEY_BLOCKED:
        return access_flag(flags.block_hotkey, request - KESTA_INPUT_CTL_SET_HOTKEY_BLOCK);
    case KESTA_INPUT_CTL_SET_RUZIDAZE_INPUT_BLOCKED:
    case KESTA_INPUT_CTL_UNSET_RUZIDAZE_INPUT_BLOCKED:
    case KESTA_INPUT_CTL_IS_RUZIDAZE_INPUT_BLOCKED:
        return access_flag(flags.block_ruzidaze_input,
                           request - KESTA_INPUT_CTL_SET_RUZIDAZE_INPUT_BLOCKED);
    case KESTA_INPUT_CTL_SET_NONBLOCK_STATE:
    case KESTA_INPUT_CTL_UNSET_NONBLOCK_STATE:
    case KESTA_INPUT_CTL_IS_NONBLOCK_STATE:
        return access_flag(flags.nonblock, request - KESTA_INPUT_CTL_SET_NONBLOCK_STATE);
    case KESTA_INPUT_CTL_SET_OWN_DRIVER:
    case KESTA_INPUT_CTL_UNSET_OWN_DRIVER:
    case KESTA_INPUT_CTL_OWNS_DRIVER:
        return access_flag(flags.data_own, request - KESTA_INPUT_CTL_SET_OWN_DRIVER);
    case KESTA_INPUT_CTL_SET_OSK_ENABLED:
    case KESTA_INPUT_CTL_UNSET_OSK_ENABLED:
    case KESTA_INPUT_CTL_IS_OSK_ENABLED:
        return access_flag(osk_enabled, request - KESTA_INPUT_CTL_SET_OSK_ENABLED);
    case KESTA_INPUT_CTL_SET_KEYBOARD_LINEFEED_ENABLED:
    case KESTA_INPUT_CTL_UNSET_KEYBOARD_LINEFEED_ENABLED:
    case KESTA_INPUT_CTL_IS_KEYBOARD_LINEFEED_ENABLED:
        return access_flag(flags.keyboard_linefeed,
                           request - KESTA_INPUT_CTL_SET_KEYBOARD_LINEFEED_ENABLED);
    case KESTA_INPUT_CTL_COMMAND_INIT:
        return init_command();
    case KESTA_INPUT_CTL_COMMAND_DEINIT:
        deinit_command();
        break;
    case KESTA_INPUT_CTL_REMOTE_INIT:
        return init_remote();
    case KESTA_INPUT_CTL_REMOTE_DEINIT:
        deinit_remote();
        break;
    case KESTA_INPUT_CTL_KEY_PRESSED:
        // A null `data` answers false instead of being read.
        return data &&
               call_driver(&input_driver_t::key_pressed, *static_cast<const unsigned *>(data));
    case KESTA_INPUT_CTL_GRAB_MOUSE:
        return grab_mouse(true);
    case KESTA_INPUT_CTL_UNGRAB_MOUSE:
        return grab_mouse(false);
    case KESTA_INPUT_CTL_IS_DATA_PTR_SAME:
        // A null `data` matches while no driver runs.
        return data == current_input_data;
    }
    return true;
}

const input_driver_t *input_driver_find_handle(int index)
{
    return driver_table_handle(input_drivers, index);
}

const char *input_driver_find_ident(int index)
{
    return driver_table_ident(input_drivers, index);
}

std::string config_get_input_driver_options()
{
    return char_list_new_special(STRING_LIST_INPUT_DRIVERS);
}

const input_driver_t *input_get_ptr()
{
    return current_input;
}

void *input_driver_get_data()
{
    return current_input_data;
}

// Whoever stores a driver here must store its data through input_driver_get_data_ptr as well,
// because driver_has wants both.
const input_driver_t **input_get_double_ptr()
{
    return &current_input;
}

void **input_driver_get_data_ptr()
{
    return &current_input_data;
}

void input_driver_set(const input_driver_t **driver, void **data)
{
    // Copies nothing unless both addresses are given. The pointers here stay as they are, so the
    // driver goes on answering after the caller has taken it over.
    if (driver && data) {
        *driver = current_input;
        *data = current_input_data;
    }
    flags.data_own = true;
}

void input_poll_standing()
{
    call_driver(&input_driver_t::poll);
    input_poll_overlay(config_get_ptr()->input.overlay_opacity);
    if (command)
        kesta_cmd_ctl(KESTA_CMD_CTL_POLL, command);
}

void input_poll()
{
    input_poll_standing();
    if (remote)
        kesta_remote_poll(remote);
}

// A movie holds one value for each query, exactly as the core saw it.
int16_t input_state(unsigned port, unsigned device, unsigned index, unsigned id)
{
    int16_t result = 0;
    // During playback the recorded value is returned without asking any live source. When the
    // movie has no value left, it is marked as ended and this same query is answered live.
    if (bsv_movie_ctl(BSV_MOVIE_CTL_PLAYBACK_ON)) {
        if (bsv_movie_ctl(BSV_MOVIE_CTL_GET_INPUT, &result))
            return result;
        bsv_movie_ctl(BSV_MOVIE_CTL_SET_END);
    }
    // A device of 0x101 is asked for as 1. The mask also removes the 0x10000 bit of the
    // whole-window mouse and pointer, so a core cannot reach those.
    result = live_state(port, device & DEVICE_TYPE_MASK, index, id);
    // The value is stored after remapping and turbo, so playback needs neither. Zeros are stored
    // as well: leaving out one query would shift every later value by one.
    if (bsv_movie_ctl(BSV_MOVIE_CTL_PLAYBACK_OFF))
        bsv_movie_ctl(BSV_MOVIE_CTL_SET_INPUT, &result);
    return result;
}

zelto_input_t input_keys_pressed()
{
    // Without a driver the overlay and the network are not asked either, and the gate and turbo
    // keep their last state.
    if (!current_input || !current_input_data)
        return 0;
    const input_settings &input = config_get_ptr()->input;
    // Comes first because update_turbo and held_on_driver read the flags that it sets.
    update_hotkey_gate(input);

    // The matching pop below has to be reached, so nothing between the two may return early.
    input_push_analog_dpad_all();
    update_turbo(input);
    zelto_input_t held = 0;
    for (unsigned id = 0; id < KESTA_BIND_LIST_END; id++) {
        // Only the driver's answer goes through the gate; a hotkey from the overlay or the network
        // counts even while hotkeys are blocked.
        if (held_on_driver(id) || input_overlay_key_pressed(id) || held_over_network(id))
            held |= input_bit(id);
    }
    input_pop_analog_dpad_all();
    return held;
}

int16_t input_driver_state(const input_bind_tables *binds, unsigned port, unsigned device,
                           unsigned index, unsigned id)
{
    return call_driver(&input_driver_t::input_state, binds, port, device, index, id);
}

uint64_t input_driver_get_capabilities()
{
    return call_driver(&input_driver_t::get_capabilities);
}

bool input_driver_set_rumble_state(unsigned port, zelto_rumble_effect effect, uint16_t strength)
{
    return call_driver(&input_driver_t::set_rumble, port, effect, strength);
}

bool input_sensor_set_state(unsigned port, zelto_sensor_action action, unsigned rate)
{
    return call_driver(&input_driver_t::set_sensor_state, port, action, rate);
}

float input_sensor_get_input(unsigned port, unsigned id)
{
    return call_driver(&input_driver_t::get_sensor_input, port, id);
}

const input_device_driver_t *input_driver_get_joypad_driver()
{
    return call_driver(&input_driver_t::get_joypad_driver);
}

const input_device_driver_t *input_driver_get_sec_joypad_driver()
{
    return call_driver(&input_driver_t::get_sec_joypad_driver);
}

void input_driver_keyboard_mapping_set_block(bool block)
{
    call_driver(&input_driver_t::keyboard_mapping_set_block, block);
}

unsigned input_user_count()
{
    // The limit keeps the loop in update_turbo within the arrays sized by INPUT_MAX_USERS.
    return std::min(config_get_ptr()->input.max_users, INPUT_MAX_USERS);
}

bool input_translate_coord_viewport(int mouse_x, int mouse_y, input_pointer_position &position)
{
    video_viewport_t viewport;
    if (!video_driver_ctl(KESTA_DISPLAY_CTL_VIEWPORT_INFO, &viewport))
        return false;
    // Each of the four sizes is a divisor in to_pointer_range, so a single zero ends the
    // conversion and leaves `position` untouched.
    if (std::min({viewport.width, viewport.height, viewport.full_width, viewport.full_height}) == 0)
        return false;

    // With a viewport 960 wide that starts at 160 in a window 1280 wide, mouse x 640 gives 0 for
    // both `x` and `screen_x`. Mouse x 100 lies left of the viewport, so `x` is OUTSIDE while
    // `screen_x` is still a valid position.
    position = {
        .x = to_pointer_range(int64_t{mouse_x} - viewport.x, viewport.width),
        .y = to_pointer_range(int64_t{mouse_y} - viewport.y, viewport.height),
        .screen_x = to_pointer_range(mouse_x, viewport.full_width),
        .screen_y = to_pointer_range(mouse_y, viewport.full_height),
    };
    return true;
}
