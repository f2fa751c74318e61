#include "cores/gba/sound/gb_channels.h"

#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/sound/sound.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/timing.h"

#include <algorithm>
#include <array>
#include <span>

namespace gba {

gbc_sound_channel_record gbc_sound_channel[GB_CHANNEL_COUNT];
int8_t wave_samples[2 * WAVE_BANK_SAMPLES];
gb_mix_record gb_mix;
bool gbc_sound_may_wait = true;

uint32_t gbc_sound_frames_waiting;

namespace {

// The wave RAM that each bank was last filled from, where that is known.
struct wave_source {
    bool is_known;
    alignas(4) std::array<uint8_t, WAVE_BANK_SAMPLES / 2> bytes; // for the loads of words
} wave_sources[2];

// A second's worth at most, well inside the ring.
constexpr uint32_t MAX_FRAMES_WAITING = 4096;

using channel_record = gbc_sound_channel_record;

constexpr uint32_t FREQUENCY_RANGE = 2048;
constexpr uint32_t MAX_SWEEP_SHIFT = 7;
constexpr uint32_t MAX_MASTER_VOLUME = 7;
constexpr uint32_t MAX_ENVELOPE_VOLUME = 15;
constexpr int8_t MIN_SAMPLE = -8;
constexpr int8_t MAX_SAMPLE = 7;
constexpr uint32_t NOISE_HIGH = 15;
constexpr unsigned VOLUME_SHIFT = 22; // from a sample times the three volumes down to the mix

constexpr uint32_t DUTY_STEPS = 8;
constexpr int8_t square_pattern_duty[DUTY_PATTERN_COUNT][DUTY_STEPS] = {
    {-8, -8, -8, -8, 7, -8, -8, -8},
    {-8, -8, -8, -8, 7, 7, -8, -8},
    {-8, -8, 7, 7, 7, 7, -8, -8},
    {7, 7, 7, 7, -8, -8, 7, 7},
};

// Evenly spaced from 0 to `top`.
template <int32_t steps, int32_t top>
constexpr auto volume_ramp = [] {
    std::array<int32_t, steps + 1> ramp{};
    for (int32_t step = 0; step <= steps; ++step)
        ramp[step] = (step * top + steps / 2) / steps;
    return ramp;
}();

constexpr auto gbc_sound_channel_volume_table = volume_ramp<MAX_MASTER_VOLUME, 4096>;
constexpr auto gbc_sound_envelope_volume_table = volume_ramp<MAX_ENVELOPE_VOLUME, WAVE_FULL_VOLUME>;
constexpr int32_t gbc_sound_master_volume_table[] = {1, 2, 4, 0};

// The output of a shift register of `width` bits, the first bit in bit 31 of the first word.
template <unsigned width>
constexpr auto noise_bits = [] {
    constexpr uint32_t TOP = 1u << (width - 1);
    std::array<uint32_t, (1u << width) / 32> words{};
    uint32_t shifter = 0xFF;
    for (uint32_t &word : words) {
        for (int count = 0; count < 32; ++count) {
            word = word << 1 | (shifter & 1);
            shifter = ((shifter ^ shifter >> 1) & 1) * TOP | (shifter >> 1 & ~TOP);
        }
    }
    return words;
}();

constexpr auto noise_table15 = noise_bits<15>;
constexpr auto noise_table7 = noise_bits<7>;
constexpr uint32_t LONG_NOISE_PERIOD = 32767 * FIXED_ONE;
constexpr uint32_t SHORT_NOISE_PERIOD = 126 * FIXED_ONE;

// Single precision throughout.
uint32_t step_for(uint32_t clock, uint32_t divisor)
{
    const auto per_frame = static_cast<float>(static_cast<double>(clock) / SOUND_FREQUENCY);
    return static_cast<uint32_t>(per_frame / static_cast<float>(divisor) * float{FIXED_ONE});
}

// ---- Rendering. A span is a stretch of frames between two ticks, in which no setting changes.

struct sound_span {
    uint32_t position;
    uint32_t frames;
    int32_t left_volume;
    int32_t right_volume;
};

// Square and wave channels both step through a table whose length is a power of two.
template <uint32_t sides>
void render_samples(channel_record &channel, sound_span span, const int8_t *samples, uint32_t count)
{
    const uint32_t step = channel.frequency_step;
    uint32_t phase = channel.phase;
    for (; span.frames > 0; --span.frames, phase += step) {
        const int32_t sample = samples[phase / FIXED_ONE & (count - 1)];
        mix_frame<sides>(span.position, sample * span.left_volume >> VOLUME_SHIFT,
                         sample * span.right_volume >> VOLUME_SHIFT);
    }
    channel.phase = phase;
}

template <uint32_t sides> void render_noise(channel_record &channel, sound_span span)
{
    const auto level = [](int32_t volume) {
        return static_cast<int32_t>(int64_t{NOISE_HIGH} * volume >> VOLUME_SHIFT);
    };
    const int32_t left = level(span.left_volume);
    const int32_t right = level(span.right_volume);
    const uint32_t *words = channel.noise_short ? noise_table7.data() : noise_table15.data();
    const uint32_t period = channel.noise_short ? SHORT_NOISE_PERIOD : LONG_NOISE_PERIOD;
    const uint32_t step = channel.frequency_step;

    uint32_t phase = channel.phase % period; // the generator may have changed without a restart
    for (; span.frames > 0; --span.frames) {
        const uint32_t index = phase / FIXED_ONE;
        const int32_t mask = static_cast<int32_t>(words[index / 32] << index % 32) >> 31;
        mix_frame<sides>(span.position, left & mask, right & mask);
        phase += step;
        if (phase >= period)
            phase -= period;
    }
    channel.phase = phase;
}

template <uint32_t sides> void render_span(uint32_t number, const sound_span &span)
{
    channel_record &channel = gbc_sound_channel[number];
    if (number == CHANNEL_NOISE) {
        render_noise<sides>(channel, span);
    } else if (number != CHANNEL_WAVE) {
        render_samples<sides>(channel, span, square_pattern_duty[channel.duty_pattern], DUTY_STEPS);
    } else if (channel.wave_two_banks) {
        render_samples<sides>(channel, span, wave_samples, 2 * WAVE_BANK_SAMPLES);
    } else {
        const int8_t *bank = wave_samples + channel.wave_bank * WAVE_BANK_SAMPLES;
        render_samples<sides>(channel, span, bank, WAVE_BANK_SAMPLES);
    }
}

constexpr decltype(&render_span<SIDE_BOTH>) span_renderers[] = {
    nullptr,
    render_span<SIDE_RIGHT>,
    render_span<SIDE_LEFT>,
    render_span<SIDE_BOTH>,
};

int32_t volume_of(uint32_t number, uint32_t side_volume)
{
    const channel_record &channel = gbc_sound_channel[number];
    const int32_t own = number == CHANNEL_WAVE
                            ? static_cast<int32_t>(channel.wave_volume)
                            : gbc_sound_envelope_volume_table[channel.envelope_volume];
    return own * gbc_sound_channel_volume_table[side_volume] *
           gbc_sound_master_volume_table[gb_mix.gbc_sound_master_volume];
}

// ---- Ticks. A count of 0 wraps round, and so in effect never runs out.

void step_envelope(channel_record &channel)
{
    if (!channel.envelope_on || --channel.envelope_period_left != 0)
        return;
    channel.envelope_period_left = channel.envelope_period;
    if (channel.envelope_up && channel.envelope_volume < MAX_ENVELOPE_VOLUME)
        ++channel.envelope_volume;
    else if (!channel.envelope_up && channel.envelope_volume > 0)
        --channel.envelope_volume;
}

void step_sweep(channel_record &channel)
{
    if (!channel.sweep_on)
        return;
    if (channel.sweep_period_left != 1) {
        --channel.sweep_period_left;
        return;
    }
    const uint32_t change = channel.frequency_value >> channel.sweep_shift;
    const uint32_t value = channel.frequency_value + (channel.sweep_down ? -change : change);
    if (value >= FREQUENCY_RANGE) {
        channel.playing = 0;
        return;
    }
    channel.frequency_value = value;
    channel.frequency_step = square_step(value);
    channel.sweep_period_left = channel.sweep_period;
}

void tick(uint32_t number)
{
    channel_record &channel = gbc_sound_channel[number];
    if (channel.length_on && --channel.length_left == 0) {
        channel.playing = 0;
        return;
    }
    if (number != CHANNEL_WAVE)
        step_envelope(channel);
    if (number == CHANNEL_SWEEP)
        step_sweep(channel);
}

// A channel that is on neither side is not heard, but its length and envelope go on.
void render_channel(uint32_t number, uint32_t frames, uint32_t position)
{
    channel_record &channel = gbc_sound_channel[number];
    while (frames > 0 && channel.playing) {
        const uint32_t to_tick = (FIXED_ONE - 1 - channel.tick_counter) / gbc_sound_tick_step + 1;
        const sound_span span = {
            .position = position,
            .frames = std::min(frames, to_tick),
            .left_volume = volume_of(number, gb_mix.gbc_sound_master_volume_left),
            .right_volume = volume_of(number, gb_mix.gbc_sound_master_volume_right),
        };
        if (channel.output_sides)
            span_renderers[channel.output_sides](number, span);
        position = (position + 2 * span.frames) % SOUND_RING_SIZE;
        frames -= span.frames;
        channel.tick_counter =
            (channel.tick_counter + span.frames * gbc_sound_tick_step) % FIXED_ONE;
        if (span.frames == to_tick)
            tick(number);
    }
}

// Wave RAM as the samples of a bank.
std::array<int8_t, WAVE_BANK_SAMPLES> expanded_wave_ram()
{
    std::array<int8_t, WAVE_BANK_SAMPLES> samples;
    for (uint32_t index = 0; index < WAVE_BANK_SAMPLES; ++index) {
        const uint32_t nibble = field(io8(REG_WAVE_RAM + index / 2), index % 2 ? 0 : 4, 4);
        samples[index] = static_cast<int8_t>(nibble + MIN_SAMPLE);
    }
    return samples;
}

int8_t *selected_wave_bank()
{
    return wave_samples + gbc_sound_channel[CHANNEL_WAVE].wave_bank * WAVE_BANK_SAMPLES;
}

// A bank filled with the samples that it holds already changes nothing.
void refill_wave_bank()
{
    wave_source &source = wave_sources[gbc_sound_channel[CHANNEL_WAVE].wave_bank];
    const std::span wave_ram(&io8(REG_WAVE_RAM), source.bytes.size());
    // Compared a word at a time, as a game that writes wave RAM on every line compares it there.
    bool is_same = source.is_known;
    for (uint32_t offset = 0; offset < source.bytes.size() && is_same; offset += 4)
        is_same =
            load<uint32_t>(wave_ram.data(), offset) == load<uint32_t>(source.bytes.data(), offset);
    if (is_same)
        return;
    const auto samples = expanded_wave_ram();
    if (!std::ranges::equal(samples, std::span(selected_wave_bank(), samples.size()))) {
        render_waiting_sound();
        std::ranges::copy(samples, selected_wave_bank());
    }
    source.is_known = true;
    std::ranges::copy(wave_ram, source.bytes.begin());
}

// Whether the channel may stop within so many frames, by its length or by a sweep too high. It
// stops, if it does, at one of its ticks; a count of 0 runs out only after it has wrapped round.
bool may_stop_within(uint32_t number, uint32_t frames)
{
    const channel_record &channel = gbc_sound_channel[number];
    constexpr uint64_t WRAPPED = uint64_t{1} << 32;
    const auto ticks_of = [](uint32_t count) { return count == 0 ? WRAPPED : count; };
    uint64_t ticks = UINT64_MAX;
    if (channel.length_on)
        ticks = ticks_of(channel.length_left);
    if (number == CHANNEL_SWEEP && channel.sweep_on)
        ticks = std::min(ticks, ticks_of(channel.sweep_period_left));
    return ticks != UINT64_MAX &&
           uint64_t{channel.tick_counter} + uint64_t{frames} * gbc_sound_tick_step >=
               ticks * FIXED_ONE;
}

bool may_wait()
{
    if (!gbc_sound_may_wait || gbc_sound_frames_waiting > MAX_FRAMES_WAITING)
        return false;
    for (uint32_t number = 0; number < GB_CHANNEL_COUNT; ++number) {
        if (is_active(number) && may_stop_within(number, gbc_sound_frames_waiting))
            return false;
    }
    return true;
}

// Where the output stands at a cycle, in 16.16 frames, rounded down. Counted from cycle 0, and the
// same again when the cycle count wraps, as 2^32 cycles hold a whole number of frames.
uint64_t output_position(uint64_t cycle)
{
    static_assert((uint64_t{1} << 32) * SOUND_FREQUENCY % (CPU_CLOCK / FIXED_ONE) == 0);
    return cycle * SOUND_FREQUENCY / (CPU_CLOCK / FIXED_ONE);
}

// The output frames from the last rendering up to `now`, in 16.16. What is rounded off stays with
// the cycle, not the rendering, so the frames are the same however often the sound is rendered on
// the way: a machine that renders once more, as one does after loading a state, runs on the same.
uint64_t frames_due(uint32_t now)
{
    // A time within the slice may lie before a rendering made within it.
    const auto since = static_cast<int32_t>(now - gb_mix.gbc_sound_last_cpu_ticks);
    const uint64_t last = gb_mix.gbc_sound_last_cpu_ticks;
    const uint64_t elapsed = static_cast<uint32_t>(std::max(since, 0));
    return output_position(last + elapsed) - output_position(last) + gb_mix.gbc_sound_partial_ticks;
}

bool is_possible(const channel_record &channel)
{
    return channel.frequency_value < FREQUENCY_RANGE &&
           channel.frequency_step <= wave_step(FREQUENCY_RANGE - 1) &&
           channel.tick_counter < FIXED_ONE && channel.envelope_volume <= MAX_ENVELOPE_VOLUME &&
           channel.envelope_start_volume <= MAX_ENVELOPE_VOLUME &&
           channel.sweep_shift <= MAX_SWEEP_SHIFT && channel.wave_bank <= 1 &&
           channel.wave_volume <= WAVE_FULL_VOLUME && channel.output_sides <= SIDE_BOTH;
}

} // namespace

uint32_t square_step(uint32_t frequency_value)
{
    return step_for(CPU_CLOCK / 16, FREQUENCY_RANGE - frequency_value);
}

uint32_t wave_step(uint32_t frequency_value)
{
    return step_for(CPU_CLOCK / 8, FREQUENCY_RANGE - frequency_value);
}

uint32_t noise_step(uint32_t ratio, uint32_t shift)
{
    // A ratio of 0 stands for one half.
    return ratio == 0 ? step_for(CPU_CLOCK / 16, 2u << shift)
                      : step_for(CPU_CLOCK / 32, (2u << shift) * ratio);
}

void reset_gb_channels()
{
    forget_waiting_sound();
    gb_mix.gbc_sound_update = false;
    gb_mix.gbc_sound_last_cpu_ticks = 0;
    gb_mix.gbc_sound_partial_ticks = 0;
    gb_mix.gbc_sound_master_volume_left = 0;
    gb_mix.gbc_sound_master_volume_right = 0;
    gb_mix.gbc_sound_master_volume = 0;
    std::ranges::fill(wave_samples, 0);
    for (channel_record &channel : gbc_sound_channel)
        channel = {.duty_pattern = DUTY_HALF};
}

void render_sound_up_to_now()
{
    update_gbc_sound(cycles_now());
    render_waiting_sound();
    gb_mix.gbc_sound_update = true;
}

uint32_t channels_on_at(uint32_t now)
{
    if (!sound_output.sound_on)
        return 0;
    const auto frames =
        gbc_sound_frames_waiting + static_cast<uint32_t>(frames_due(now) / FIXED_ONE);
    uint32_t on = 0;
    for (uint32_t number = 0; number < GB_CHANNEL_COUNT; ++number) {
        const channel_record &channel = gbc_sound_channel[number];
        const bool runs_out =
            channel.length_on && channel.length_left != 0 &&
            uint64_t{channel.tick_counter} + uint64_t{frames} * gbc_sound_tick_step >=
                uint64_t{channel.length_left} * FIXED_ONE;
        on |= uint32_t{is_active(number) && !runs_out} << number;
    }
    return on;
}

uint32_t ring_position_at(uint32_t now)
{
    const auto frames = static_cast<uint32_t>(frames_due(now) / FIXED_ONE);
    return (sound_output.gbc_sound_buffer_index + 2 * frames) % SOUND_RING_SIZE;
}

void render_waiting_sound()
{
    if (gbc_sound_frames_waiting == 0)
        return;
    const uint32_t start =
        (sound_output.gbc_sound_buffer_index - 2 * gbc_sound_frames_waiting) % SOUND_RING_SIZE;
    for (uint32_t number = 0; number < GB_CHANNEL_COUNT; ++number) {
        if (is_active(number))
            render_channel(number, gbc_sound_frames_waiting, start);
    }
    gbc_sound_frames_waiting = 0;
}

void forget_waiting_sound()
{
    gbc_sound_frames_waiting = 0;
    for (wave_source &source : wave_sources)
        source.is_known = false;
}

// What the game wrote goes to the bank that is selected by now, and plays from the last rendering
// on. The frames before it keep the samples that were there.
void update_gbc_sound(uint32_t now)
{
    const uint64_t due = frames_due(now);
    const auto frames = static_cast<uint32_t>(due / FIXED_ONE);
    gb_mix.gbc_sound_partial_ticks = due % FIXED_ONE;
    gb_mix.gbc_sound_last_cpu_ticks = now;
    gb_mix.gbc_sound_update = false;

    if (sound_output.sound_on) {
        channel_record &wave = gbc_sound_channel[CHANNEL_WAVE];
        if (wave.wave_ram_changed) {
            wave.wave_ram_changed = 0;
            refill_wave_bank();
        }
        gbc_sound_frames_waiting += frames;
    }
    sound_output.gbc_sound_buffer_index =
        (sound_output.gbc_sound_buffer_index + 2 * frames) % SOUND_RING_SIZE;
    if (!may_wait())
        render_waiting_sound();
    align_direct_sound();
}

bool gb_channels_state_is_possible()
{
    const auto is_sample = [](int8_t value) { return value >= MIN_SAMPLE && value <= MAX_SAMPLE; };
    return timing_loop.cpu_ticks - gb_mix.gbc_sound_last_cpu_ticks <= FRAME_CYCLES &&
           gb_mix.gbc_sound_partial_ticks < FIXED_ONE &&
           gb_mix.gbc_sound_master_volume_left <= MAX_MASTER_VOLUME &&
           gb_mix.gbc_sound_master_volume_right <= MAX_MASTER_VOLUME &&
           gb_mix.gbc_sound_master_volume < std::size(gbc_sound_master_volume_table) &&
           std::ranges::all_of(wave_samples, is_sample) &&
           std::ranges::all_of(gbc_sound_channel, is_possible) &&
           gbc_sound_channel[CHANNEL_NOISE].phase < LONG_NOISE_PERIOD;
}

} // namespace gba
