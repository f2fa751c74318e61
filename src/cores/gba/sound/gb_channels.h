// The four channels inherited from the Game Boy: two square waves, a sampled wave and noise. They
// are rendered in bulk, whenever one of their registers has changed and at the end of each frame.
#pragma once

#include "cores/gba/sound/sound.h"

#include <cstdint>

namespace gba {

enum : uint32_t {
    CHANNEL_SWEEP, // a square wave whose frequency can slide
    CHANNEL_SQUARE,
    CHANNEL_WAVE,
    CHANNEL_NOISE,
    GB_CHANNEL_COUNT,
};

constexpr uint32_t DUTY_PATTERN_COUNT = 4;
constexpr uint32_t DUTY_HALF = 2;
constexpr uint32_t WAVE_BANK_SAMPLES = 32;
constexpr uint32_t WAVE_FULL_VOLUME = 0x4000;
constexpr uint32_t SOUNDCNT_X_ACTIVE_CHANNELS = 0x000F;

// Periods and lengths count the channel's ticks, about 256 a second.
struct gbc_sound_channel_record {
    uint32_t frequency_value; // as written
    uint32_t frequency_step;  // of the phase, for each output frame
    uint32_t phase;           // in steps of the pattern, samples or noise bits
    uint32_t tick_counter;    // the fraction towards the next tick
    uint32_t wave_ram_changed;

    uint32_t envelope_start_volume;
    uint32_t envelope_volume;
    uint32_t envelope_up;
    uint32_t envelope_on;
    uint32_t reserved;
    uint32_t envelope_period_left;
    uint32_t envelope_period;

    uint32_t sweep_on;
    uint32_t sweep_down;
    uint32_t sweep_period_left;
    uint32_t sweep_period;
    uint32_t sweep_shift;

    uint32_t length_on;
    uint32_t length_left;

    uint32_t noise_short;
    uint32_t wave_two_banks;
    uint32_t wave_bank;
    uint32_t wave_volume;
    uint32_t output_sides;
    uint32_t playing;
    uint32_t wave_enabled;
    uint32_t duty_pattern;

    bool operator==(const gbc_sound_channel_record &) const = default;
};

extern gbc_sound_channel_record gbc_sound_channel[GB_CHANNEL_COUNT];
extern int8_t wave_samples[2 * WAVE_BANK_SAMPLES];

// The GB channels' rendering and mix. A state holds the whole record.
struct gb_mix_record {
    bool gbc_sound_update;                 // a register changed since the last rendering
    uint32_t gbc_sound_last_cpu_ticks;     // how far the channels have been rendered
    uint32_t gbc_sound_partial_ticks;      // the fraction of an output frame left over then
    uint32_t gbc_sound_master_volume_left; // 0 to 7
    uint32_t gbc_sound_master_volume_right;
    uint32_t gbc_sound_master_volume; // the channels' share of the mix, 0 to 3
};
extern gb_mix_record gb_mix;

// Phase steps for the registers' frequency fields.
uint32_t square_step(uint32_t frequency_value);
uint32_t wave_step(uint32_t frequency_value);
uint32_t noise_step(uint32_t ratio, uint32_t shift);

void reset_gb_channels();

// Where the ring's master position will be once the channels are rendered up to that cycle count.
uint32_t ring_position_at(uint32_t now);

// Before a restart: what is rendered up to the running cycle keeps the settings that it had, and
// the note starts at that cycle. Other writes take effect from the last rendering on.
void render_sound_up_to_now();

// The channels that sound at `now`, which is not before the last rendering, as the bits of
// SOUNDCNT_X: those whose length runs out before it are off.
uint32_t channels_on_at(uint32_t now);

// Moves the ring's master position up to the given cycle count (SOUNDCNT_X's flags are worked
// out when it is read, by channels_on_at()). The channels render the frames then, or later, in one
// go with those that follow, as long as nothing that they read changes meanwhile.
void update_gbc_sound(uint32_t now);

// Renders what waits behind the master position. Before anything that the channels read changes,
// and before the ring is read.
void render_waiting_sound();

// Whether the channel sounds, as SOUNDCNT_X shows.
inline bool is_active(uint32_t number)
{
    const gbc_sound_channel_record &channel = gbc_sound_channel[number];
    return channel.playing && (number != CHANNEL_WAVE || channel.wave_enabled);
}

// The frames behind the master position that the channels have yet to render. While there are
// some, nothing that the rendering reads has changed since the first of them.
extern uint32_t gbc_sound_frames_waiting;

constexpr uint32_t gbc_sound_tick_step = 190; // 256 Hz, as a fraction of the output rate

// Before a write to the channel's registers: what a write finds of its length, envelope and sweep
// is then as it would be with nothing waiting. Only the phase and the tick counter may lag.
inline void settle_channel(uint32_t number)
{
    const gbc_sound_channel_record &channel = gbc_sound_channel[number];
    if (gbc_sound_frames_waiting > 0 && is_active(number) &&
        channel.tick_counter + gbc_sound_frames_waiting * gbc_sound_tick_step >= FIXED_ONE)
        render_waiting_sound();
}

// After a state is loaded, in which all that is behind the master position is rendered.
void forget_waiting_sound();

// Whether frames may wait; otherwise each update renders its own.
extern bool gbc_sound_may_wait;

bool gb_channels_state_is_possible();

} // namespace gba
