/*
 * Plays hand-made samples through the sound unit's registers and compares the mixed frames and
 * register reads with numbers worked out beforehand or by a plain model. The fixture lays a sample
 * directory and three BRR blocks in sound RAM; a test then writes registers, keys voices on and
 * pulls frames, each pull carrying on where the last one stopped. Three tests go below the
 * registers: two call the block decoder, and one fills the echo's state and calls its mixer beside
 * a 64-bit model.
 */
#include "cores/snes/apu/brr.h"
#include "cores/snes/apu/sound_engine.h"
#include "sound_unit.h"

#include <cmath>
#include <map>
#include <random>
#include <utility>

namespace snes {
namespace {

class Dsp : public SoundUnit {
protected:
    using Samples = std::vector<int>;

    // Sources. A voice at full volume turns LEVEL's 16384 into FULL.
    static constexpr int LEVEL = 0, SQUARE = 1, CLICK = 2;
    // Envelope and voice volume give 127 * 127 / 128, cut to 126, so the voice leaves at 16384 *
    // 126 / 128 = 16128. The master volume makes that 16128 * 127 / 128 = 16002; echoes bypass it
    // and are reckoned from 16128.
    static constexpr int FULL = 16002;
    static constexpr int UNIT_PITCH = 0x1000;

    void SetUp() override
    {
        SoundUnit::SetUp();
        SNESGameFixes.EnvelopeReadable = true;
        write_dsp(DSP_DIR, 0x02);
        write_dsp(DSP_MVOL_LEFT, 127);
        write_dsp(DSP_MVOL_RIGHT, 127);
        // The directory has four bytes a source, a start and a loop address, low byte first.
        // DSP_DIR holds its page, 0x02.
        place(0x0200, {0x00, 0x03, 0x00, 0x03, 0x10, 0x03, 0x10, 0x03, 0x20, 0x03, 0x20, 0x03});
        // Header 0xC3 is shift 12, filter 0, end and loop: a nibble of 4 becomes 4 << 12 = 16384,
        // and the block repeats without a seam.
        place(0x0300, {0xC3, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44, 0x44});
        place(0x0310, {0xC3, 0x44, 0x44, 0x44, 0x44, 0xCC, 0xCC, 0xCC, 0xCC});
        place(0x0320, {0xC1, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00}); // does not loop
    }

    static void write_voice(int voice, int column, int value)
    {
        write_dsp(voice * DSP_ROW_SIZE + column, value);
    }

    // Leaves the voice unkeyed, so a test can still change registers before the key-on. The right
    // volume is the negated left one, which makes swapped sides show. With ADSR1 at 0, GAIN sets
    // the envelope to a fixed 127.
    static void prepare(int voice, int source, int pitch = UNIT_PITCH, int volume = 127)
    {
        write_voice(voice, DSP_VOL_LEFT, volume);
        write_voice(voice, DSP_VOL_RIGHT, -volume);
        write_voice(voice, DSP_PITCH_LOW, pitch);
        write_voice(voice, DSP_PITCH_HIGH, pitch >> 8);
        write_voice(voice, DSP_SRCN, source);
        write_voice(voice, DSP_ADSR1, 0);
        write_voice(voice, DSP_GAIN, 127);
    }

    static void play(int voice, int source, int pitch = UNIT_PITCH, int volume = 127)
    {
        prepare(voice, source, pitch, volume);
        write_dsp(DSP_KON, 1 << voice);
    }

    /// The next frames of the left (0) or the right (1) side.
    static Samples listen(int frames, int side = 0)
    {
        // The mixer counts single values, two to a frame, left first. Mixing moves the sound on,
        // so a second call hears later frames, not the other side of these.
        std::vector<int16_t> both(2 * frames);
        MvxMixSamples(both.data(), both.size());
        Samples samples;
        for (int frame = 0; frame < frames; frame++)
            samples.push_back(both[2 * frame + side]);
        return samples;
    }

    static int count_periods(const Samples &samples)
    {
        int count = 0;
        for (size_t i = 1; i < samples.size(); i++)
            count += samples[i - 1] >= 0 && samples[i] < 0;
        return count;
    }

    static void enable_echo(int delay, int volume, int feedback)
    {
        write_dsp(DSP_EDL, delay);
        write_dsp(DSP_EVOL_LEFT, volume);
        write_dsp(DSP_EFB, feedback);
        write_dsp(DSP_EON, 0x01);
        write_dsp(DSP_FLG, 0);
    }

    /// The frames that are not silent, with their values.
    static std::map<int, int> clicks(const Samples &samples)
    {
        std::map<int, int> found;
        for (size_t frame = 0; frame < samples.size(); frame++) {
            if (samples[frame] != 0)
                found[frame] = samples[frame];
        }
        return found;
    }
};

// Each sample is predicted from the two that the decoder itself produced before it, so rounding is
// judged one sample at a time and cannot pile up beyond the tolerance of 6.
TEST_F(Dsp, DecodesBlocksWithThePublishedCoefficients)
{
    const double weights[4][2] = {
        {0, 0}, {15. / 16, 0}, {61. / 32, -15. / 16}, {115. / 64, -13. / 16}};
    std::mt19937 random(2);
    for (int round = 0; round < 400; round++) {
        const int filter = round % 4, shift = 1 + round / 4 % 7;
        std::generate_n(&APU.ram[0x1001], 8, std::ref(random));
        APU.ram[0x1000] = shift << 4 | filter << 2;
        int p1 = 1000, p2 = 1100;
        BrrDecoder decoder = {.block_addr = 0x1000, .history = {p1, p2}};
        DecodeBlock(decoder);
        for (int i = 0; i < 16; i++) {
            // The high nibble comes first, and the cast supplies the sign: 0x4C gives 4 for an
            // even i; for an odd one 0x4C << 4 is cut to 0xC0, and -64 >> 4 is -4.
            const int nibble = static_cast<int8_t>(APU.ram[0x1001 + i / 2] << i % 2 * 4) >> 4;
            const double exact =
                (nibble << shift) + p1 * weights[filter][0] + p2 * weights[filter][1];
            ASSERT_NEAR(decoder.block_pcm[i], exact, 6) << filter;
            p2 = std::exchange(p1, decoder.block_pcm[i]);
        }
    }
}

TEST_F(Dsp, DecodesTheExtremesAsTheChipDoes)
{
    // Two blocks back to back. A shift of 13 keeps little more than the sign: the nibble 7 gives 0
    // and the nibble -8 gives -8192.
    place(0x1000, {0xD0, 0x78, 0, 0, 0, 0, 0, 0, 0, 0xC4, 0x77, 0, 0, 0, 0, 0, 0, 0});
    BrrDecoder decoder = {.block_addr = 0x1000};
    DecodeBlock(decoder);
    EXPECT_EQ(std::pair(decoder.block_pcm[0], decoder.block_pcm[1]),
              (std::pair<int16_t, int16_t>(0, -8192)));
    DecodeBlock(decoder);
    // Filter 1 adds 15/16 of the previous sample. The first 7 << 12 follows a 0 and stays 28672;
    // the second reaches 55552, which 16 bits hold as -9984.
    EXPECT_EQ(decoder.block_pcm[1], 28672 + 28672 * 15 / 16 - 65536) << "wraps";

    // A block takes nine bytes, so the last one would lie at 0x10000, past the RAM. The decoder
    // has to report an end without a loop instead.
    decoder.block_addr = 0xFFF8;
    DecodeBlock(decoder);
    EXPECT_TRUE(decoder.end_block && !decoder.loop_flag);
}

TEST_F(Dsp, AppliesVolumesAndClampsTheSum)
{
    EXPECT_EQ(listen(4), Samples(4, 0));
    play(0, LEVEL);
    EXPECT_EQ(listen(40), Samples(40, FULL));
    EXPECT_EQ(listen(40, 1), Samples(40, -FULL));
    // OUTX is expected to show the sample without its envelope: 16384 >> 8 is 0x40, while 16384 *
    // 127 / 128 would give 0x3F.
    EXPECT_EQ(read_dsp(DSP_OUTX), 0x40);
    write_dsp(DSP_MVOL_LEFT, -128);
    EXPECT_EQ(listen(1)[0], -16128);
    play(1, LEVEL);
    play(2, LEVEL);
    EXPECT_EQ(listen(1)[0], -32768);

    SNESGameFixes.ForceMasterVolume = true;
    write_dsp(DSP_MVOL_LEFT, 0);
    EXPECT_EQ(listen(1)[0], 32767);
}

TEST_F(Dsp, SoftResetSilencesAndAnUnchangedMasterVolumeStillCounts)
{
    write_dsp(DSP_MVOL_LEFT, 0);
    play(0, LEVEL);
    write_dsp(DSP_FLG, 0x9F);
    EXPECT_EQ(read_dsp(DSP_FLG), 0x7F);
    EXPECT_EQ(listen(1, 1)[0], 0);
    play(0, LEVEL);
    EXPECT_EQ(listen(1)[0], FULL);
    // The left side has just sounded in full although the last value written to its volume was 0,
    // so the reset changed what the mixer uses. Writing the same 0 again must count and not be
    // skipped as no change.
    write_dsp(DSP_MVOL_LEFT, 0);
    EXPECT_EQ(listen(1)[0], 0);
}

TEST_F(Dsp, PlaysAtItsPitchAndInterpolatesBelowTheOutputRate)
{
    // 8192 frames hold 8192 * pitch / 0x1000 / 16 = pitch / 8 periods of the square, 32 at 0x0100.
    // The bits of 0xC000 lie above the 14 of a pitch and must be ignored.
    for (const int pitch : {0x0100, 0x0733, 0x1000, 0x2345, 0x3FFF}) {
        play(0, SQUARE, pitch | 0xC000);
        EXPECT_NEAR(count_periods(listen(8192)), pitch / 8., 1) << pitch;
    }
    write_dsp(DSP_FLG, FLG_SOFT_RESET);
    play(0, SQUARE, UNIT_PITCH / 4);
    const Samples samples = listen(33);
    EXPECT_EQ(Samples(&samples[27], &samples[32]), (Samples{FULL, FULL / 2, 0, -FULL / 2, -FULL}));
}

TEST_F(Dsp, FlagsTheEndOfASampleAndStopsUnlessItLoops)
{
    play(0, LEVEL);
    play(1, CLICK);
    listen(8);
    EXPECT_EQ(read_dsp(DSP_ENDX), 0);
    listen(10);
    EXPECT_EQ(read_dsp(DSP_ENDX), 0x03);
    write_dsp(DSP_ENDX, 0xFF);
    EXPECT_EQ(listen(40), Samples(40, FULL));
    EXPECT_EQ(read_dsp(DSP_ENDX), 0x01);
    EXPECT_EQ(APU.keyed_voices, 0x01);
}

TEST_F(Dsp, EnvelopesTakeTheirNominalTimes)
{
    // An exponential phase has 619 steps of 1/256 in its nominal time.
    const auto falls = [](double ms, double from, double to) {
        // Counts the factors of 255/256 between two levels as a share of the 619: from 127 to 64
        // takes about 175 steps, 31.1 ms of a nominal 110.
        return ms * std::log(to / from) / std::log(255. / 256) / 619;
    };
    // Exponential falls are timed to a level such as 64 and awaited at the next reading below, 63.
    // A linear step is 2 in ENVX, so falling from 100 takes 50 of 64 steps.
    const struct {
        const char *what;
        int from, adsr1, adsr2, gain, to;
        double ms;
    } cases[] = {
        {"attack", 0, 0x88, 0xE0, 0, 127, 96 * 63. / 64},
        {"decay", 0, 0xDF, 0x60, 0, 63, falls(110, 127, 64)},
        {"sustain", 0, 0x8F, 0xFA, 0, 0, falls(110, 127, 1)},
        {"decay, then sustain", 0, 0xFF, 0x7C, 0, 15, falls(37, 127, 64) + falls(74, 64, 16)},
        {"linear increase", 0, 0, 0, 0xD3, 127, 64 * 63. / 64},
        {"bent increase", 0, 0, 0, 0xF3, 127, 64 * (48 + 61.) / 55},
        {"linear decrease", 100, 0, 0, 0x91, 0, 96 * 50. / 64},
        {"exponential decrease", 100, 0, 0, 0xB8, 24, falls(90, 100, 25)},
    };
    for (const auto &[what, from, adsr1, adsr2, gain, to, ms] : cases) {
        prepare(0, LEVEL);
        write_voice(0, DSP_ADSR1, adsr1);
        write_voice(0, DSP_ADSR2, adsr2);
        // A fixed gain at the key-on puts the voice at its starting level; the gain under test has
        // to come afterwards to move on from there. The ADSR cases have both at 0.
        write_voice(0, DSP_GAIN, from);
        write_dsp(DSP_KON, 1);
        write_voice(0, DSP_GAIN, gain);
        int frames = 0;
        for (; read_dsp(DSP_ENVX) != to && frames < RATE; frames++)
            listen(1);
        EXPECT_NEAR(frames, ms * RATE / 1000, ms * RATE / 100000) << what;
    }
}

TEST_F(Dsp, RefusesEnvelopeChangesOnlyWhereItShould)
{
    write_voice(0, DSP_ADSR1, 0x80);
    write_voice(0, DSP_ADSR2, 0xE0);
    write_dsp(DSP_KON, 1);
    write_voice(0, DSP_ADSR1, 0x8F);
    EXPECT_EQ(read_dsp(DSP_ENVX), 127) << "an instant attack, written during the attack";

    play(0, LEVEL);
    write_voice(0, DSP_GAIN, 0xA0);
    write_voice(0, DSP_ADSR2, 0x1F);
    write_voice(0, DSP_ADSR1, 0xFF);
    EXPECT_EQ(listen(2000).back(), FULL) << "rate 0 holds, and ADSR waits for a key-on";

    write_dsp(DSP_KOFF, 1);
    // Switching ADSR off must not interrupt the release, which is at half level after 262 frames,
    // about 8 ms, and at 0 by frame 530.
    write_voice(0, DSP_ADSR1, 0);
    const Samples release = listen(600);
    EXPECT_NEAR(release[262], FULL / 2, 200);
    EXPECT_EQ(release[530], 0);

    play(0, LEVEL);
    SNESGameFixes.EnvelopeReadable = false;
    EXPECT_EQ(read_dsp(DSP_ENVX), 0);
}

TEST_F(Dsp, HoldsBackAKeyOnWhileTheVoiceIsKeyedOff)
{
    const auto hold_back = [] {
        write_dsp(DSP_KOFF, 1);
        write_dsp(DSP_KON, 1);
    };
    prepare(0, LEVEL);
    hold_back();
    write_dsp(DSP_KOFF, 0);
    EXPECT_EQ(listen(1)[0], 0) << "it needs a write to another register first";
    // 0x93 is neither KON nor KOFF, which is enough to let the next 0 in KOFF start the voice that
    // was held back.
    write_dsp(0x93, 0);
    write_dsp(DSP_KOFF, 0);
    EXPECT_EQ(listen(1)[0], FULL);
    EXPECT_EQ(read_dsp(DSP_KON), 0);

    hold_back();
    MvxResetAPU();
    write_dsp(DSP_EFB, 0);
    write_dsp(DSP_KOFF, 0);
    EXPECT_EQ(APU.keyed_voices, 0) << "a reset forgets it";
}

TEST_F(Dsp, NoiseFollowsItsOwnClockAtHalfAmplitude)
{
    write_dsp(DSP_NON, 1);
    play(0, LEVEL, 0x3000);
    write_dsp(DSP_FLG, FLG_ECHO_DISABLED | 0x19); // 4000 Hz
    Samples samples = listen(8192);
    EXPECT_NEAR(std::ranges::min(samples), -FULL, 400);
    EXPECT_LE(std::ranges::max(samples), FULL);
    // The extremes are taken first because unique overwrites the samples while it collapses equal
    // neighbours.
    EXPECT_NEAR(std::ranges::unique(samples).begin() - samples.begin(), 1000, 10);
}

TEST_F(Dsp, ModulatesAPitchOnlyWhileTheVoiceBeforeSounds)
{
    write_dsp(DSP_PMON, 0x03);
    // At volume 0 this voice adds nothing to the mix, yet it still raises voice 1's pitch, from
    // 256 periods in 4096 frames to 318.
    play(0, LEVEL, UNIT_PITCH, 0);
    play(1, SQUARE);
    EXPECT_NEAR(count_periods(listen(4096)), 256 * (1 + 31. / 128), 1);
    write_dsp(DSP_KOFF, 1);
    listen(600);
    EXPECT_NEAR(count_periods(listen(4096)), 256, 1);
}

TEST_F(Dsp, MixingInPiecesSoundsAsMixingAtOnce)
{
    // Voices at pitches above and below the output rate, one that ends, one modulated, one noise,
    // with envelopes that step, each mixed all at once and in pieces of every size.
    const auto sound = [this](const std::vector<int> &pieces) {
        SetUp();
        write_dsp(DSP_PMON, 0x04);
        write_dsp(DSP_NON, 0x10);
        write_dsp(DSP_FLG, FLG_ECHO_DISABLED | 0x1C);
        prepare(0, SQUARE, 0x0A31);
        prepare(1, CLICK, 0x2C00);
        prepare(2, SQUARE, 0x0777, 90);
        prepare(3, SQUARE, 0x1F05, 60);
        prepare(4, LEVEL, 0x1000, 30);
        write_voice(3, DSP_ADSR1, 0x8A);
        write_voice(3, DSP_ADSR2, 0x6E);
        write_voice(0, DSP_GAIN, 0xDA);
        write_dsp(DSP_KON, 0x1F);
        Samples all;
        for (const int frames : pieces)
            std::ranges::copy(listen(frames), std::back_inserter(all));
        return all;
    };
    const Samples at_once = sound({3000});
    std::vector<int> pieces;
    // Sizes 1 to 76 add up to 2926 frames, and the following 77 is cut to the 74 that remain of
    // 3000.
    for (int size = 1, sum = 0; sum < 3000; sum += size, size = size % 97 + 1)
        pieces.push_back(std::min(size, 3000 - sum));
    EXPECT_TRUE(sound(pieces) == at_once);
    EXPECT_GT(std::ranges::max(at_once), 0);
}

TEST_F(Dsp, EchoesAfterTheDelayWithFeedback)
{
    enable_echo(1, 64, -64);
    play(0, CLICK);
    // A delay of 1 is 16 ms, 524 frames at this rate. The echo volume halves the click's 16128,
    // and a feedback of -64/128 halves and inverts it for the next round. A third echo would come
    // at frame 1575, after the 1500 heard here.
    EXPECT_EQ(clicks(listen(1500)),
              (std::map<int, int>{{3, FULL}, {3 + 524, 16128 / 2}, {3 + 1048, -16128 / 4}}));

    write_dsp(DSP_FLG, FLG_ECHO_DISABLED);
    EXPECT_TRUE(clicks(listen(1500)).empty());
    write_dsp(DSP_FLG, 0);
    play(1, CLICK);
    EXPECT_EQ(clicks(listen(1500)).size(), 1u) << "it comes back empty, and voice 1 bypasses it";
    write_dsp(DSP_EDL, 0);
    play(0, CLICK);
    EXPECT_EQ(clicks(listen(1500)).size(), 1u);
}

TEST_F(Dsp, FiltersTheEchoNewestTapFirst)
{
    enable_echo(2, -128, 0);
    std::map<int, int> expected = {{3, FULL}};
    for (int tap = 0; tap < 8; tap++) {
        // Coefficient 0 weighs the newest frame and so shapes the earliest of the eight echoes:
        // 16128 * 60 / 128 = 7560, which the echo volume of -128/128 turns into -7560, or -126 *
        // 60.
        write_voice(tap, DSP_COEFFICIENT, 60 - 16 * tap);
        expected[3 + 1048 + tap] = -126 * (60 - 16 * tap);
    }
    play(0, CLICK);
    EXPECT_EQ(clicks(listen(2500)), expected);
}

TEST_F(Dsp, RunawayFeedbackStaysAtFullScale)
{
    enable_echo(1, 127, 127);
    for (int tap = 0; tap < 8; tap++)
        write_voice(tap, DSP_COEFFICIENT, 127);
    play(0, LEVEL);
    listen(2000);
    EXPECT_EQ(listen(8000), Samples(8000, 32767));
}

// The echo by its definition, in 64 bits throughout, for sums of voices that it is given.
struct PlainEcho {
    using Frame = std::array<int64_t, 2>;
    std::array<int64_t, 8> taps;
    int64_t feedback, master;
    Frame volume;
    std::vector<Frame> ring;
    std::vector<Frame> history = std::vector<Frame>(8);
    size_t position = 0;

    static int64_t limited(int64_t value, int64_t limit)
    {
        return std::clamp(value, -limit - 1, limit);
    }

    std::array<int16_t, 2> mix(Frame dry, Frame wet, bool filtered)
    {
        // The slot holds what was stored one whole ring ago and must enter the history before the
        // loop overwrites it. The newest frame goes to the front, where taps[0] weighs it.
        Frame &slot = ring[position];
        history.insert(history.begin(), slot);
        history.pop_back();
        std::array<int16_t, 2> out;
        for (int side = 0; side < 2; side++) {
            int64_t heard = slot[side];
            if (filtered) {
                heard = 0;
                for (int tap = 0; tap < 8; tap++)
                    heard += history[tap][side] * taps[tap];
                // One division after the full sum, truncating toward zero: -3 / 2 is -1, where a
                // shift would give -2. The mixer must round alike.
                heard /= UNITY;
            }
            slot[side] = limited(wet[side] + heard * feedback / UNITY, INT32_MAX);
            // The cast alters none of the cases: at 22 bits, two voices sums times 127 stay near
            // 1.07e9, below 2^31. The echo joins afterwards in 64 bits, without the master volume.
            const auto mixed = static_cast<int32_t>((dry[side] + wet[side]) * master);
            out[side] = limited((mixed + heard * volume[side]) / UNITY, INT16_MAX);
        }
        position = (position + 1) % ring.size();
        return out;
    }
};

TEST_F(Dsp, TheEchoMixesAsItsDefinitionAtEveryMagnitude)
{
    // Loud voices into an echo that grows until it saturates, and quieter ones: its values pass
    // through every size from a few bits to the full 32.
    struct Case {
        std::array<int8_t, 8> taps;
        int8_t feedback, volume, master;
        int loudness; // of the voices' sums, in bits
    };
    const Case cases[] = {
        {{127, 0, 0, 0, 0, 0, 0, 0}, 127, 127, 127, 18},    // unfiltered, runs away
        {{127, 0, 0, 0, 0, 0, 0, 0}, -128, -128, -128, 18}, // unfiltered, alternates
        {{0, 0, 0, 0, 0, 0, 0, 0}, 90, 100, 127, 12},       // nothing heard
        {{127, 127, 127, 127, 127, 127, 127, 127}, 127, 127, 127, 18},
        {{-128, 127, -128, 127, -128, 127, -128, 127}, -128, 127, -128, 18},
        {{60, 44, 28, 12, -4, -20, -36, -52}, 80, -70, 100, 16},
        {{20, 30, 40, 30, 20, 0, 0, 0}, 64, 64, 64, 10},
        // Grown past 32 bits but not heard: the voices alone are.
        {{127, 0, 0, 0, 0, 0, 0, 0}, 127, 0, 127, 12},
        {{127, 127, 127, 127, 127, 127, 127, 127}, 127, 0, 100, 12},
        // Voices so loud that the sum with the echo leaves 32 bits.
        {{60, 44, 28, 12, -4, -20, -36, -52}, 100, 127, 127, 22},
        {{127, 0, 0, 0, 0, 0, 0, 0}, -100, -128, 127, 22},
    };
    std::mt19937 random(45);
    for (const Case &c : cases) {
        EchoState &echo = SoundData.echo;
        echo = {};
        echo.mask = 1;
        // A ring this short wraps about eight times in a call of 300 frames. As 300 is 8 * 37 + 4,
        // each call starts four slots further on.
        echo.length = 37;
        std::ranges::copy(c.taps, echo.FilterTaps.begin());
        echo.feedback = c.feedback;
        echo.volume = {c.volume, static_cast<int8_t>(c.volume / 2)};
        SoundData.master_vol = {c.master, c.master};
        PlainEcho plain{.feedback = c.feedback,
                        .master = c.master,
                        .volume = {echo.volume.left, echo.volume.right},
                        .ring = std::vector<PlainEcho::Frame>(echo.length)};
        std::ranges::copy(c.taps, plain.taps.begin());
        // Coefficients that let the echo pass unchanged are not applied.
        const bool filtered =
            c.taps != std::array<int8_t, 8>{127} && c.taps != std::array<int8_t, 8>{};

        std::uniform_int_distribution<int32_t> voices(-(1 << c.loudness), 1 << c.loudness);
        constexpr size_t FRAMES = 300;
        for (int call = 0; call < 20; call++) {
            std::vector<Stereo<int32_t>> dry(FRAMES), wet(FRAMES);
            for (size_t frame = 0; frame < FRAMES; frame++) {
                dry[frame] = {voices(random), voices(random)};
                wet[frame] = {voices(random), voices(random)};
            }
            std::vector<int16_t> out(2 * FRAMES);
            mix_with_echo(out.data(), dry, wet);
            for (size_t frame = 0; frame < FRAMES; frame++) {
                const auto expected = plain.mix({dry[frame].left, dry[frame].right},
                                                {wet[frame].left, wet[frame].right}, filtered);
                ASSERT_EQ(out[2 * frame], expected[0]) << "case " << &c - cases << ", " << frame;
                ASSERT_EQ(out[2 * frame + 1], expected[1])
                    << "case " << &c - cases << ", " << frame;
            }
        }
    }
}

TEST_F(Dsp, SoundsTheSameAfterAStateLoad)
{
    enable_echo(1, 50, 30);
    write_voice(2, DSP_COEFFICIENT, 90);
    write_voice(0, DSP_COEFFICIENT, 20);
    write_dsp(DSP_FLG, 0x1A);
    write_dsp(DSP_MVOL_LEFT, 70);
    write_dsp(DSP_PMON, 0x02);
    write_dsp(DSP_NON, 0x04);
    for (int voice = 0; voice < 3; voice++)
        prepare(voice, SQUARE, 0x0567 << voice, 40 + voice);
    const Bytes state = save();
    write_dsp(DSP_KON, 0x07);
    const Samples before = listen(3000);

    load(state);
    // The state was saved before the key-on, so this frame is silent, and mixing it must not alter
    // the run that follows.
    EXPECT_EQ(listen(1)[0], 0);
    write_dsp(DSP_KON, 0x07);
    EXPECT_TRUE(listen(3000) == before);
}

TEST_F(Dsp, SurvivesRandomRegistersAndSamples)
{
    std::mt19937 random(3);
    std::ranges::generate(APU.ram, std::ref(random));
    int loudest = 0;
    for (int round = 0; round < 1500; round++) {
        for (int writes = 0; writes < 40; writes++) {
            const uint8_t number = random();
            // FLG gets a value below 32 except in every 64th round, so its reset, mute and
            // echo-off bits otherwise stay clear and the sound can build up.
            write_dsp(number, number == DSP_FLG && round % 64 ? random() % 32 : random());
            read_dsp(random());
        }
        loudest = std::max(loudest, std::ranges::max(listen(100)));
    }
    EXPECT_EQ(loudest, 32767);
}

} // namespace
} // namespace snes
