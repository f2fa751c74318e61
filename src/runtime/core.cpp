/*
 * Stands between the frontend and the one emulator core that is bound at a time, reached through a
 * table of functions. core_ctl answers the requests that need no core and passes the others to
 * bound_core_ctl once it has seen that one is bound. Binding comes first, then the core's own
 * set-up and the callbacks, through which the core hands over frames and sound and asks for input.
 * The file-level variables hold the bound core and how far its start has come, and they decide at
 * what point of a frame input is polled.
 */
#include "runtime/core.h"

#include "audio/audio_driver.h"
#include "camera/camera_driver.h"
#include "cores/builtin/dummy_core.h"
#include "cores/builtin/image_viewer.h"
#include "gfx/video_driver.h"
#include "input/input_driver.h"
#include "intl/msg_hash.h"
#include "location/location_driver.h"
#include "netplay/netplay.h"
#include "runtime/config/settings.h"
#include "runtime/dispatch.h"
#include "runtime/global.h"
#include "runtime/log.h"
#include "runtime/performance.h"
#include "runtime/rewind.h"
#include "runtime/runloop.h"
#include "runtime/system_info.h"
#include "ruzidaze-common/string/stdstring.h"

#include <algorithm>
#include <utility>

namespace {

// The emulator core that this program is linked with.
constexpr zelto_core_t LINKED_CORE = {
    zelto_init,
    zelto_deinit,
    zelto_api_version,
    zelto_get_system_info,
    zelto_get_system_av_info,
    zelto_set_environment,
    zelto_set_video_refresh,
    zelto_set_audio_sample,
    zelto_set_audio_sample_batch,
    zelto_set_input_poll,
    zelto_set_input_state,
    zelto_set_controller_port_device,
    zelto_reset,
    zelto_run,
    zelto_serialize_size,
    zelto_serialize,
    zelto_unserialize,
    zelto_cheat_reset,
    zelto_cheat_set,
    zelto_load_game,
    zelto_load_game_special,
    zelto_unload_game,
    zelto_get_region,
    zelto_get_memory_data,
    zelto_get_memory_size,
};

// Filled by position: frame, sample, sample batch, input state, input poll. The state entry is
// input_state_poll rather than input_state, since late polling hangs on the core's queries.
// callbacks_for_core replaces the poll entry before a core gets it.
constexpr zelto_callbacks FRONTEND_CALLBACKS = {
    video_driver_frame, audio_driver_sample, audio_driver_sample_batch,
    input_state_poll,   input_poll,
};

const zelto_core_t *core; // null while none is bound
// Set from the core's answer in load_game and cleared by unload_game, so that a refused game is
// not unloaded.
bool game_loaded;
// Until this is set, core_ctl turns away the requests that show a frame or poll input.
bool callbacks_installed;
unsigned poll_type = POLL_TYPE_EARLY;
bool input_polled; // in this frame; kept only for late polling

// A type that is not listed leaves the binding as it was.
void init_ruzidaze_sym(kesta_core_type type)
{
    if (type == CORE_TYPE_PLAIN)
        core = &LINKED_CORE;
    else if (type == CORE_TYPE_DUMMY)
        core = &ruzidaze_dummy_core;
    else if (type == CORE_TYPE_IMAGEVIEWER)
        core = &ruzidaze_imageviewer_core;
}

void uninit_ruzidaze_sym()
{
    // From here on core_ctl answers false to requests that need a core, so the core's own deinit
    // has to come earlier.
    core = nullptr;
    runloop_ctl(RUNLOOP_CTL_SYSTEM_INFO_FREE);
    camera_driver_ctl(KESTA_CAMERA_CTL_UNSET_ACTIVE, nullptr);
    location_driver_ctl(KESTA_LOCATION_CTL_UNSET_ACTIVE, nullptr);
    zelto_perf_clear();
}

bool verify_api_version()
{
    const unsigned version = core->zelto_api_version();
    KESTA_LOG("Version of libzelto API: %u\n", version);
    KESTA_LOG("Compiled against API: %u\n", ZELTO_API_VERSION);
    // The versions must be equal; a newer core is turned down just as an older one is.
    if (version != ZELTO_API_VERSION)
        KESTA_WARN("%s\n", msg_hash_to_str(MSG_API_VERSION_MISMATCH));
    return version == ZELTO_API_VERSION;
}

void set_callbacks(const zelto_callbacks &callbacks)
{
    core->zelto_set_video_refresh(callbacks.frame_cb);
    core->zelto_set_audio_sample(callbacks.sample_cb);
    core->zelto_set_audio_sample_batch(callbacks.sample_batch_cb);
    core->zelto_set_input_state(callbacks.state_cb);
    core->zelto_set_input_poll(callbacks.poll_cb);
}

zelto_callbacks callbacks_for_core(bool netplay_runs)
{
    const auto &netplay = global_get_ptr()->netplay;
    // A player in netplay gets the network versions of all five callbacks. A spectating session
    // keeps the frontend's picture and sound and replaces just the source of input, which differs
    // between client and host.
    if (netplay_runs && !netplay.is_spectate)
        return {video_frame_net, audio_sample_net, audio_sample_batch_net, input_state_net,
                input_poll_net};
    zelto_callbacks callbacks = FRONTEND_CALLBACKS;
    // The core may poll whenever it likes, but input_poll_maybe lets that through only for
    // POLL_TYPE_NORMAL.
    callbacks.poll_cb = input_poll_maybe;
    if (netplay_runs)
        callbacks.state_cb = netplay.is_client ? input_state_spectate_client : input_state_spectate;
    return callbacks;
}

// A core that is never polled could not even be quit.
void set_poll_type(unsigned type)
{
    // A value beyond POLL_TYPE_LATE would match none of the comparisons that lead to a poll, so it
    // is brought down to late polling.
    poll_type = std::min<unsigned>(type, POLL_TYPE_LATE);
}

bool install_callbacks()
{
    // A mismatch leaves before the core has been given any callback.
    if (!verify_api_version())
        return false;

    // Netplay answers the core's queries itself, so no query would set off a late poll.
    const bool netplay = netplay_driver_ctl(KESTA_NETPLAY_CTL_IS_DATA_INITED);
    set_poll_type(netplay ? POLL_TYPE_NORMAL : config_get_ptr()->input.poll_type_behavior);
    set_callbacks(callbacks_for_core(netplay));
    callbacks_installed = true;

    // The core writes straight into the video driver's own record.
    core->zelto_get_system_av_info(video_viewport_get_system_av_info());
    return runloop_ctl(RUNLOOP_CTL_SET_FRAME_LIMIT);
}

void set_audio_direction()
{
    // The choice is made once per call and holds until the callbacks are set again, so this has to
    // be requested anew when the direction turns.
    const bool reversed = state_manager_frame_is_reversed();
    core->zelto_set_audio_sample(reversed ? audio_driver_sample_rewind : audio_driver_sample);
    core->zelto_set_audio_sample_batch(reversed ? audio_driver_sample_batch_rewind
                                                : audio_driver_sample_batch);
}

void poll_late()
{
    // The flag limits late polling to once per frame, however many buttons the core asks about.
    if (poll_type == POLL_TYPE_LATE && !input_polled) {
        input_polled = true;
        input_poll();
    }
}

void run_frame()
{
    // Cleared ahead of zelto_run, because the core's first query during the run may already set
    // it. With late polling, that first query polls, later ones find the flag set, and the call
    // after the run steps in if there was no query at all.
    input_polled = false;
    if (poll_type == POLL_TYPE_EARLY)
        input_poll();
    core->zelto_run();
    poll_late(); // in case the core has read no input
}

void show_frame(const zelto_ctx_frame_info_t &frame)
{
    video_driver_frame(frame.data, frame.width, frame.height, frame.pitch);
}

bool load_game(const zelto_ctx_load_content_info_t &content)
{
    // A subsystem gets its whole list of files, an ordinary game just the first. An empty list, or
    // a first file without a path, becomes null, which tells the core to start without content.
    const auto &[files, special] = content;
    if (special)
        game_loaded = core->zelto_load_game_special(special->id, files.data(), files.size());
    else
        game_loaded = core->zelto_load_game(!files.empty() && files[0].path ? &files[0] : nullptr);
    return game_loaded;
}

// The flag is cleared in the same step that tests it, so a repeated request does not unload the
// game twice. The hardware context and the sound are stopped first, and that happens even if no
// game was loaded.
void unload_game()
{
    video_driver_ctl(KESTA_DISPLAY_CTL_DEINIT_HW_CONTEXT);
    audio_driver_ctl(KESTA_AUDIO_CTL_STOP);
    // A core writes its saves here, and has none to write for a game that it refused.
    if (std::exchange(game_loaded, false))
        core->zelto_unload_game();
}

void deinit()
{
    // The core is called while the pointer to it is still set; the next step clears it.
    core->zelto_deinit();
    uninit_ruzidaze_sym();
}

void get_memory(zelto_ctx_memory_info_t &memory)
{
    // `id` is the question and must be filled in by the caller; size and data are the answer, and
    // data may be null.
    memory.size = core->zelto_get_memory_size(memory.id);
    memory.data = core->zelto_get_memory_data(memory.id);
}

// The requests that enter the core.
bool bound_core_ctl(core_ctl_state state, void *data)
{
    switch (state) {
    case CORE_CTL_INIT:
        return install_callbacks();
    case CORE_CTL_SET_CBS_REWIND:
        return ctl_call(set_audio_direction);
    case CORE_CTL_VERIFY_API_VERSION:
        return verify_api_version();
    case CORE_CTL_ZELTO_API_VERSION:
        return ctl_answer(data, zelto_ctx_api_info_t{core->zelto_api_version()});
    case CORE_CTL_ZELTO_GET_SYSTEM_INFO:
        return ctl_with<zelto_system_info>(data,
                                           [](auto &info) { core->zelto_get_system_info(&info); });
    case CORE_CTL_ZELTO_GET_SYSTEM_AV_INFO:
        return ctl_with<zelto_system_av_info>(
            data, [](auto &info) { core->zelto_get_system_av_info(&info); });
    case CORE_CTL_ZELTO_SET_ENVIRONMENT:
        return ctl_with<zelto_ctx_environ_info_t>(
            data, [](auto &info) { core->zelto_set_environment(info.env); });
    case CORE_CTL_ZELTO_INIT:
        return ctl_call(core->zelto_init);
    case CORE_CTL_ZELTO_DEINIT:
        return ctl_call(deinit);
    case CORE_CTL_ZELTO_LOAD_GAME:
        return ctl_with<zelto_ctx_load_content_info_t>(data, load_game);
    case CORE_CTL_ZELTO_UNLOAD_GAME:
        return ctl_call(unload_game);
    case CORE_CTL_ZELTO_RUN:
        return ctl_call(run_frame);
    case CORE_CTL_ZELTO_RESET:
        return ctl_call(core->zelto_reset);
    case CORE_CTL_ZELTO_SERIALIZE_SIZE:
        return ctl_answer(data, zelto_ctx_size_info_t{core->zelto_serialize_size()});
    case CORE_CTL_ZELTO_SERIALIZE:
        return ctl_with<zelto_ctx_serialize_info_t>(
            data, [](auto &info) { return core->zelto_serialize(info.data, info.size); });
    case CORE_CTL_ZELTO_UNSERIALIZE:
        return ctl_with<zelto_ctx_serialize_info_t>(
            data, [](auto &info) { return core->zelto_unserialize(info.data_const, info.size); });
    case CORE_CTL_ZELTO_GET_MEMORY:
        return ctl_with<zelto_ctx_memory_info_t>(data, get_memory);
    case CORE_CTL_ZELTO_CHEAT_SET:
        return ctl_with<zelto_ctx_cheat_info_t>(data, [](auto &cheat) {
            core->zelto_cheat_set(cheat.index, cheat.enabled, cheat.code);
        });
    case CORE_CTL_ZELTO_CHEAT_RESET:
        return ctl_call(core->zelto_cheat_reset);
    case CORE_CTL_ZELTO_SET_CONTROLLER_PORT_DEVICE:
        return ctl_with<zelto_ctx_controller_info_t>(
            data, [](auto &pad) { core->zelto_set_controller_port_device(pad.port, pad.device); });
    // A request that neither switch names is answered with true while a core is bound, and with
    // false otherwise, as core_ctl then does not get this far.
    default:
        return true;
    }
}

} // namespace

bool core_ctl(core_ctl_state state, void *data)
{
    // The cases listed here work with no core bound. The first three do nothing but report
    // success.
    switch (state) {
    case CORE_CTL_NONE:
    case CORE_CTL_ZELTO_SET_INPUT_STATE:
    case CORE_CTL_INIT_SYSTEM_AV_INFO:
        return true;
    case CORE_CTL_ZELTO_SYMBOLS_INIT:
        return ctl_with<kesta_core_type>(data, init_ruzidaze_sym);
    case CORE_CTL_DEINIT:
        // This ends the use of the callbacks but leaves the core bound; CORE_CTL_ZELTO_DEINIT is
        // what releases it.
        return ctl_set(callbacks_installed, false);
    case CORE_CTL_SET_CBS:
        return ctl_answer(data, FRONTEND_CALLBACKS);
    case CORE_CTL_SET_POLL_TYPE:
        return ctl_with<unsigned>(data, set_poll_type);
    case CORE_CTL_ZELTO_CTX_FRAME_CB:
        // Goes to the video driver directly and does not enter the core.
        return callbacks_installed && ctl_with<zelto_ctx_frame_info_t>(data, show_frame);
    case CORE_CTL_ZELTO_CTX_POLL_CB:
        return callbacks_installed && ctl_call(input_poll);
    default:
        return core && bound_core_ctl(state, data);
    }
}

size_t core_serialize_size()
{
    // Zero stands for no bound core, but a core can answer zero as well.
    return core ? core->zelto_serialize_size() : 0;
}

bool core_serialize(std::span<uint8_t> state)
{
    return core && core->zelto_serialize(state.data(), state.size());
}

bool core_unserialize(std::span<const uint8_t> state)
{
    return core && core->zelto_unserialize(state.data(), state.size());
}

std::span<uint8_t> core_memory(unsigned id)
{
    zelto_ctx_memory_info_t memory = {.id = id};
    // No bound core and a core without this memory both give an empty span. Otherwise the span is
    // a view of the core's own memory, not a copy: writing to it changes the core's data, and it
    // must not be used after the core is released.
    if (!core_ctl(CORE_CTL_ZELTO_GET_MEMORY, &memory) || !memory.data)
        return {};
    return {static_cast<uint8_t *>(memory.data), memory.size};
}

void input_poll_maybe()
{
    // This is the core's poll callback outside a played netplay session. Early polling has been
    // done before the run and late polling waits for a query, so for both of them the call does
    // nothing.
    if (poll_type == POLL_TYPE_NORMAL)
        input_poll();
}

int16_t input_state_poll(unsigned port, unsigned device, unsigned index, unsigned id)
{
    // The poll has to precede the read, or the first query of a frame would see the input of the
    // frame before. For the other poll types this does nothing.
    poll_late();
    return input_state(port, device, index, id);
}

const zelto_subsystem_info *ruzidaze_find_subsystem_info(std::span<const zelto_subsystem_info> list,
                                                         std::string_view ident)
{
    // The first entry that matches by either name wins, so an early match on `desc` beats a later
    // one on `ident`. The result points into the caller's list and lasts no longer than it.
    for (const zelto_subsystem_info &subsystem : list)
        if (string_or_empty(subsystem.ident) == ident || string_or_empty(subsystem.desc) == ident)
            return &subsystem;
    return nullptr;
}

const zelto_controller_description *
ruzidaze_find_controller_description(const zelto_controller_info *port, unsigned id)
{
    // `port` must not be null; a port without types simply gives null.
    for (const zelto_controller_description &type : std::span(port->types, port->num_types))
        if (type.id == id)
            return &type;
    return nullptr;
}

std::string ruzidaze_get_current_core_pathname()
{
    const char *library = runloop_system_info().info.library_name;
    // Yields a bare name without a folder: "Mega Core" becomes "mega_core". A null library name is
    // replaced by the message for unknown, which goes through the same changes.
    std::string name = string_to_lower(library ? library : msg_hash_to_str(MSG_UNKNOWN));
    for (char &character : name)
        if (STRING_WHITESPACE.find(character) != std::string_view::npos)
            character = '_';
    return name;
}
