#include "cores/snes/apu/voice.h"

#include "cores/snes/apu/sound_engine.h"

#include <algorithm>

namespace snes {
namespace {

/// One source sample in `step` and `phase`.
constexpr uint32_t WHOLE_SAMPLE = 0x10000;

/// The `block_index` of a sample that has run out: the voice ends when the next one is due.
constexpr uint32_t SAMPLE_ENDED = 0xFFFFFF;

constexpr std::array<uint16_t, FLG_NOISE_CLOCK + 1> NoiseFreq = {
    0,   16,  21,  25,   31,   42,   50,   63,   84,   100,  125,  167,  200,  250,   333,   400,
    500, 667, 800, 1000, 1300, 1600, 2000, 2700, 3200, 4000, 5300, 6400, 8000, 10700, 16000, 32000};

/// The two addresses in a sample's directory entry.
enum class SamplePoint {
    Start = 0,
    Loop = 2
};

uint32_t sample_address(const SoundVoice &voice, SamplePoint point)
{
    constexpr int ENTRY_SIZE = 4;
    const uint16_t at =
        (dsp_register(DSP_DIR) << 8) + voice.source_number * ENTRY_SIZE + static_cast<int>(point);
    return APU.ram[at] | APU.ram[at + 1] << 8;
}

void end_voice(SoundVoice &voice)
{
    const uint8_t bit = voice_bit(voice);
    voice.envelope.state = ENV_SILENT;
    dsp_register(DSP_ENDX) |= bit;
    dsp_register(DSP_KON) &= ~bit;
    dsp_register(DSP_KOFF) &= ~bit;
    APU.keyed_voices &= ~bit;
}

/// A 15-bit shift register that all voices share.
int32_t next_noise_sample()
{
    constexpr int32_t TOP_BIT = 0x4000;
    int32_t &noise = SoundData.noise_gen;
    noise = ((noise << 14 ^ noise << 13) & TOP_BIT) ^ noise >> 1;
    return (noise ^ TOP_BIT) - TOP_BIT;
}

/// `difference` times a fraction of WHOLE_SAMPLE, towards zero. Only the magnitude of the product
/// fits into 32 bits.
int32_t portion(int32_t difference, uint32_t fraction)
{
    if (difference < 0)
        return -static_cast<int32_t>(-difference * fraction / WHOLE_SAMPLE);
    return static_cast<int32_t>(difference * fraction / WHOLE_SAMPLE);
}

/// How a voice moves through its source samples, which the mixing loop knows beforehand.
enum class Pace {
    Slow,      ///< less than one source sample an output sample: interpolated
    Fast,      ///< one or more, so that every output sample reaches a new one
    Noise,     ///< a new noise value at each step of the noise clock
    Modulated, ///< as the voice before it has it, without interpolation; noise too, where NON
               ///< changed after the key-on
};

Pace pace_of(const SoundVoice &voice, bool modulated)
{
    if (modulated)
        return Pace::Modulated;
    if (voice.is_noise)
        return Pace::Noise;
    return voice.step < WHOLE_SAMPLE ? Pace::Slow : Pace::Fast;
}

void begin_sample(SoundVoice &voice, bool modulated)
{
    voice.decode_pending = false;
    DecodeBlock(voice.decoder);
    voice.block_index = std::clamp(voice.step / WHOLE_SAMPLE, 1u, BRR_BLOCK_SAMPLES - 1);
    voice.cur_sample = voice.decoder.block_pcm[0];
    voice.upcoming_sample = voice.decoder.block_pcm[voice.block_index];
    const bool interpolates = voice.step < WHOLE_SAMPLE && !modulated;
    voice.interp_delta =
        interpolates ? portion(voice.upcoming_sample - voice.cur_sample, voice.step) : 0;
}

/// Decodes up to the block that `block_index` has reached and returns the index in it, or
/// SAMPLE_ENDED where the sample runs out first.
uint32_t cross_blocks(SoundVoice &voice, uint32_t block_index)
{
    BrrDecoder &decoder = voice.decoder;
    for (; block_index >= BRR_BLOCK_SAMPLES; block_index -= BRR_BLOCK_SAMPLES) {
        if (decoder.end_block && !decoder.loop_flag)
            return SAMPLE_ENDED;
        if (decoder.end_block) {
            dsp_register(DSP_ENDX) |= voice_bit(voice);
            decoder.block_addr = sample_address(voice, SamplePoint::Loop);
        }
        DecodeBlock(decoder);
    }
    return block_index;
}

/// What of a voice changes with every output sample. The mixing loop works on a copy of its own,
/// which stays in registers: the voice itself would be read again after each store of a sum.
struct Source {
    uint32_t phase;
    uint32_t block_index;
    int32_t cur_sample;
    int32_t upcoming_sample;
    int32_t interp_delta;

    explicit Source(const SoundVoice &voice)
        : phase(voice.phase), block_index(voice.block_index), cur_sample(voice.cur_sample),
          upcoming_sample(voice.upcoming_sample), interp_delta(voice.interp_delta)
    {
    }

    void store(SoundVoice &voice) const
    {
        voice.phase = phase;
        voice.block_index = block_index;
        voice.cur_sample = cur_sample;
        voice.upcoming_sample = upcoming_sample;
        voice.interp_delta = interp_delta;
    }
};

/// Moves on by one output sample. False when the sample has ended. Where the sample runs out,
/// the upcoming sample stays for one more round.
template <Pace pace>
[[gnu::always_inline]] inline bool advance_source(SoundVoice &voice, Source &source, uint32_t step,
                                                  bool is_noise)
{
    source.phase += step;
    if (pace != Pace::Fast && source.phase < WHOLE_SAMPLE) {
        source.cur_sample = clamp_sample(source.cur_sample + source.interp_delta);
        return true;
    }
    source.block_index += source.phase / WHOLE_SAMPLE;
    source.phase %= WHOLE_SAMPLE;
    source.cur_sample = source.upcoming_sample;
    if (source.block_index < BRR_BLOCK_SAMPLES) [[likely]] {
        source.upcoming_sample = voice.decoder.block_pcm[source.block_index];
    } else if (source.block_index < SAMPLE_ENDED) {
        source.block_index = cross_blocks(voice, source.block_index);
        if (source.block_index != SAMPLE_ENDED)
            source.upcoming_sample = voice.decoder.block_pcm[source.block_index];
    } else {
        return false;
    }

    source.interp_delta = 0;
    if (pace == Pace::Noise || (pace == Pace::Modulated && is_noise)) {
        source.cur_sample = next_noise_sample();
    } else if (pace == Pace::Slow) {
        const int32_t difference = source.upcoming_sample - source.cur_sample;
        source.interp_delta = portion(difference, step);
        source.cur_sample += portion(difference, source.phase);
    }
    return true;
}

/// Scales the step by 64/128 to 191/128 with the output of the voice before.
uint32_t modulate(uint32_t step, int32_t wave)
{
    return (UNITY + (wave >> 16)) * step / UNITY;
}

Stereo<int32_t> gain_of(const SoundVoice &voice)
{
    return {voice.volume.left * voice.envelope.level / UNITY,
            voice.volume.right * voice.envelope.level / UNITY};
}

/// Of the frames to come, how many pass before the one whose share of `rate` completes a step of
/// the envelope.
size_t frames_before_step(uint32_t accum, uint32_t rate)
{
    if (accum + rate >= ENV_STEP)
        return 0;
    return rate == 0 ? SIZE_MAX : (ENV_STEP - 1 - accum) / rate;
}

/// Returns the number of frames mixed, which is less than all when the voice comes to its end.
/// The frames between two steps of the envelope are mixed without looking at it.
template <Pace pace, bool feeds_next>
size_t mix_frames(SoundVoice &voice, std::span<Stereo<int32_t>> sum, int32_t *wave)
{
    Envelope &envelope = voice.envelope;
    Stereo<int32_t> gain = gain_of(voice);
    int32_t level = envelope.level;
    uint32_t accum = envelope.accum;
    uint32_t rate = envelope.rate;
    const uint32_t voice_step = voice.step;
    const bool is_noise = voice.is_noise; // which nothing in the loop changes
    Source source(voice);
    Stereo<int32_t> *const first = sum.data();
    Stereo<int32_t> *const end = first + sum.size();

    // False where the sample has ended before the frame.
    const auto mix_frame = [&](Stereo<int32_t> * out) __attribute__((always_inline))
    {
        const size_t frame = out - first;
        const uint32_t step =
            pace == Pace::Modulated ? modulate(voice_step, wave[frame]) : voice_step;
        if (!advance_source<pace>(voice, source, step, is_noise))
            return false;
        const int32_t sample = source.cur_sample;
        if (feeds_next)
            wave[frame] = sample * level;
        out->left += sample * gain.left / UNITY;
        out->right += sample * gain.right / UNITY;
        return true;
    };

    Stereo<int32_t> *out = first;
    for (;;) {
        const size_t calm = std::min<size_t>(frames_before_step(accum, rate), end - out);
        Stereo<int32_t> *const calm_start = out;
        bool ended = false;
        for (Stereo<int32_t> *const calm_end = out + calm; out != calm_end; ++out) {
            if (!mix_frame(out)) {
                ended = true;
                break;
            }
        }
        // The frame where the sample ended had its share too.
        accum += (out - calm_start + ended) * rate;
        if (ended || out == end)
            break;

        accum += rate;
        envelope.accum = accum;
        const bool sounding = step_envelope(envelope);
        accum = envelope.accum;
        if (!sounding)
            break;
        rate = envelope.rate;
        level = envelope.level;
        gain = gain_of(voice);
        if (!mix_frame(out))
            break;
        ++out;
    }
    envelope.accum = accum;
    source.store(voice);
    return out - first;
}

/// By the pace, then by `feeds_next`.
constexpr decltype(&mix_frames<Pace::Slow, false>) MIX_LOOPS[4][2] = {
    {mix_frames<Pace::Slow, false>, mix_frames<Pace::Slow, true>},
    {mix_frames<Pace::Fast, false>, mix_frames<Pace::Fast, true>},
    {mix_frames<Pace::Noise, false>, mix_frames<Pace::Noise, true>},
    {mix_frames<Pace::Modulated, false>, mix_frames<Pace::Modulated, true>}};

} // namespace

void MvxPlaySample(SoundVoice &voice)
{
    restart_envelope(voice.envelope);
    update_envelope(voice);
    voice.source_number = dsp_register(voice.number, DSP_SRCN);
    voice.is_noise = dsp_register(DSP_NON) & voice_bit(voice);
    MvxSetSoundFrequency(voice);
    voice.decoder.block_addr = sample_address(voice, SamplePoint::Start);
    voice.decoder.history = {};
    voice.decode_pending = true;
}

void update_envelope(SoundVoice &voice)
{
    MvxFixEnvelope(voice.envelope, dsp_register(voice.number, DSP_GAIN),
                   dsp_register(voice.number, DSP_ADSR1), dsp_register(voice.number, DSP_ADSR2));
}

void MvxSetSoundFrequency(SoundVoice &voice)
{
    const uint64_t hz =
        voice.is_noise ? NoiseFreq[dsp_register(DSP_FLG) & FLG_NOISE_CLOCK] : voice.pitch_hz;
    if (SoundData.rate_hz != 0)
        voice.step = hz * WHOLE_SAMPLE / SoundData.rate_hz;
}

void MvxSetSoundHertz(SoundVoice &voice, uint32_t pitch_hz)
{
    voice.pitch_hz = pitch_hz;
    MvxSetSoundFrequency(voice);
}

void mix_voice(SoundVoice &voice, std::span<Stereo<int32_t>> sum, Modulation modulation)
{
    size_t mixed = 0;
    if (is_sounding(voice)) {
        if (voice.decode_pending)
            begin_sample(voice, modulation.modulated);
        const Pace pace = pace_of(voice, modulation.modulated);
        mixed = MIX_LOOPS[static_cast<size_t>(pace)][modulation.feeds_next](voice, sum,
                                                                            modulation.wave);
        if (mixed < sum.size())
            end_voice(voice);
    }
    if (modulation.feeds_next)
        std::fill(modulation.wave + mixed, modulation.wave + sum.size(), 0);
}

} // namespace snes
