/*
 * Turns bytes of memory and the buttons of two users into one number for each import, along with
 * the history of its changes. state_tracker_sample_input() packs both joypads into a shared atomic
 * word, and state_tracker_update() takes that word and brings every uniform of a tracker up to
 * date. Sampling does nothing while no tracker exists.
 */
#include "gfx/video_state_tracker.h"

#include "input/input_driver.h"
#include "runtime/config/settings.h"

#include <atomic>

namespace {

constexpr unsigned WORD_BITS = 16;

std::atomic<unsigned> live_trackers;
std::atomic<uint32_t> joypad_words; // the first user's in the low half

// B is the top bit, and the other buttons follow in the order of their ids down to R in bit 4.
uint32_t read_joypad_word(unsigned port)
{
    uint32_t word = 0;
    for (unsigned id = ZELTO_DEVICE_ID_JOYPAD_B; id <= ZELTO_DEVICE_ID_JOYPAD_R; id++) {
        if (input_driver_state(&config_get_ptr()->input.binds, port, ZELTO_DEVICE_JOYPAD, 0, id))
            word |= 1u << (WORD_BITS - 1 - id);
    }
    return word;
}

uint16_t read_source(const state_tracker_t &tracker, const state_tracker_uniform_info &info,
                     uint32_t joypads)
{
    switch (info.ram_type) {
    case KESTA_STATE_WRAM:
        // An address past the end of the memory reads as 0.
        return info.addr < tracker.wram.size() ? tracker.wram[info.addr] : 0;
    case KESTA_STATE_INPUT_SLOT1:
        return static_cast<uint16_t>(joypads);
    case KESTA_STATE_INPUT_SLOT2:
        return static_cast<uint16_t>(joypads >> WORD_BITS);
    default:
        return 0;
    }
}

void note_value(state_tracker_uniform &uniform, uint16_t value, unsigned frame_count)
{
    // The mask comes before the comparison, and a zero switches either off. With mask 0x0F and
    // equal 0x03, 0x53 is kept as 3, while 0x54 becomes 4 and then 0.
    if (uniform.info.mask)
        value &= uniform.info.mask;
    if (uniform.info.equal && value != uniform.info.equal)
        value = 0;
    // The history follows the filtered value, so changes in masked-out bits do not count.
    if (value == uniform.current)
        return;
    // The old value and frame must be saved before they are overwritten.
    uniform.previous = uniform.current;
    uniform.current = value;
    uniform.changed_before_at = uniform.changed_at;
    uniform.changed_at = frame_count;
    uniform.changes++;
}

unsigned delivered_value(const state_tracker_uniform &uniform)
{
    switch (uniform.info.type) {
    case KESTA_STATE_CAPTURE:
        return uniform.current;
    case KESTA_STATE_CAPTURE_PREV:
        return uniform.previous;
    case KESTA_STATE_TRANSITION:
        return uniform.changed_at;
    case KESTA_STATE_TRANSITION_COUNT:
        return uniform.changes;
    case KESTA_STATE_TRANSITION_PREV:
        return uniform.changed_before_at;
    default:
        return 0;
    }
}

} // namespace

state_tracker_t::state_tracker_t(std::span<const uint8_t> memory,
                                 std::span<const state_tracker_uniform_info> imports)
    : wram(memory)
{
    for (const state_tracker_uniform_info &info : imports)
        uniforms.push_back({.info = info});
    live_trackers++;
}

state_tracker_t::~state_tracker_t()
{
    live_trackers--;
}

void state_tracker_sample_input()
{
    if (live_trackers.load(std::memory_order_relaxed) == 0)
        return;
    if (input_driver_ctl(KESTA_INPUT_CTL_IS_RUZIDAZE_INPUT_BLOCKED)) {
        // Trackers then see every button released instead of the last sample.
        joypad_words = 0;
        return;
    }
    // Has to surround both reads and be undone afterwards.
    input_push_analog_dpad_all();
    joypad_words = read_joypad_word(0) | read_joypad_word(1) << WORD_BITS;
    input_pop_analog_dpad_all();
}

void state_tracker_update(state_tracker_t *tracker, unsigned frame_count)
{
    // Loaded once, so that all uniforms of this update see the same sample.
    const uint32_t joypads = joypad_words;
    for (state_tracker_uniform &uniform : tracker->uniforms) {
        note_value(uniform, read_source(*tracker, uniform.info, joypads), frame_count);
        uniform.value = static_cast<float>(delivered_value(uniform));
    }
}
