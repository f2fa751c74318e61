// The only way into a core. One table holds the entry points of the core that is bound; this
// unit calls them, hands the core its callbacks and decides when input is polled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "api/ruzidaze.h"
#include "runtime/kesta.h"

// A core's entry points. A built-in core offers one such table.
struct zelto_core_t {
    void (*zelto_init)();
    void (*zelto_deinit)();
    unsigned (*zelto_api_version)();
    void (*zelto_get_system_info)(zelto_system_info *info);
    void (*zelto_get_system_av_info)(zelto_system_av_info *info);
    void (*zelto_set_environment)(zelto_environment_t callback);
    void (*zelto_set_video_refresh)(zelto_video_refresh_t callback);
    void (*zelto_set_audio_sample)(zelto_audio_sample_t callback);
    void (*zelto_set_audio_sample_batch)(zelto_audio_sample_batch_t callback);
    void (*zelto_set_input_poll)(zelto_input_poll_t callback);
    void (*zelto_set_input_state)(zelto_input_state_t callback);
    void (*zelto_set_controller_port_device)(unsigned port, unsigned device);
    void (*zelto_reset)();
    void (*zelto_run)();
    size_t (*zelto_serialize_size)();
    bool (*zelto_serialize)(void *data, size_t size);
    bool (*zelto_unserialize)(const void *data, size_t size);
    void (*zelto_cheat_reset)();
    void (*zelto_cheat_set)(unsigned index, bool enabled, const char *code);
    bool (*zelto_load_game)(const zelto_game_info *game);
    bool (*zelto_load_game_special)(unsigned type, const zelto_game_info *games, size_t count);
    void (*zelto_unload_game)();
    unsigned (*zelto_get_region)();
    void *(*zelto_get_memory_data)(unsigned id);
    size_t (*zelto_get_memory_size)(unsigned id);
};

// The frontend's own callbacks, which netplay wraps.
struct zelto_callbacks {
    zelto_video_refresh_t frame_cb = nullptr;
    zelto_audio_sample_t sample_cb = nullptr;
    zelto_audio_sample_batch_t sample_batch_cb = nullptr;
    zelto_input_state_t state_cb = nullptr;
    zelto_input_poll_t poll_cb = nullptr;
};

// When the input drivers are polled, once in each frame.
enum core_poll_type_t : unsigned {
    POLL_TYPE_EARLY,  // before the frame
    POLL_TYPE_NORMAL, // when the core asks for it
    POLL_TYPE_LATE,   // when the core first reads an input
};

struct zelto_ctx_frame_info_t {
    const void *data = nullptr;
    unsigned width = 0;
    unsigned height = 0;
    size_t pitch = 0;
};

struct zelto_ctx_serialize_info_t {
    const void *data_const = nullptr; // the state to load
    void *data = nullptr;             // where to save
    size_t size = 0;
};

struct zelto_ctx_size_info_t {
    size_t size = 0;
};

struct zelto_ctx_cheat_info_t {
    unsigned index = 0;
    bool enabled = false;
    const char *code = nullptr;
};

struct zelto_ctx_memory_info_t {
    void *data = nullptr;
    size_t size = 0;
    unsigned id = 0; // ZELTO_MEMORY_*
};

struct zelto_ctx_load_content_info_t {
    std::span<const zelto_game_info> info;         // one for each content file
    const zelto_subsystem_info *special = nullptr; // null for plain content
};

struct zelto_ctx_controller_info_t {
    unsigned port = 0;
    unsigned device = 0;
};

struct zelto_ctx_environ_info_t {
    zelto_environment_t env = nullptr;
};

struct zelto_ctx_api_info_t {
    unsigned version = 0;
};

// A request takes no argument and answers true unless its comment says otherwise. One that needs
// an argument answers false without it, and so does one that needs a core while none is bound.
enum core_ctl_state {
    CORE_CTL_NONE,
    CORE_CTL_INIT,           // installs the callbacks; false for another API version
    CORE_CTL_DEINIT,         // forgets them
    CORE_CTL_SET_CBS,        // zelto_callbacks *: filled
    CORE_CTL_SET_CBS_REWIND, // installs the audio callbacks for the direction of play
    CORE_CTL_SET_POLL_TYPE,  // unsigned *
    CORE_CTL_ZELTO_RUN,
    CORE_CTL_ZELTO_INIT,
    CORE_CTL_ZELTO_DEINIT, // also unbinds the core
    CORE_CTL_ZELTO_UNLOAD_GAME,
    CORE_CTL_ZELTO_RESET,
    CORE_CTL_ZELTO_GET_SYSTEM_AV_INFO, // zelto_system_av_info *
    CORE_CTL_ZELTO_CTX_FRAME_CB,       // zelto_ctx_frame_info_t *: false without callbacks
    CORE_CTL_ZELTO_CTX_POLL_CB,        // false without callbacks
    CORE_CTL_ZELTO_SET_ENVIRONMENT,    // zelto_ctx_environ_info_t *
    CORE_CTL_ZELTO_SERIALIZE_SIZE,     // zelto_ctx_size_info_t *
    CORE_CTL_ZELTO_SERIALIZE,          // zelto_ctx_serialize_info_t *: the core's answer
    CORE_CTL_ZELTO_UNSERIALIZE,        // zelto_ctx_serialize_info_t *: the core's answer
    CORE_CTL_ZELTO_SYMBOLS_INIT,       // kesta_core_type *: binds that core
    CORE_CTL_ZELTO_CHEAT_SET,          // zelto_ctx_cheat_info_t *
    CORE_CTL_ZELTO_CHEAT_RESET,
    CORE_CTL_ZELTO_SET_INPUT_STATE,            // nothing
    CORE_CTL_ZELTO_API_VERSION,                // zelto_ctx_api_info_t *
    CORE_CTL_VERIFY_API_VERSION,               // false for another version
    CORE_CTL_ZELTO_GET_MEMORY,                 // zelto_ctx_memory_info_t *
    CORE_CTL_INIT_SYSTEM_AV_INFO,              // nothing: CORE_CTL_INIT reads the timing
    CORE_CTL_ZELTO_GET_SYSTEM_INFO,            // zelto_system_info *
    CORE_CTL_ZELTO_LOAD_GAME,                  // zelto_ctx_load_content_info_t *: the core's answer
    CORE_CTL_ZELTO_SET_CONTROLLER_PORT_DEVICE, // zelto_ctx_controller_info_t *
};

bool core_ctl(core_ctl_state state, void *data = nullptr);

// The state and memory requests, for callers that hold the bytes as a span.
size_t core_serialize_size();
bool core_serialize(std::span<uint8_t> state);
bool core_unserialize(std::span<const uint8_t> state);
std::span<uint8_t> core_memory(unsigned id); // empty when the core exposes no such block

// The input callbacks that a core is given.
void input_poll_maybe();
int16_t input_state_poll(unsigned port, unsigned device, unsigned index, unsigned id);

// The first subsystem whose identifier or description is `ident`, or null.
const zelto_subsystem_info *ruzidaze_find_subsystem_info(std::span<const zelto_subsystem_info> list,
                                                         std::string_view ident);

// The description of device `id` on a port, or null.
const zelto_controller_description *
ruzidaze_find_controller_description(const zelto_controller_info *port, unsigned id);

// The running core's name as a file name: lower case, with '_' for each blank.
std::string ruzidaze_get_current_core_pathname();
