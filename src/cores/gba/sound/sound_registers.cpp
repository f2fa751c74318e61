#include "cores/gba/sound/sound_registers.h"

#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/sound/gb_channels.h"
#include "cores/gba/sound/sound.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/timers.h"

#include <array>
#include <initializer_list>

namespace gba {
namespace {

using channel_record = gbc_sound_channel_record;

// In the frequency register of every channel.
constexpr uint32_t LENGTH_ENABLE = 0x4000;
constexpr uint32_t RESTART = 0x8000;
constexpr unsigned FREQUENCY_BITS = 11;

constexpr uint32_t TICKS_PER_SWEEP_TIME = 2;
constexpr uint32_t TICKS_PER_ENVELOPE_TIME = 4;

// Each writer sets the fields through `set`, which either stores a value or only finds whether it
// would change what is stored. So a writer reads no field that it sets.
struct field_store {
    void operator()(uint32_t &field, uint32_t value) const { field = value; }
};

struct change_finder {
    bool changes = false;
    void operator()(const uint32_t &field, uint32_t value) { changes |= field != value; }
};

template <typename Set> void write_sweep(channel_record &channel, uint16_t value, Set &set)
{
    constexpr uint16_t SWEEP_OFF = 0x0008;
    const uint32_t period = field(value, 4, 3) * TICKS_PER_SWEEP_TIME;
    set(channel.sweep_shift, field(value, 0, 3));
    set(channel.sweep_down, bit(value, 3));
    set(channel.sweep_period, period);
    set(channel.sweep_period_left, period);
    set(channel.sweep_on, value != SWEEP_OFF);
}

template <typename Set>
[[gnu::always_inline]] inline void write_envelope(channel_record &channel, uint16_t value, Set &set)
{
    const uint32_t period = field(value, 8, 3) * TICKS_PER_ENVELOPE_TIME;
    const uint32_t volume = field(value, 12, 4);
    set(channel.length_left, 64 - field(value, 0, 6));
    set(channel.duty_pattern, field(value, 6, 2));
    set(channel.envelope_period, period);
    set(channel.envelope_period_left, period);
    set(channel.envelope_on, period != 0);
    set(channel.envelope_up, bit(value, 11));
    set(channel.envelope_start_volume, volume);
    set(channel.envelope_volume, volume);
}

// Whether a tone or noise channel's envelope starts at volume 0 and goes down: its output is off,
// and a restart does not start it.
bool is_switched_off(const channel_record &channel)
{
    return channel.envelope_start_volume == 0 && !channel.envelope_up;
}

// The two top bits of a frequency register. The wave channel never uses its envelope.
template <typename Set>
void write_trigger(channel_record &channel, uint16_t value, uint32_t restart_phase, bool starts,
                   Set &set)
{
    set(channel.length_on, (value & LENGTH_ENABLE) != 0);
    if (!(value & RESTART))
        return;
    set(channel.phase, restart_phase);
    set(channel.playing, starts);
    set(channel.envelope_period_left, channel.envelope_period);
    set(channel.envelope_volume, channel.envelope_start_volume);
}

template <typename Set>
void write_square_frequency(channel_record &channel, uint16_t value, Set &set)
{
    constexpr uint32_t RESTART_DELAY = FIXED_ONE / 12; // a restart does not rewind the pattern
    const uint32_t frequency = field(value, 0, FREQUENCY_BITS);
    set(channel.frequency_value, frequency);
    set(channel.frequency_step, square_step(frequency));
    write_trigger(channel, value, channel.phase - RESTART_DELAY, !is_switched_off(channel), set);
}

template <typename Set> void write_wave_mode(channel_record &channel, uint16_t value, Set &set)
{
    set(channel.wave_two_banks, bit(value, 5));
    set(channel.wave_bank, bit(value, 6));
    set(channel.wave_enabled, bit(value, 7));
}

template <typename Set> void write_wave_volume(channel_record &channel, uint16_t value, Set &set)
{
    constexpr uint32_t QUARTER = WAVE_FULL_VOLUME / 4;
    constexpr uint32_t gbc_sound_wave_volume[] = {0, 4 * QUARTER, 2 * QUARTER, QUARTER};
    set(channel.length_left, 256 - field(value, 0, 8));
    set(channel.wave_volume,
        bit(value, 15) ? 3 * QUARTER : gbc_sound_wave_volume[field(value, 13, 2)]);
}

template <typename Set> void write_wave_frequency(channel_record &channel, uint16_t value, Set &set)
{
    const uint32_t frequency = field(value, 0, FREQUENCY_BITS);
    set(channel.frequency_value, frequency);
    set(channel.frequency_step, wave_step(frequency));
    write_trigger(channel, value, 0, true, set);
}

template <typename Set>
void write_noise_frequency(channel_record &channel, uint16_t value, Set &set)
{
    set(channel.frequency_step, noise_step(field(value, 0, 3), field(value, 4, 4)));
    set(channel.noise_short, bit(value, 3));
    write_trigger(channel, value, 0, !is_switched_off(channel), set);
}

// Each stores what its register keeps.
using register_writer = io_register_writer;

// What is rendered before a change keeps the settings it had. A write that changes nothing, such
// as the same frequency again without a restart, lets the frames waiting to be rendered wait on. A
// restart always acts, as a phase that has not moved yet may seem to say otherwise.
template <typename Set> using field_writer = void (*)(channel_record &, uint16_t, Set &);

// Out of line, so that a write that changes nothing saves no registers for it.
template <field_writer<field_store> make>
[[gnu::noinline]] cpu_alert change_channel(channel_record &channel, uint16_t value)
{
    render_waiting_sound();
    field_store store;
    make(channel, value, store);
    return CPU_ALERT_NONE;
}

// Given a writer twice, once to find changes and once to make them.
template <uint32_t number, field_writer<change_finder> find, field_writer<field_store> make,
          bool restarts = false>
cpu_alert write_channel(uint32_t offset, uint16_t value)
{
    io16(offset) = value;
    channel_record &channel = gbc_sound_channel[number];
    gb_mix.gbc_sound_update = true;
    settle_channel(number);
    if (!restarts || !(value & RESTART)) {
        change_finder finder;
        find(channel, value, finder);
        if (!finder.changes)
            return CPU_ALERT_NONE;
    } else {
        render_sound_up_to_now(); // the note starts at the cycle of its restart
    }
    return change_channel<make>(channel, value);
}

uint32_t output_sides_of(uint32_t number, uint16_t value)
{
    return bit(value, 8 + number) * SIDE_RIGHT | bit(value, 12 + number) * SIDE_LEFT;
}

// Out of line, as change_channel() is.
[[gnu::noinline]] cpu_alert change_gb_mixer(uint16_t value)
{
    render_waiting_sound();
    gb_mix.gbc_sound_master_volume_right = field(value, 0, 3);
    gb_mix.gbc_sound_master_volume_left = field(value, 4, 3);
    for (uint32_t number = 0; number < GB_CHANNEL_COUNT; ++number)
        gbc_sound_channel[number].output_sides = output_sides_of(number, value);
    return CPU_ALERT_NONE;
}

cpu_alert write_gb_mixer(uint32_t offset, uint16_t value)
{
    io16(offset) = value;
    const auto keeps_sides = [&](uint32_t number) {
        return gbc_sound_channel[number].output_sides == output_sides_of(number, value);
    };
    static_assert(GB_CHANNEL_COUNT == 4);
    if (gb_mix.gbc_sound_master_volume_right == field(value, 0, 3) &&
        gb_mix.gbc_sound_master_volume_left == field(value, 4, 3) && keeps_sides(0) &&
        keeps_sides(1) && keeps_sides(2) && keeps_sides(3))
        return CPU_ALERT_NONE;
    return change_gb_mixer(value);
}

cpu_alert write_fifo_mixer(uint32_t offset, uint16_t value)
{
    io16(offset) = value;
    if (gb_mix.gbc_sound_master_volume != field(value, 0, 2))
        render_waiting_sound();
    gb_mix.gbc_sound_master_volume = field(value, 0, 2);
    uint32_t fifo_masks[SOUND_TIMER_COUNT] = {};
    for (uint32_t fifo = 0; fifo < FIFO_COUNT; ++fifo) {
        const uint32_t settings = field(value, 8 + 4 * fifo, 4); // sides, timer, reset
        direct_sound_channel[fifo].full_volume = bit(value, 2 + fifo);
        direct_sound_channel[fifo].output_sides = settings & SIDE_BOTH;
        fifo_masks[bit(settings, 2)] |= 1u << fifo;
        if (bit(settings, 3))
            sound_reset_fifo(fifo);
    }
    if (timer[0].fifo_mask == fifo_masks[0] && timer[1].fifo_mask == fifo_masks[1])
        return CPU_ALERT_NONE; // the same timers end the same slices
    timer[0].fifo_mask = fifo_masks[0];
    timer[1].fifo_mask = fifo_masks[1];
    notice_timer_changes();
    return CPU_ALERT_NONE;
}

cpu_alert write_master_switch(uint32_t offset, uint16_t value)
{
    uint16_t &stored = io16(offset);
    stored = (value & ~SOUNDCNT_X_ACTIVE_CHANNELS) | (stored & SOUNDCNT_X_ACTIVE_CHANNELS);
    if (sound_output.sound_on != bit(value, 7))
        render_waiting_sound(); // while the sound is off, nothing waits
    sound_output.sound_on = bit(value, 7);
    if (sound_output.sound_on)
        return CPU_ALERT_NONE;
    for (channel_record &channel : gbc_sound_channel)
        channel.playing = 0;
    return CPU_ALERT_NONE;
}

cpu_alert write_wave_ram(uint32_t offset, uint16_t value)
{
    io16(offset) = value;
    note_wave_ram_written();
    return CPU_ALERT_NONE;
}

template <uint32_t fifo> cpu_alert write_fifo(uint32_t offset, uint16_t value)
{
    io16(offset) = value;
    sound_timer_queue32(fifo);
    return CPU_ALERT_NONE;
}

cpu_alert store_only(uint32_t offset, uint16_t value)
{
    io16(offset) = value;
    return CPU_ALERT_NONE;
}

constexpr uint32_t SOUND_HALFWORDS = (REG_FIFO_B + 4 - REG_SOUND1CNT_L) / 2;

constexpr uint32_t index_of(uint32_t offset)
{
    return (offset - REG_SOUND1CNT_L) / 2;
}

// For each halfword, the channel whose register it is, if any.
constexpr auto channel_of_register = [] {
    std::array<uint32_t, SOUND_HALFWORDS> channels;
    channels.fill(GB_CHANNEL_COUNT);
    for (const uint32_t offset : {REG_SOUND1CNT_L, REG_SOUND1CNT_H, REG_SOUND1CNT_X})
        channels[index_of(offset)] = CHANNEL_SWEEP;
    for (const uint32_t offset : {REG_SOUND2CNT_L, REG_SOUND2CNT_H})
        channels[index_of(offset)] = CHANNEL_SQUARE;
    for (const uint32_t offset : {REG_SOUND3CNT_L, REG_SOUND3CNT_H, REG_SOUND3CNT_X})
        channels[index_of(offset)] = CHANNEL_WAVE;
    for (const uint32_t offset : {REG_SOUND4CNT_L, REG_SOUND4CNT_H})
        channels[index_of(offset)] = CHANNEL_NOISE;
    return channels;
}();

// What each halfword stores and sets in motion.
constexpr auto register_writers = [] {
    std::array<register_writer, SOUND_HALFWORDS> writers;
    writers.fill(store_only);
    const auto set = [&](uint32_t offset, register_writer writer) {
        writers[index_of(offset)] = writer;
    };
    set(REG_SOUND1CNT_L, write_channel<CHANNEL_SWEEP, write_sweep, write_sweep>);
    set(REG_SOUND1CNT_H, write_channel<CHANNEL_SWEEP, write_envelope, write_envelope>);
    set(REG_SOUND1CNT_X,
        write_channel<CHANNEL_SWEEP, write_square_frequency, write_square_frequency, true>);
    set(REG_SOUND2CNT_L, write_channel<CHANNEL_SQUARE, write_envelope, write_envelope>);
    set(REG_SOUND2CNT_H,
        write_channel<CHANNEL_SQUARE, write_square_frequency, write_square_frequency, true>);
    set(REG_SOUND3CNT_L, write_channel<CHANNEL_WAVE, write_wave_mode, write_wave_mode>);
    set(REG_SOUND3CNT_H, write_channel<CHANNEL_WAVE, write_wave_volume, write_wave_volume>);
    set(REG_SOUND3CNT_X,
        write_channel<CHANNEL_WAVE, write_wave_frequency, write_wave_frequency, true>);
    set(REG_SOUND4CNT_L, write_channel<CHANNEL_NOISE, write_envelope, write_envelope>);
    set(REG_SOUND4CNT_H,
        write_channel<CHANNEL_NOISE, write_noise_frequency, write_noise_frequency, true>);
    set(REG_SOUNDCNT_L, write_gb_mixer);
    set(REG_SOUNDCNT_H, write_fifo_mixer);
    set(REG_SOUNDCNT_X, write_master_switch);
    for (uint32_t offset = REG_WAVE_RAM; offset < REG_FIFO_A; offset += 2)
        set(offset, write_wave_ram);
    set(REG_FIFO_A, write_fifo<0>);
    set(REG_FIFO_A + 2, write_fifo<0>);
    set(REG_FIFO_B, write_fifo<1>);
    set(REG_FIFO_B + 2, write_fifo<1>);
    return writers;
}();

// The rest of the machine takes those that only store for plain registers.
static_assert([] {
    for (uint32_t offset = REG_SOUND1CNT_L; offset < REG_FIFO_B + 4; offset += 2)
        if ((register_writers[index_of(offset)] == store_only) != is_plain_sound_halfword(offset))
            return false;
    return true;
}());

} // namespace

void note_wave_ram_written()
{
    gbc_sound_channel[CHANNEL_WAVE].wave_ram_changed = 1;
}

void write_sound_byte_beside_length(uint32_t offset, uint8_t value)
{
    const uint32_t halfword = offset - 1;
    const uint32_t number = channel_of_register[index_of(halfword)];
    if (number == GB_CHANNEL_COUNT)
        return;
    channel_record &channel = gbc_sound_channel[number];
    settle_channel(number); // the length as it stands now
    const uint32_t length_left = channel.length_left;
    write_sound_register(halfword, static_cast<uint16_t>(value << 8 | io8(halfword)));
    channel.length_left = length_left;
}

cpu_alert write_sound_register(uint32_t offset, uint16_t value)
{
    return register_writers[index_of(offset)](offset, value);
}

io_register_writer sound_register_writer(uint32_t offset)
{
    return register_writers[index_of(offset)];
}

} // namespace gba
