/*
 * Drains the stereo ring that the sound channels add into, and saves, restores and checks the
 * sound state. render_audio() first has the waiting frames rendered, then moves full batches from
 * the read offset towards the master position, clamping and scaling each sample and clearing what
 * it took. One set of transfer templates serves both saving and loading, so the two follow the
 * same layout.
 */
#include "cores/gba/sound/sound.h"

#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/sound/gb_channels.h"
#include "cores/gba/system/state_section.h"

#include <algorithm>
#include <utility>

namespace gba {

int16_t sound_buffer[SOUND_RING_SIZE];
sound_output_record sound_output;
zelto_audio_sample_batch_t audio_batch_cb;

namespace {

constexpr uint32_t BATCH_SAMPLES = 512;
// The shown words and wave samples take 36 + 64 bytes and the four GB channels 4 * 108, which
// leaves 120 for the FIFO records. A field added to a transfer changes this sum.
constexpr size_t SOUND_SECTION_SIZE = 652;

// The mix has twelve bits.
constexpr int32_t MIX_MIN = -2048;
constexpr int32_t MIX_MAX = 2047;
constexpr int32_t MIX_TO_OUTPUT = 16;

int16_t stream_base[BATCH_SAMPLES];

// A mixed sample as the output takes it. Most lie within the mix, which one comparison finds.
int32_t output_of(int32_t sample)
{
    // A sample below MIX_MIN wraps to a huge unsigned value, so one comparison catches both ends:
    // -2049 gives 0xFFFFFFFF and 2048 gives 4096, both above 4095.
    constexpr auto MIX_RANGE = static_cast<uint32_t>(MIX_MAX - MIX_MIN);
    if (static_cast<uint32_t>(sample - MIX_MIN) > MIX_RANGE) [[unlikely]]
        sample = sample < MIX_MIN ? MIX_MIN : MIX_MAX;
    return sample * MIX_TO_OUTPUT; // which fits in the output's 16 bits
}

// Moves finished samples out of the ring, leaving silence for the channels to add to.
int16_t *take_samples(uint32_t count, int16_t *output)
{
    // The span does not wrap, so the caller must not ask for more than is left before the ring's
    // end. A count of 0 is fine and changes nothing.
    const std::span samples(sound_buffer + sound_output.sound_read_offset, count);
    uint32_t index = 0;
    for (; index + 4 <= count; index += 4) {
        output[index] = static_cast<int16_t>(output_of(samples[index]));
        output[index + 1] = static_cast<int16_t>(output_of(samples[index + 1]));
        output[index + 2] = static_cast<int16_t>(output_of(samples[index + 2]));
        output[index + 3] = static_cast<int16_t>(output_of(samples[index + 3]));
    }
    for (; index < count; ++index)
        output[index] = static_cast<int16_t>(output_of(samples[index]));
    output += count;
    // Channels add to what the ring holds, so samples left here would sound again one lap later.
    std::ranges::fill(samples, 0);
    sound_output.sound_read_offset = (sound_output.sound_read_offset + count) % SOUND_RING_SIZE;
    return output;
}

template <typename Io> void transfer(Io &io, direct_sound_channel_record &record)
{
    io.bytes(record.fifo);
    io.u32(record.fifo_read_index);
    io.u32(record.fifo_write_index);
    io.u32(record.fifo_fraction);
    io.u32(record.ring_position);
    io.u32(record.output_sides);
    io.u32(record.full_volume);
    io.u32(record.reserved);
}

template <typename Io> void transfer(Io &io, gbc_sound_channel_record &record)
{
    io.u32(record.frequency_value);
    io.u32(record.frequency_step);
    io.u32(record.phase);
    io.u32(record.tick_counter);
    io.u32(record.wave_ram_changed);
    io.u32(record.envelope_start_volume);
    io.u32(record.envelope_volume);
    io.u32(record.envelope_up);
    io.u32(record.envelope_on);
    io.u32(record.reserved);
    io.u32(record.envelope_period_left);
    io.u32(record.envelope_period);
    io.u32(record.sweep_on);
    io.u32(record.sweep_down);
    io.u32(record.sweep_period_left);
    io.u32(record.sweep_period);
    io.u32(record.sweep_shift);
    io.u32(record.length_on);
    io.u32(record.length_left);
    io.u32(record.noise_short);
    io.u32(record.wave_two_banks);
    io.u32(record.wave_bank);
    io.u32(record.wave_volume);
    io.u32(record.output_sides);
    io.u32(record.playing);
    io.u32(record.wave_enabled);
    io.u32(record.duty_pattern);
    // Only a loaded value is corrected: 4 or more selects none of the patterns, so it becomes 2.
    if (Io::reading && record.duty_pattern >= DUTY_PATTERN_COUNT)
        record.duty_pattern = DUTY_HALF;
}

template <typename Io> void transfer_sound(Io &io)
{
    io.u32(sound_output.sound_on);
    io.u32(sound_output.sound_read_offset);
    io.u32(sound_output.sound_last_cpu_ticks);
    io.u32(sound_output.gbc_sound_buffer_index);
    io.u32(gb_mix.gbc_sound_last_cpu_ticks);
    io.u32(gb_mix.gbc_sound_partial_ticks);
    io.u32(gb_mix.gbc_sound_master_volume_left);
    io.u32(gb_mix.gbc_sound_master_volume_right);
    io.u32(gb_mix.gbc_sound_master_volume);
    io.bytes(wave_samples);
    for (direct_sound_channel_record &record : direct_sound_channel)
        transfer(io, record);
    for (gbc_sound_channel_record &record : gbc_sound_channel)
        transfer(io, record);
}

} // namespace

void reset_sound()
{
    std::ranges::fill(sound_buffer, 0);
    sound_output.gbc_sound_buffer_index = 0;
    sound_output.sound_read_offset = 0;
    sound_output.sound_on = 1;
    reset_direct_sound();
    reset_gb_channels();
}

void render_audio()
{
    render_waiting_sound();
    // The unsigned difference stays right when the master position has wrapped: 0x0200 less 0xFF00
    // is 0x0300 modulo the ring, or 768 samples, enough for one batch. Exactly 512 are left
    // waiting.
    while ((sound_output.gbc_sound_buffer_index - sound_output.sound_read_offset) %
               SOUND_RING_SIZE >
           BATCH_SAMPLES) {
        const uint32_t before_end =
            std::min(BATCH_SAMPLES, SOUND_RING_SIZE - sound_output.sound_read_offset);
        // The inner call runs first and returns where the outer one goes on writing. From offset
        // 0xFF00 it takes 256 samples up to the end, and the outer call takes 256 from the start.
        take_samples(BATCH_SAMPLES - before_end, take_samples(before_end, stream_base));
        audio_batch_cb(stream_base, BATCH_SAMPLES / 2);
    }
}

void copy_pending_sound(std::span<int16_t, PENDING_SOUND_SIZE> samples)
{
    for (uint32_t index = 0; index < PENDING_SOUND_SIZE; ++index)
        samples[index] = sound_buffer[(sound_output.sound_read_offset + index) % SOUND_RING_SIZE];
}

void place_pending_sound(std::span<const int16_t, PENDING_SOUND_SIZE> samples)
{
    // The read offset must already be the loaded one, as the samples are laid out from there.
    std::ranges::fill(sound_buffer, 0);
    for (uint32_t index = 0; index < PENDING_SOUND_SIZE; ++index)
        sound_buffer[(sound_output.sound_read_offset + index) % SOUND_RING_SIZE] = samples[index];
}

void sound_write_mem_savestate()
{
    // The section has no count of waiting frames, so they must be in the ring before its positions
    // are saved.
    render_waiting_sound();
    transfer_section(SOUND_SECTION_SIZE, transfer_sound<record_writer>);
}

void sound_read_mem_savestate()
{
    // Frames still waiting belong to the state being replaced and must not be rendered with the
    // loaded settings.
    forget_waiting_sound();
    transfer_section(SOUND_SECTION_SIZE, transfer_sound<record_reader>);
}

bool sound_state_is_possible()
{
    // Both positions index the ring: 0x10000 would lie past its end, and an odd one would swap
    // left and right.
    return sound_output.sound_on <= 1 && is_ring_position(sound_output.sound_read_offset) &&
           is_ring_position(sound_output.gbc_sound_buffer_index) &&
           direct_sound_state_is_possible() && gb_channels_state_is_possible();
}

} // namespace gba
