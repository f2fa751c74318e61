/*
 * Runs the sinc, CC and nearest resamplers through their common interface and checks the pitch,
 * level, noise and number of the frames that come out. The wrapper below owns one resampler's
 * state, which carries over from one run to the next, so tests of continuity reuse an object and
 * the others take a fresh one. Test tones are on the left channel, which lets the silent right one
 * reveal leaks. The last test covers the conversion from float to 16 bits.
 */
#include "audio/audio_resampler.h"

#include "audio/audio_utils.h"
#include "tone.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using frames = std::vector<stereo_frame>;

struct resampler {
    resampler(const std::string &name, double ratio)
    {
        // Both pointers start as null, so the call has no earlier resampler to release. It fills
        // in the state and the backend that later calls go through.
        EXPECT_TRUE(kesta_resampler_realloc(&state, &backend, name, ratio));
    }
    ~resampler() { backend->free(state); }

    // The output has exactly the room that the interface promises to be enough.
    frames run(std::span<const stereo_frame> input, double ratio)
    {
        // For 300 frames at a ratio of 1.5 this is 301 * 2.5, cut to 752 frames. The count is
        // checked after the call, before the excess is trimmed off.
        frames output(static_cast<size_t>((input.size() + 1) * (ratio + 1)));
        resampler_data data = {input.data(), output.data(), input.size(), 0, ratio};
        backend->process(state, &data);
        EXPECT_LE(data.output_frames, output.size());
        output.resize(data.output_frames);
        return output;
    }

    void *state = nullptr;
    const kesta_resampler_t *backend = nullptr;
};

// On the left only.
frames tone(double hertz, double rate, size_t count)
{
    frames sound(count);
    for (size_t i = 0; i < count; i++)
        sound[i].left = test::tone_at(i, hertz, rate);
    return sound;
}

std::vector<double> left_of(std::span<const stereo_frame> sound)
{
    std::vector<double> samples;
    for (const stereo_frame &frame : sound)
        samples.push_back(frame.left);
    return samples;
}

// A tenth of a second of a converted tone, after the start has settled.
test::tone_fit converted_tone(const char *name, double hertz, double rate, double heard_hertz)
{
    // An eighth of a second goes in, so about 6000 frames come out at 48000 Hz, whatever the input
    // rate.
    const frames output =
        resampler(name, 48000 / rate).run(tone(hertz, rate, rate / 8), 48000 / rate);
    EXPECT_NEAR(output.size(), 6000, 4);
    EXPECT_TRUE(std::ranges::all_of(output, [](auto frame) { return frame.right == 0; }));
    // Skips 200 frames of settling and measures 4800, which hold 100 whole periods of 1000 Hz.
    return test::measure_tone(left_of(std::span(output).subspan(200, 4800)), heard_hertz, 48000);
}

TEST(Resampler, KeepsPitchAndLevelOfBothConsoles)
{
    const struct {
        const char *name;
        double least_decibels;
    } cases[] = {{"sinc", 60}, {"CC", 30}, {"nearest", 20}};
    for (const auto &[name, least_decibels] : cases) {
        // One rate needs a ratio above 1 (1.5) and the other one below 1 (about 0.544).
        for (const double rate : {32000, 88200}) {
            const test::tone_fit fit = converted_tone(name, 1000, rate, 1000);
            EXPECT_NEAR(fit.amplitude, 1, 0.01) << name << " from " << rate;
            EXPECT_GT(fit.signal_to_noise, least_decibels) << name << " from " << rate;
        }
    }
}

TEST(Resampler, SincRemovesWhatTheOutputRateCannotCarry)
{
    // Unfiltered, 30 kHz would fold down to 18 kHz.
    EXPECT_GT(converted_tone("nearest", 30000, 88200, 18000).amplitude, 0.5);
    // Turns the amplitude into decibels: -55 is less than 0.002 of the original tone.
    EXPECT_LT(20 * std::log10(converted_tone("sinc", 30000, 88200, 18000).amplitude), -55);
}

TEST(Resampler, OutputDoesNotDependOnHowTheInputIsCut)
{
    const frames input = tone(997, 32000, 300);
    for (const char *name : {"sinc", "CC", "nearest"}) {
        for (const double ratio : {RESAMPLER_MIN_RATIO * 4, 0.544, 1.0, 1.5, 47.3}) {
            const frames whole = resampler(name, ratio).run(input, ratio);

            resampler stepwise(name, ratio);
            frames pieced;
            // The pieces have 1, 2, 3, 4, 5, 6 and 0 frames and then start over, so an empty input
            // is tried too. The last piece is cut to what is left.
            for (size_t at = 0, size = 0; at < input.size(); at += size) {
                size = std::min((size + 1) % 7, input.size() - at);
                const frames piece = stepwise.run(std::span(input).subspan(at, size), ratio);
                pieced.insert(pieced.end(), piece.begin(), piece.end());
            }
            // Exact equality: the position between two input frames has to survive from one call
            // to the next.
            EXPECT_EQ(left_of(pieced), left_of(whole)) << name << " at " << ratio;
        }
    }
}

TEST(Resampler, CheapOnesStartAfterTwoFrames)
{
    const frames ramp = {{1}, {2}, {3}, {4}, {5}};
    // Nearest at a ratio of 1 swallows 1 and 2. CC at 2 has given just two frames after three of
    // input.
    EXPECT_EQ(left_of(resampler("nearest", 1).run(ramp, 1)), (std::vector<double>{3, 4, 5}));
    EXPECT_EQ(left_of(resampler("CC", 2).run(std::span(ramp).first(3), 2)),
              (std::vector<double>{1, 1.5}));
}

TEST(Resampler, CCStaysAudibleThroughSlowMotionAndAfter)
{
    const frames steady(1000, {0.5f, -0.25f});
    resampler cc("CC", 0.54);
    // Three times 0.54 is 1.62, so the same object crosses a ratio of 1 upwards and back without
    // being set up anew.
    for (const double ratio : {0.54, 1.62, 1.62, 0.54}) {
        const frames output = cc.run(steady, ratio);
        ASSERT_NEAR(output.size(), 1000 * ratio, 5);
        // The input is constant, so the level must be too. The last frame is taken because it is
        // clear of the change of ratio.
        EXPECT_NEAR(output.back().left, 0.5, 0.01);
        EXPECT_NEAR(output.back().right, -0.25, 0.01);
    }
}

TEST(Resampler, IsChosenByNameInAnyCaseOrElseIsSinc)
{
    EXPECT_EQ(resampler("cc", 1).backend, &CC_resampler);
    EXPECT_EQ(resampler("unheard-of", 1).backend, &sinc_resampler);
}

TEST(SampleConversion, TruncatesClipsAndSilencesWhatIsNoNumber)
{
    const frames input = {{1, -1}, {0.99999f, -0.00005f}, {1e30f, -INFINITY}, {NAN, 0.5f}};
    std::vector<int16_t> output(8);
    audio_convert_float_to_s16(output.data(), input.data(), input.size());
    // Scaled by 32768 and cut towards zero: 0.99999 gives 32767.67 and so 32767, and -0.00005
    // gives -1.64 and so -1. A full 1 would be 32768 and is clipped, and NaN becomes 0.
    EXPECT_EQ(output, (std::vector<int16_t>{32767, -32768, 32767, -1, 32767, -32768, 0, 16384}));
}

} // namespace
