#include "cores/gba/sound/sound_registers.h"

#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/sound/gb_channels.h"
#include "cores/gba/sound/sound.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/timers.h"

namespace gba {
namespace {

using channel_record = gbc_sound_channel_record;

// In the frequency register of every channel.
constexpr uint32_t LENGTH_ENABLE = 0x4000;
constexpr uint32_t RESTART = 0x8000;
constexpr unsigned FREQUENCY_BITS = 11;

constexpr uint32_t TICKS_PER_SWEEP_TIME = 2;
constexpr uint32_t TICKS_PER_ENVELOPE_TIME = 4;

void write_sweep(channel_record &channel, uint16_t value)
{
    constexpr uint16_t SWEEP_OFF = 0x0008;
    channel.sweep_shift = field(value, 0, 3);
    channel.sweep_down = bit(value, 3);
    channel.sweep_period = channel.sweep_period_left = field(value, 4, 3) * TICKS_PER_SWEEP_TIME;
    channel.sweep_on = value != SWEEP_OFF;
}

void write_envelope(channel_record &channel, uint16_t value)
{
    channel.length_left = 64 - field(value, 0, 6);
    channel.duty_pattern = field(value, 6, 2);
    channel.envelope_period = field(value, 8, 3) * TICKS_PER_ENVELOPE_TIME;
    channel.envelope_period_left = channel.envelope_period;
    channel.envelope_on = channel.envelope_period != 0;
    channel.envelope_up = bit(value, 11);
    channel.envelope_start_volume = channel.envelope_volume = field(value, 12, 4);
}

// The two top bits of a frequency register. The wave channel never uses its envelope.
void write_trigger(channel_record &channel, uint16_t value, uint32_t restart_phase)
{
    channel.length_on = (value & LENGTH_ENABLE) != 0;
    if (!(value & RESTART))
        return;
    channel.phase = restart_phase;
    channel.playing = 1;
    channel.envelope_period_left = channel.envelope_period;
    channel.envelope_volume = channel.envelope_start_volume;
}

void write_square_frequency(channel_record &channel, uint16_t value)
{
    constexpr uint32_t RESTART_DELAY = FIXED_ONE / 12; // a restart does not rewind the pattern
    channel.frequency_value = field(value, 0, FREQUENCY_BITS);
    channel.frequency_step = square_step(channel.frequency_value);
    write_trigger(channel, value, channel.phase - RESTART_DELAY);
}

void write_wave_mode(channel_record &channel, uint16_t value)
{
    channel.wave_two_banks = bit(value, 5);
    channel.wave_bank = bit(value, 6);
    channel.wave_enabled = bit(value, 7);
}

void write_wave_volume(channel_record &channel, uint16_t value)
{
    constexpr uint32_t QUARTER = WAVE_FULL_VOLUME / 4;
    constexpr uint32_t gbc_sound_wave_volume[] = {0, 4 * QUARTER, 2 * QUARTER, QUARTER};
    channel.length_left = 256 - field(value, 0, 8);
    channel.wave_volume = bit(value, 15) ? 3 * QUARTER : gbc_sound_wave_volume[field(value, 13, 2)];
}

void write_wave_frequency(channel_record &channel, uint16_t value)
{
    channel.frequency_value = field(value, 0, FREQUENCY_BITS);
    channel.frequency_step = wave_step(channel.frequency_value);
    write_trigger(channel, value, 0);
}

void write_noise_frequency(channel_record &channel, uint16_t value)
{
    channel.frequency_step = noise_step(field(value, 0, 3), field(value, 4, 4));
    channel.noise_short = bit(value, 3);
    write_trigger(channel, value, 0);
}

constexpr struct {
    uint32_t offset;
    uint32_t channel;
    void (*write)(channel_record &channel, uint16_t value);
} channel_registers[] = {
    {REG_SOUND1CNT_L, CHANNEL_SWEEP, write_sweep},
    {REG_SOUND1CNT_H, CHANNEL_SWEEP, write_envelope},
    {REG_SOUND1CNT_X, CHANNEL_SWEEP, write_square_frequency},
    {REG_SOUND2CNT_L, CHANNEL_SQUARE, write_envelope},
    {REG_SOUND2CNT_H, CHANNEL_SQUARE, write_square_frequency},
    {REG_SOUND3CNT_L, CHANNEL_WAVE, write_wave_mode},
    {REG_SOUND3CNT_H, CHANNEL_WAVE, write_wave_volume},
    {REG_SOUND3CNT_X, CHANNEL_WAVE, write_wave_frequency},
    {REG_SOUND4CNT_L, CHANNEL_NOISE, write_envelope},
    {REG_SOUND4CNT_H, CHANNEL_NOISE, write_noise_frequency},
};

void write_channel_register(uint32_t offset, uint16_t value)
{
    for (const auto &entry : channel_registers) {
        if (entry.offset == offset) {
            entry.write(gbc_sound_channel[entry.channel], value);
            gbc_sound_update = true;
            return;
        }
    }
}

void write_gb_mixer(uint16_t value)
{
    gbc_sound_master_volume_right = field(value, 0, 3);
    gbc_sound_master_volume_left = field(value, 4, 3);
    for (uint32_t number = 0; number < GB_CHANNEL_COUNT; ++number) {
        gbc_sound_channel[number].output_sides =
            bit(value, 8 + number) * SIDE_RIGHT | bit(value, 12 + number) * SIDE_LEFT;
    }
}

void write_fifo_mixer(uint16_t value)
{
    gbc_sound_master_volume = field(value, 0, 2);
    timer[0].fifo_mask = timer[1].fifo_mask = 0;
    for (uint32_t fifo = 0; fifo < FIFO_COUNT; ++fifo) {
        const uint32_t settings = field(value, 8 + 4 * fifo, 4); // sides, timer, reset
        direct_sound_channel[fifo].full_volume = bit(value, 2 + fifo);
        direct_sound_channel[fifo].output_sides = settings & SIDE_BOTH;
        timer[bit(settings, 2)].fifo_mask |= 1u << fifo;
        if (bit(settings, 3))
            sound_reset_fifo(fifo);
    }
    notice_timer_changes();
}

void write_master_switch(uint16_t value)
{
    uint16_t &stored = io16(REG_SOUNDCNT_X);
    stored = (value & ~SOUNDCNT_X_ACTIVE_CHANNELS) | (stored & SOUNDCNT_X_ACTIVE_CHANNELS);
    sound_on = bit(value, 7);
    if (sound_on)
        return;
    for (channel_record &channel : gbc_sound_channel)
        channel.playing = 0;
}

} // namespace

void write_sound_byte_beside_length(uint32_t offset, uint8_t value)
{
    const uint32_t halfword = offset - 1;
    for (const auto &entry : channel_registers) {
        if (entry.offset != halfword)
            continue;
        channel_record &channel = gbc_sound_channel[entry.channel];
        const uint32_t length_left = channel.length_left;
        write_sound_register(halfword, static_cast<uint16_t>(value << 8 | io8(halfword)));
        channel.length_left = length_left;
    }
}

void write_sound_register(uint32_t offset, uint16_t value)
{
    if (offset == REG_SOUNDCNT_X)
        return write_master_switch(value);

    io16(offset) = value;
    if (offset >= REG_FIFO_A)
        sound_timer_queue32(fifo_of_register(offset));
    else if (offset >= REG_WAVE_RAM)
        gbc_sound_channel[CHANNEL_WAVE].wave_ram_changed = 1;
    else if (offset == REG_SOUNDCNT_H)
        write_fifo_mixer(value);
    else if (offset == REG_SOUNDCNT_L)
        write_gb_mixer(value);
    else
        write_channel_register(offset, value);
}

} // namespace gba
