/*
 * Stands in for the run loop, core, input, menu and recorder that the video code calls. Most
 * answers come from fake::frontend, which a test fills in beforehand, and what the video code
 * reports is stored there for the test to read afterwards. A redraw request comes back into the
 * video front through core_ctl, as a frame from a core would. frontend_reset assigns fresh values
 * to the shared objects, so one test's settings do not reach the next.
 */
#include "gfx/fake_frontend.h"

#include "frontend/frontend_driver.h"
#include "input/input_driver.h"
#include "intl/glyph_text.h"
#include "intl/msg_hash.h"
#include "menu/menu_driver.h"
#include "record/record_driver.h"
#include "runtime/command_event.h"
#include "runtime/core.h"
#include "runtime/global.h"
#include "runtime/performance.h"
#include "runtime/rewind.h"
#include "runtime/runloop.h"
#include "runtime/special_lists.h"
#include "runtime/system_info.h"

#include <chrono>
#include <utility>

using fake::frontend;

fake::frontend_t fake::frontend;

namespace {

global_t global;
kesta_system_info_t system_info;
const input_driver_t some_input;
// The pointer itself can change, since input_get_double_ptr hands out its address.
const input_driver_t *input = &some_input;
void *input_data;

} // namespace

void fake::frontend_reset()
{
    // The objects are overwritten in place, so pointers from config_get_ptr and global_get_ptr
    // remain usable, but text pointers into the old strings do not.
    frontend = {};
    global = {};
    system_info = {};
}

bool runloop_ctl(runloop_ctl_state request, void *data)
{
    // The caller gets a pointer into frontend.message, good only until that string changes.
    if (request == RUNLOOP_CTL_MSG_QUEUE_PULL)
        *static_cast<const char **>(data) = frontend.message.c_str();
    if (request == RUNLOOP_CTL_SET_NONBLOCK_FORCED || request == RUNLOOP_CTL_UNSET_NONBLOCK_FORCED)
        frontend.nonblock_forced = request == RUNLOOP_CTL_SET_NONBLOCK_FORCED;
    // Requests not named here, including the ones handled above, answer false.
    return (request == RUNLOOP_CTL_IS_IDLE && frontend.idle) ||
           (request == RUNLOOP_CTL_IS_PAUSED && frontend.paused) ||
           (request == RUNLOOP_CTL_IS_NONBLOCK_FORCED && frontend.nonblock_forced);
}

bool core_ctl(core_ctl_state request, void *data)
{
    if (request == CORE_CTL_ZELTO_CTX_FRAME_CB) {
        const auto &frame = *static_cast<zelto_ctx_frame_info_t *>(data);
        // The frame is passed on synchronously, so it has been through the front by the time
        // core_ctl returns.
        video_driver_frame(frame.data, frame.width, frame.height, frame.pitch);
    } else if (request == CORE_CTL_ZELTO_GET_SYSTEM_INFO) {
        *static_cast<zelto_system_info *>(data) = {.library_name = "Core", .library_version = "v1"};
    }
    return true;
}

bool input_driver_ctl(kesta_input_ctl_state request, void *)
{
    return request == KESTA_INPUT_CTL_INIT ||
           (request == KESTA_INPUT_CTL_IS_RUZIDAZE_INPUT_BLOCKED && frontend.input_blocked);
}

int16_t input_driver_state(const input_bind_tables *, unsigned port, unsigned, unsigned,
                           unsigned id)
{
    // The shift binds before the mask: with buttons at 4, id 2 gives 1 and id 1 gives 0. A port
    // above 1 throws.
    return frontend.buttons.at(port) >> id & 1;
}

bool menu_driver_ctl(kesta_menu_ctl_state request, void *)
{
    if (request == KESTA_MENU_CTL_FRAME && frontend.menu_frame)
        frontend.menu_frame();
    return true;
}

void recording_dump_frame(const void *, unsigned width, unsigned, size_t)
{
    // Any non-null recorder will do, as it is not looked into; tests pass their own address.
    if (frontend.recorder)
        frontend.recorded_widths.push_back(width);
}

int64_t zelto_get_time_usec()
{
    // Dividing one duration by another leaves a plain count of microseconds, on a clock that does
    // not go backwards.
    return std::chrono::steady_clock::now().time_since_epoch() / std::chrono::microseconds(1);
}

uint8_t text_take_glyph(std::string_view &text)
{
    // The old view is returned by exchange and its first byte taken, while text moves on by one:
    // "ab" yields 'a' and leaves "b". The view must not be empty, since substr(1) would throw.
    return std::exchange(text, text.substr(1)).front();
}

void runloop_msg_queue_push(std::string_view text, unsigned, unsigned, bool)
{
    // The text is copied, because the view may not outlive the call.
    frontend.pushed_messages.emplace_back(text);
}

// clang-format off
input_settings::input_settings() = default;
settings_t *config_get_ptr() { return &frontend.settings; }
global_t *global_get_ptr() { return &global; }
kesta_system_info_t &runloop_system_info() { return system_info; }
// The step is only noted and control returns, so the caller carries on after a failure that it
// reported.
void zelto_fail(int, std::string_view step) { frontend.failed_step = step; }
bool event_cmd_ctl(event_command, void *) { return true; }
std::span<uint8_t> core_memory(unsigned) { return frontend.core_memory; }
bool state_manager_frame_is_reversed() { return frontend.rewinding; }
// A null platform_driver converts to false, which leaves the choice to the configured driver name.
bool frontend_driver_has_get_video_driver_func() { return frontend.platform_driver; }
const video_driver_t *frontend_driver_get_video_driver() { return frontend.platform_driver; }
const input_driver_t *input_get_ptr() { return input; }
const input_driver_t **input_get_double_ptr() { return &input; }
void **input_driver_get_data_ptr() { return &input_data; }
void input_push_analog_dpad_all() {}
void input_pop_analog_dpad_all() {}
void *recording_driver_get_data_ptr() { return frontend.recorder; }
void recording_driver_set_data_ptr(void *data) { frontend.recorder = data; }
void recording_driver_clear_data_ptr() { frontend.recorder = nullptr; }
const char *msg_hash_to_str(uint32_t) { return "Kestavane"; }
std::string char_list_new_special(string_list_type, std::string_view) { return {}; }
void kesta_perf_register(zelto_perf_counter *) {}
zelto_perf_tick_t zelto_get_perf_counter() { return 0; }
// The software filter test relies on this number when it expects three threads.
unsigned zelto_get_cpu_cores() { return 3; }
uint64_t zelto_get_cpu_features() { return 0; }
// clang-format on
