/*
 * Answers the requests a core makes of the frontend, and receives the core's log lines. One
 * dispatcher takes a request number and an untyped pointer, and hands them to a small function per
 * request through the `ctl_` helpers, which turn a null pointer into false. What a core says of
 * itself is kept mostly in the shared system info, where the disk, input and menu code can find
 * it. Many answers and records hold borrowed pointers, so their lifetime matters on both sides.
 * Some requests act at once, such as new timing, which restarts the drivers.
 */
#include "runtime/environment.h"

#include "audio/audio_driver.h"
#include "camera/camera_driver.h"
#include "frontend/program_traits.h"
#include "gfx/video_driver.h"
#include "input/input_driver.h"
#include "location/location_driver.h"
#include "runtime/command_event.h"
#include "runtime/config/settings.h"
#include "runtime/content.h"
#include "runtime/dispatch.h"
#include "runtime/driver.h"
#include "runtime/global.h"
#include "runtime/kesta.h"
#include "runtime/log.h"
#include "runtime/paths.h"
#include "runtime/performance.h"
#include "runtime/runloop.h"
#include "runtime/save_state.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/file/file_path.h"
#include "ruzidaze-common/string/stdstring.h"
#include "ruzidaze-common/string/string_format.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <span>

namespace {

// Indexed by the log level, so the order must follow `zelto_log_level`, as the array's size also
// sets the highest level accepted.
constexpr const char *LOG_TAGS[] = {"[libzelto DEBUG]", "[libzelto INFO]", "[libzelto WARN]",
                                    "[libzelto ERROR]"};
// Indexed by `zelto_pixel_format`. The number of names is also the limit for the formats that
// `set_pixel_format` takes.
constexpr const char *PIXEL_FORMAT_NAMES[] = {"0RGB1555", "XRGB8888", "RGB565"};
// Indexed by the joypad button id. Used for the log alone.
constexpr const char *BUTTON_NAMES[KESTA_JOYPAD_BUTTON_COUNT] = {
    "B (bottom)", "Y (left)",    "Select",    "Start",  "D-Pad Up", "D-Pad Down",
    "D-Pad Left", "D-Pad Right", "A (right)", "X (up)", "L",        "R",
    "L2",         "R2",          "L3",        "R3"};

// The entries of a core's list, which ends at the first one whose `marker` is null.
template <typename Entry, typename Marker>
std::span<const Entry> terminated_list(const Entry &first, Marker Entry::*marker)
{
    // `first` must be an element of an array that does have an end entry, or the count runs past
    // it. If the third entry is the first with a null marker, the span holds two; if `first`
    // itself is the end, it is empty. The entries are not copied.
    size_t count = 0;
    while ((&first)[count].*marker)
        ++count;
    return {&first, count};
}

// ---- Questions

void get_overscan(bool &overscan)
{
    // The setting says whether to crop and the core asks whether overscan is shown, hence the
    // negation.
    overscan = !config_get_ptr()->video.crop_overscan;
    KESTA_LOG("Environ GET_OVERSCAN: %u\n", unsigned{overscan});
}

// Without a slash at the end, since a core puts one between the folder and a file's name.
void get_system_directory(const char *&directory)
{
    // The text is kept in the global record, because the core gets a bare pointer that must
    // outlive this call. The next request rewrites the string, so an earlier pointer may no longer
    // hold.
    std::string &answer = global_get_ptr()->dir.systemdir;
    answer = config_get_ptr()->system_directory;
    // Without a system folder in the settings, the folder of the running content takes its place.
    if (answer.empty()) {
        KESTA_WARN("SYSTEM DIR is empty, assume CONTENT DIR %s\n", runloop_content_path().c_str());
        answer = fill_pathname_basedir(runloop_content_path());
    }
    path_remove_trailing_slashes(answer);
    directory = answer.c_str();
    KESTA_LOG("Environ SYSTEM_DIRECTORY: \"%s\".\n", directory);
}

// An empty setting is answered as null.
bool answer_setting(void *data, const char *name, const std::string &setting)
{
    // The core receives a pointer into the settings, good until that setting changes. An empty
    // setting still counts as answered: the result is true and the value null.
    KESTA_LOG("Environ %s: \"%s\".\n", name, setting.c_str());
    return ctl_answer(data, setting.empty() ? nullptr : setting.c_str());
}

void get_language(unsigned &language)
{
    language = config_get_ptr()->user_language;
    KESTA_LOG("Environ GET_LANGUAGE: \"%u\".\n", language);
}

void get_variable(zelto_variable *variable)
{
    // A null `variable` is passed over, and the dispatcher still answers true, so a core can ask
    // whether options are supported at all. For an option that is not found, the value is set to
    // null, so that the core does not read what was there before.
    if (variable && !runloop_ctl(RUNLOOP_CTL_CORE_OPTIONS_GET, variable)) {
        KESTA_LOG("Environ GET_VARIABLE %s: not implemented.\n", variable->key);
        variable->value = nullptr;
    }
}

// ---- Interfaces

constexpr zelto_perf_callback PERF_INTERFACE = {
    zelto_get_time_usec, zelto_get_cpu_features, zelto_get_perf_counter, zelto_perf_register,
    zelto_perf_start,    zelto_perf_stop,        zelto_perf_log,
};

// The frontend's functions go into the core's own record first, and the front is then given the
// completed record. Without any capability bits the camera is marked inactive, and `init_drivers`
// leaves it alone.
void connect_camera(zelto_camera_callback &camera)
{
    camera.start = driver_camera_start;
    camera.stop = driver_camera_stop;
    camera_driver_ctl(KESTA_CAMERA_CTL_SET_CB, &camera);
    camera_driver_ctl(camera.caps ? KESTA_CAMERA_CTL_SET_ACTIVE : KESTA_CAMERA_CTL_UNSET_ACTIVE,
                      nullptr);
}

void connect_location(zelto_location_callback &location)
{
    location.start = driver_location_start;
    location.stop = driver_location_stop;
    location.get_position = driver_location_get_position;
    location.set_interval = driver_location_set_interval;
    // Copied after the four functions are filled in, so that the stored record has them as well as
    // the core's.
    runloop_system_info().location_cb = location;
    location_driver_ctl(KESTA_LOCATION_CTL_UNSET_ACTIVE, nullptr);
}

// Each request gives the address of a slot that holds a function. Both slots get the core's
// function, and a null callback clears both.
void set_keyboard_callback(const zelto_keyboard_callback &keyboard)
{
    for (const auto request : {RUNLOOP_CTL_KEY_EVENT_GET, RUNLOOP_CTL_FRONTEND_KEY_EVENT_GET}) {
        zelto_keyboard_event_t *slot = nullptr;
        runloop_ctl(request, &slot);
        *slot = keyboard.callback;
    }
}

// A callback that was taken gives true. A refused one gives false only in a program whose traits
// ask for such reports; elsewhere the core hears true and carries on.
bool callback_answer(bool taken)
{
    return taken || !program_traits.reports_refused_callbacks;
}

// ---- Video

bool set_rotation(unsigned rotation)
{
    // If the user does not allow rotation, the core still hears true, but neither the system info
    // nor the video driver changes.
    KESTA_LOG("Environ SET_ROTATION: %u\n", rotation);
    if (!config_get_ptr()->video.allow_rotate)
        return true;
    runloop_system_info().rotation = rotation;
    return video_driver_set_rotation(rotation);
}

bool set_pixel_format(zelto_pixel_format format)
{
    // The cast makes a negative value very large, so a single test refuses values on either side.
    // With three names, formats 0 to 2 pass, and for 3 the driver is not told.
    if (static_cast<unsigned>(format) >= std::size(PIXEL_FORMAT_NAMES))
        return false;
    KESTA_LOG("Environ SET_PIXEL_FORMAT: %s.\n", PIXEL_FORMAT_NAMES[format]);
    video_driver_set_pixel_format(format);
    return true;
}

// Changes the picture's size and shape without restarting the drivers, unlike
// `set_system_av_info`. A core may send this often, so unchanged values return early and skip the
// work on the aspect ratio.
void set_geometry(const zelto_game_geometry &wanted)
{
    zelto_game_geometry &geometry = video_viewport_get_system_av_info()->geometry;
    if (geometry.base_width == wanted.base_width && geometry.base_height == wanted.base_height &&
        geometry.aspect_ratio == wanted.aspect_ratio)
        return;

    // The maximum stays: the drivers have sized their buffers by it.
    geometry.base_width = wanted.base_width;
    geometry.base_height = wanted.base_height;
    geometry.aspect_ratio = wanted.aspect_ratio;
    KESTA_LOG("SET_GEOMETRY: %ux%u, aspect: %.3f.\n", wanted.base_width, wanted.base_height,
              wanted.aspect_ratio);
    // Sent after the fields are written, because the new ratio follows from them.
    event_cmd_ctl(EVENT_CMD_VIDEO_SET_ASPECT_RATIO);
}

bool set_system_av_info(const zelto_system_av_info &info)
{
    // The driver request takes a pointer to a pointer, so the address needs a variable of its own.
    // It has to live just for the length of the call.
    const zelto_system_av_info *address = &info;
    runloop_ctl(RUNLOOP_CTL_SET_FRAME_LIMIT);
    return driver_ctl(KESTA_DRIVER_CTL_UPDATE_SYSTEM_AV_INFO, &address);
}

// Decides from the type alone and creates nothing. A refusal makes the whole SET_HW_RENDER request
// false, which leaves the core free to ask for another type. Unknown types are refused too, so a
// new one needs its own case here.
bool context_is_available(zelto_hw_context_type type)
{
    switch (type) {
    case ZELTO_HW_CONTEXT_NONE:
        KESTA_LOG("Requesting no HW context.\n");
        return true;
    case ZELTO_HW_CONTEXT_OPENGLES2:
        KESTA_LOG("Requesting OpenGLES2 context.\n");
        return true;
    case ZELTO_HW_CONTEXT_OPENGL:
    case ZELTO_HW_CONTEXT_OPENGL_CORE:
        KESTA_ERR("Requesting OpenGL context, but Kestavane is compiled against OpenGLES2. "
                  "Cannot use HW context.\n");
        return false;
    case ZELTO_HW_CONTEXT_VULKAN:
        KESTA_ERR("Requesting Vulkan context, but Kestavane is not compiled against Vulkan. "
                  "Cannot use HW context.\n");
        return false;
    default:
        KESTA_LOG("Requesting unknown context.\n");
        return false;
    }
}

// `size` is how much of the record the core has.
bool set_hw_render(zelto_hw_render_callback *wanted, size_t size)
{
    KESTA_LOG("Environ SET_HW_RENDER.\n");
    // Nothing is written before this test, so a refused request leaves both the core's record and
    // the kept one as they were.
    if (!wanted || !context_is_available(wanted->context_type))
        return false;
    // Filled in before the copy below, so that the core's record and the kept one both end up with
    // the frontend's functions.
    wanted->get_current_framebuffer = video_driver_get_current_framebuffer;
    wanted->get_proc_address = video_driver_get_proc_address;

    zelto_hw_render_callback *kept = nullptr;
    video_driver_ctl(KESTA_DISPLAY_CTL_HW_CONTEXT_GET, &kept);
    // Copies no more than the core has. For the shorter record, the copy ends just before
    // `stencil`; the kept fields from there on stay as they were, and memory behind the core's
    // record is not read.
    std::memcpy(kept, wanted, size);
    return true;
}

// ---- What a core says of itself

void set_message(const zelto_message &message)
{
    KESTA_LOG("Environ SET_MESSAGE: %s\n", message.msg);
    runloop_msg_queue_push(string_or_empty(message.msg), 1, message.frames, true);
}

void set_performance_level(unsigned level)
{
    runloop_system_info().performance_level = level;
    KESTA_LOG("Environ PERFORMANCE_LEVEL: %u.\n", level);
}

// Turns the answer into a mark in the content code, which lets a core start with nothing loaded. A
// later request with the other value takes the mark back.
void set_support_no_game(bool supported)
{
    KESTA_LOG("Environ SET_SUPPORT_NO_GAME: %s.\n", supported ? "yes" : "no");
    content_ctl(supported ? CONTENT_CTL_SET_DOES_NOT_NEED_CONTENT
                          : CONTENT_CTL_UNSET_DOES_NOT_NEED_CONTENT);
}

// `names` is one user's row and must reach past the buttons to the analog binds. Descriptors for
// other devices, or with ids out of range, are ignored. The text is not copied, so the core has to
// keep it in place.
void name_input(std::span<const char *> names, const zelto_input_descriptor &input)
{
    if (input.device == ZELTO_DEVICE_JOYPAD && input.id < KESTA_JOYPAD_BUTTON_COUNT) {
        names[input.id] = input.description;
    } else if (input.device == ZELTO_DEVICE_ANALOG &&
               input.index <= ZELTO_DEVICE_INDEX_ANALOG_RIGHT &&
               input.id <= ZELTO_DEVICE_ID_ANALOG_Y) {
        // Each stick has two axes, and each axis a bind for either direction.
        const unsigned plus = KESTA_ANALOG_LEFT_X_PLUS + (input.index * 2 + input.id) * 2;
        // Both directions of an axis share one text. For index 1 and id 1 the offset is (1 * 2 +
        // 1) * 2 = 6, so the seventh and eighth analog binds get it.
        names[plus] = names[plus + 1] = input.description;
    }
}

void set_input_descriptors(const zelto_input_descriptor &first)
{
    // Wiped first, so that names from an earlier list do not linger where the new one has none. A
    // port of MAX_USERS or above has no row and is skipped.
    auto &names = runloop_system_info().input_desc_btn;
    names = {};
    for (const auto &input : terminated_list(first, &zelto_input_descriptor::description))
        if (input.port < MAX_USERS)
            name_input(names[input.port], input);
    // Set even when the list is empty: it says that the core has sent descriptors, not that there
    // are any names.
    global_get_ptr()->has_set.input_descriptors = true;

    KESTA_LOG("Environ SET_INPUT_DESCRIPTORS:\n");
    // Logs the buttons of the users in play. Names for further users and for the sticks are stored
    // all the same.
    for (unsigned user = 0; user < input_user_count(); ++user)
        for (unsigned id = 0; id < KESTA_JOYPAD_BUTTON_COUNT; ++id)
            if (names[user][id])
                KESTA_LOG("\tZeltoPad, User %u, Button \"%s\" => \"%s\"\n", user + 1,
                          BUTTON_NAMES[id], names[user][id]);
}

void set_subsystems(const zelto_subsystem_info &first)
{
    // The list ends at the first entry without an `ident`. A list that starts with such an entry
    // clears what was stored.
    const auto subsystems = terminated_list(first, &zelto_subsystem_info::ident);
    for (const zelto_subsystem_info &subsystem : subsystems) {
        KESTA_LOG("Special game type: %s\n", subsystem.desc);
        KESTA_LOG("  Ident: %s\n", subsystem.ident);
        KESTA_LOG("  ID: %u\n", subsystem.id);
        KESTA_LOG("  Content:\n");
        for (const auto &rom : std::span(subsystem.roms, subsystem.num_roms))
            KESTA_LOG("    %s (%s)\n", rom.desc, rom.required ? "required" : "optional");
    }
    // Replaces the former list. The records are copied, but the `roms` pointers in them still lead
    // to the core's memory, which has to stay valid.
    runloop_system_info().subsystem.assign(subsystems.begin(), subsystems.end());
}

void set_controller_ports(const zelto_controller_info &first)
{
    // A port without `types` ends the list, so a core cannot leave a gap for an unused port and go
    // on after it.
    const auto ports = terminated_list(first, &zelto_controller_info::types);
    for (size_t port = 0; port < ports.size(); ++port) {
        KESTA_LOG("Controller port: %zu\n", port + 1);
        for (const auto &type : std::span(ports[port].types, ports[port].num_types))
            KESTA_LOG("   %s (ID: %u)\n", type.desc, type.id);
    }
    // The position in the list is the port number, counted from 0 here and from 1 in the log. As
    // with the subsystems, the `types` arrays still belong to the core.
    runloop_system_info().ports.assign(ports.begin(), ports.end());
}

void log_command(const char *name)
{
    KESTA_LOG("Environ %s.\n", name);
}

} // namespace

// The number decides what `data` is cast to, and nothing checks that the core has sent that type.
// For most requests false means unknown, refused or without a place for the answer, so a core can
// try a request and fall back on other means.
bool kesta_environment_cb(unsigned cmd, void *data)
{
    switch (cmd) {
    // Directories and settings.
    case ZELTO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
        return ctl_with<const char *>(data, get_system_directory);
    case ZELTO_ENVIRONMENT_GET_SAVE_DIRECTORY:
        return ctl_answer(data, kesta_get_current_savefile_dir());
    case ZELTO_ENVIRONMENT_GET_CORE_ASSETS_DIRECTORY:
        return answer_setting(data, "CORE_ASSETS_DIRECTORY",
                              config_get_ptr()->core_assets_directory);
    case ZELTO_ENVIRONMENT_GET_RUZIDAZE_PATH: // a linked core has no file of its own
        return ctl_answer<const char *>(data, nullptr);
    case ZELTO_ENVIRONMENT_GET_USERNAME:
        return answer_setting(data, "GET_USERNAME", config_get_ptr()->username);
    // For this request, and for IS_STATE_PROBE and ARE_PATCHES_BLOCKED below, the result is itself
    // the answer. False then means no, and `data` is not touched.
    case ZELTO_ENVIRONMENT_IS_STATE_FOREIGN:
        return global_get_ptr()->netplay.is_joining;
    case ZELTO_ENVIRONMENT_REFUSE_STATE_OF_ANOTHER_GAME:
        content_refuse_state_of_another_game();
        return true;
    case ZELTO_ENVIRONMENT_IS_STATE_PROBE:
        return content_is_probing_state();
    case ZELTO_ENVIRONMENT_ARE_PATCHES_BLOCKED:
        return global_get_ptr()->patch.block_patch;
    case ZELTO_ENVIRONMENT_GET_LANGUAGE:
        return ctl_with<unsigned>(data, get_language);

    // Core options.
    case ZELTO_ENVIRONMENT_SET_VARIABLES:
        log_command("SET_VARIABLES");
        // The former options are dropped before the new ones are read, so a core that sends a
        // second list does not end up with a mixture of both.
        runloop_ctl(RUNLOOP_CTL_CORE_OPTIONS_DEINIT);
        return runloop_ctl(RUNLOOP_CTL_CORE_OPTIONS_INIT, data);
    case ZELTO_ENVIRONMENT_GET_VARIABLE:
        // Called without the null test of `ctl_with`, since `get_variable` makes that test itself
        // and a null pointer is to be answered with true.
        return ctl_call(get_variable, static_cast<zelto_variable *>(data));
    case ZELTO_ENVIRONMENT_GET_VARIABLE_UPDATE:
        return ctl_answer(data, runloop_ctl(RUNLOOP_CTL_IS_CORE_OPTION_UPDATED));

    // Video.
    case ZELTO_ENVIRONMENT_GET_OVERSCAN:
        return ctl_with<bool>(data, get_overscan);
    case ZELTO_ENVIRONMENT_GET_CAN_DUPE:
        KESTA_LOG("Environ GET_CAN_DUPE: true\n");
        return ctl_answer(data, true);
    case ZELTO_ENVIRONMENT_SET_ROTATION:
        return ctl_with<unsigned>(data, set_rotation);
    case ZELTO_ENVIRONMENT_SET_PIXEL_FORMAT:
        return ctl_with<zelto_pixel_format>(data, set_pixel_format);
    case ZELTO_ENVIRONMENT_SET_GEOMETRY:
        log_command("SET_GEOMETRY");
        return ctl_with<zelto_game_geometry>(data, set_geometry);
    case ZELTO_ENVIRONMENT_SET_SYSTEM_AV_INFO:
        log_command("SET_SYSTEM_AV_INFO");
        return ctl_with<zelto_system_av_info>(data, set_system_av_info);
    case ZELTO_ENVIRONMENT_SET_HW_RENDER:
        return set_hw_render(static_cast<zelto_hw_render_callback *>(data),
                             sizeof(zelto_hw_render_callback));
    // The experimental form of the request comes with a record that ends before `stencil`, so the
    // size handed on is the offset of that field. The plain form above uses the whole record.
    case ZELTO_ENVIRONMENT_SET_HW_RENDER | ZELTO_ENVIRONMENT_EXPERIMENTAL:
        return set_hw_render(static_cast<zelto_hw_render_callback *>(data),
                             offsetof(zelto_hw_render_callback, stencil));
    case ZELTO_ENVIRONMENT_GET_CURRENT_SOFTWARE_FRAMEBUFFER:
        return video_driver_ctl(KESTA_DISPLAY_CTL_GET_CURRENT_SOFTWARE_FRAMEBUFFER, data);
    case ZELTO_ENVIRONMENT_GET_HW_RENDER_INTERFACE:
        return video_driver_ctl(KESTA_DISPLAY_CTL_GET_HW_RENDER_INTERFACE, data);

    // The frontend's interfaces.
    case ZELTO_ENVIRONMENT_GET_LOG_INTERFACE:
        log_command("GET_LOG_INTERFACE");
        return ctl_answer(data, zelto_log_callback{kesta_log_ruzidaze});
    case ZELTO_ENVIRONMENT_GET_PERF_INTERFACE:
        log_command("GET_PERF_INTERFACE");
        return ctl_answer(data, PERF_INTERFACE);
    case ZELTO_ENVIRONMENT_GET_RUMBLE_INTERFACE:
        log_command("GET_RUMBLE_INTERFACE");
        return ctl_answer(data, zelto_rumble_interface{input_driver_set_rumble_state});
    case ZELTO_ENVIRONMENT_GET_SENSOR_INTERFACE:
        log_command("GET_SENSOR_INTERFACE");
        return ctl_answer(data,
                          zelto_sensor_interface{input_sensor_set_state, input_sensor_get_input});
    case ZELTO_ENVIRONMENT_GET_CAMERA_INTERFACE:
        log_command("GET_CAMERA_INTERFACE");
        return ctl_with<zelto_camera_callback>(data, connect_camera);
    case ZELTO_ENVIRONMENT_GET_LOCATION_INTERFACE:
        log_command("GET_LOCATION_INTERFACE");
        return ctl_with<zelto_location_callback>(data, connect_location);
    case ZELTO_ENVIRONMENT_GET_INPUT_DEVICE_CAPABILITIES:
        log_command("GET_INPUT_DEVICE_CAPABILITIES");
        // The capabilities are written only if the input driver can report them. Otherwise the
        // core hears false and its variable keeps its value.
        return input_driver_ctl(KESTA_INPUT_CTL_HAS_CAPABILITIES) &&
               ctl_answer(data, input_driver_get_capabilities());

    // The core's interfaces.
    case ZELTO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
        log_command("SET_KEYBOARD_CALLBACK");
        return ctl_with<zelto_keyboard_callback>(data, set_keyboard_callback);
    case ZELTO_ENVIRONMENT_SET_DISK_CONTROL_INTERFACE:
        log_command("SET_DISK_CONTROL_INTERFACE");
        // Takes a copy of the whole record, so the core's own may go afterwards. The disk tray
        // commands read this copy each time they run.
        return ctl_take<zelto_disk_control_callback>(data, runloop_system_info().disk_control_cb);
    case ZELTO_ENVIRONMENT_SET_FRAME_TIME_CALLBACK:
        log_command("SET_FRAME_TIME_CALLBACK");
        // `data` goes to the runloop unchecked, and `callback_answer` decides whether a refusal is
        // passed on to the core. The audio callback below is handled the same way.
        return callback_answer(runloop_ctl(RUNLOOP_CTL_SET_FRAME_TIME, data));
    case ZELTO_ENVIRONMENT_SET_AUDIO_CALLBACK:
        log_command("SET_AUDIO_CALLBACK");
        return callback_answer(audio_driver_ctl(KESTA_AUDIO_CTL_SET_CALLBACK, data));

    // What the core says of itself.
    case ZELTO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        return ctl_with<zelto_input_descriptor>(data, set_input_descriptors);
    case ZELTO_ENVIRONMENT_SET_SUBSYSTEM_INFO:
        log_command("SET_SUBSYSTEM_INFO");
        return ctl_with<zelto_subsystem_info>(data, set_subsystems);
    case ZELTO_ENVIRONMENT_SET_CONTROLLER_INFO:
        log_command("SET_CONTROLLER_INFO");
        return ctl_with<zelto_controller_info>(data, set_controller_ports);
    case ZELTO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
        return ctl_with<bool>(data, set_support_no_game);
    case ZELTO_ENVIRONMENT_SET_PERFORMANCE_LEVEL:
        return ctl_with<unsigned>(data, set_performance_level);
    case ZELTO_ENVIRONMENT_SET_MESSAGE:
        return ctl_with<zelto_message>(data, set_message);
    case ZELTO_ENVIRONMENT_SHUTDOWN:
        log_command("SHUTDOWN");
        // Two marks are set, one for the program's shutdown and one saying that it came from the
        // core. The result is that of the second request.
        runloop_ctl(RUNLOOP_CTL_SET_SHUTDOWN);
        return runloop_ctl(RUNLOOP_CTL_SET_CORE_SHUTDOWN);

    default:
        // The number is logged as the core sent it, flag bits included, which helps to tell an
        // unknown request from an unknown variant of a known one.
        KESTA_LOG("Environ UNSUPPORTED (#%u).\n", cmd);
        return false;
    }
}

void kesta_log_ruzidaze(zelto_log_level level, const char *format, ...)
{
    const auto index = static_cast<unsigned>(level);
    // With the setting at 2, debug (0) and info (1) lines are dropped, while warnings and errors
    // pass. Levels past the last tag are dropped as well, which keeps the look-up below in range.
    // A line dropped here is not written to stderr either.
    if (index < config_get_ptr()->ruzidaze_log_level || index >= std::size(LOG_TAGS))
        return;

    va_list arguments;
    va_start(arguments, format);
    // A core's warning is for the player, as a doubtful cartridge is, and is shown as the
    // frontend's own are.
    if (level == ZELTO_LOG_WARN)
        kesta_notice("%s", string_vformat(format, arguments).c_str());
    else
        KESTA_LOG_V(LOG_TAGS[index], format, arguments);
    va_end(arguments);

    // Only the core knows why it does not start: for want of a BIOS image, say.
    if (level == ZELTO_LOG_ERROR && kesta_ctl(KESTA_CTL_IS_ERROR_ON_INIT) &&
        !log_reaches_stderr()) {
        // The first pass has used up the argument list, so it must be started afresh before the
        // text is formatted again. This copy is written only for an error during the core's start,
        // and only if the log does not reach stderr already, so the line does not show up twice.
        va_start(arguments, format);
        std::vfprintf(stderr, format, arguments);
        va_end(arguments);
    }
}
