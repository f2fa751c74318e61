/*
 * Takes one rewind step before a frame: with the hotkey up it saves core states into `history` at
 * the set interval, with it held it pops a state and loads it into the core. init_rewind() creates
 * the buffer and state_manager_event_deinit() drops it; between them state_manager_check_rewind()
 * picks the direction. `frame_is_reversed` carries the outcome to the next check, which then tells
 * the audio driver.
 */
#include "runtime/rewind.h"

#include "audio/audio_driver.h"
#include "intl/msg_hash.h"
#include "runtime/config/settings.h"
#include "runtime/core.h"
#include "runtime/log.h"
#include "runtime/movie.h"
#include "runtime/performance.h"
#include "runtime/runloop.h"
#include "runtime/state_manager.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

constexpr unsigned NOTICE_FRAMES = 30;

std::unique_ptr<state_manager_t> history;
std::atomic<bool> frame_is_reversed;
bool first_frame = true; // after a start of the buffer, which has just pushed its state
unsigned frames_since_push;

// The core writes straight into the room that the buffer hands out, and push_state() completes the
// push only if that worked. Needs `history`. Its scope also ends the serialize timer before the
// one for the deltas starts.
bool serialize_next_state()
{
    static zelto_perf_counter counter;
    const std::span<uint8_t> state = state_manager_push_where(*history);
    const perf_scope timed(counter, "rewind_serialize");
    return core_serialize(state);
}

void push_state()
{
    static zelto_perf_counter counter;
    if (!serialize_next_state())
        return;
    const perf_scope timed(counter, "gen_deltas");
    state_manager_push_do(*history);
}

void step_back()
{
    const std::span<const uint8_t> state = state_manager_pop(*history);
    // With nothing left to pop, `frame_is_reversed` stays false and the core plays this frame
    // forwards from where it is.
    if (state.empty()) {
        runloop_msg_queue_push(msg_hash_to_str(MSG_END_OF_REWIND_BUFFER), 0, NOTICE_FRAMES, true);
        return;
    }

    frame_is_reversed = true;
    audio_driver_ctl(KESTA_AUDIO_CTL_SETUP_REWIND);
    runloop_msg_queue_push(msg_hash_to_str(MSG_REWINDING), 0,
                           runloop_ctl(RUNLOOP_CTL_IS_PAUSED) ? 1 : NOTICE_FRAMES, true);
    core_unserialize(state);
    bsv_movie_ctl(BSV_MOVIE_CTL_FRAME_REWIND);
}

void step_forward(bool after_rewind)
{
    // A movie goes back one frame for each state, so it needs the state of every frame, also of
    // the one at which a rewind has ended.
    const bool movie = bsv_movie_ctl(BSV_MOVIE_CTL_IS_INITED);
    if (movie && after_rewind)
        state_manager_unpop(*history);

    // With a granularity of 3 the count goes 1, 2, 0, so every third call pushes. A setting of 0
    // would divide by zero and counts as 1.
    frames_since_push =
        (frames_since_push + 1) % std::max(config_get_ptr()->rewind_granularity, 1u);
    if (frames_since_push == 0 || movie)
        push_state();
}

} // namespace

void init_rewind()
{
    const settings_t &settings = *config_get_ptr();
    if (!settings.rewind_enable || history)
        return;
    if (audio_driver_ctl(KESTA_AUDIO_CTL_HAS_CALLBACK)) {
        KESTA_ERR("%s.\n", msg_hash_to_str(MSG_REWIND_NEEDS_UNTHREADED_AUDIO));
        return;
    }
    const size_t state_size = core_serialize_size();
    if (state_size == 0) {
        KESTA_ERR("%s.\n", msg_hash_to_str(MSG_REWIND_BUFFER_FAILED));
        return;
    }

    KESTA_LOG("%s: %zu MB\n", msg_hash_to_str(MSG_INITIALIZING_REWIND_BUFFER),
              settings.rewind_buffer_size / 1000000);
    history = state_manager_new(state_size, settings.rewind_buffer_size);
    if (history) {
        push_state();
        first_frame = true;
        frames_since_push = 0;
    } else
        KESTA_WARN("%s.\n", msg_hash_to_str(MSG_REWIND_BUFFER_FAILED));
}

void state_manager_event_deinit()
{
    history.reset();
    // Or the sound would go on collecting in the reverse buffer.
    if (frame_is_reversed.exchange(false))
        core_ctl(CORE_CTL_SET_CBS_REWIND);
}

void state_manager_check_rewind(bool pressed)
{
    const bool was_reversed = frame_is_reversed;
    // Until here the flag describes the previous frame. Once it is cleared, only a step_back()
    // that found a state sets it again.
    if (was_reversed) {
        audio_driver_ctl(KESTA_AUDIO_CTL_FRAME_IS_REVERSE);
        frame_is_reversed = false;
    }
    if (std::exchange(first_frame, false) || !history)
        return;

    if (pressed)
        step_back();
    else
        step_forward(was_reversed);
    // Comes after the step, which settles the direction of this frame.
    core_ctl(CORE_CTL_SET_CBS_REWIND);
}

bool state_manager_frame_is_reversed()
{
    return frame_is_reversed;
}
