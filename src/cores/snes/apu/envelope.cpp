/*
 * Moves a voice's level through its phases in counted steps. Each phase begins in enter, which
 * turns a duration into a rate per output sample; step_envelope takes the whole steps that have
 * gathered, changes the level and moves on to the next phase. A key-on needs restart_envelope and
 * then MvxFixEnvelope, which picks ADSR, a GAIN slope or a fixed level from the registers. The
 * level is held both as a whole number and with a fraction, so changes go through set_level or
 * set_fixed, which keep the two in line.
 */
#include "cores/snes/apu/envelope.h"

#include "cores/snes/apu/sound_engine.h"

#include <array>

namespace snes {
namespace {

// Durations in milliseconds.
constexpr int NEVER = -1;
// Yields no rate in enter, so set_adsr goes straight to finish_attack for it.
constexpr int AT_ONCE = 0;
constexpr int RELEASE_MS = 8;

constexpr std::array<int, 16> AttackRate = {4100, 2600, 1500, 1000, 640, 380, 260, 160,
                                            96,   64,   40,   24,   16,  10,  6,   AT_ONCE};
constexpr std::array<int, 8> DecayRate = {1200, 740, 440, 290, 180, 110, 74, 37};
constexpr std::array<int, 32> SustainRate = {NEVER, 38000, 28000, 24000, 19000, 14000, 12000, 9400,
                                             7100,  5900,  4700,  3500,  2900,  2400,  1800,  1500,
                                             1200,  880,   740,   590,   440,   370,   290,   220,
                                             180,   150,   110,   92,    74,    55,    37,    18};
constexpr std::array<int, 32> IncreaseRate = {
    NEVER, 4100, 3100, 2600, 2000, 1500, 1300, 1000, 770, 640, 510, 380, 320, 260, 190, 160,
    130,   96,   80,   64,   48,   40,   32,   24,   20,  16,  12,  10,  8,   6,   4,   2};
constexpr const std::array<int, 32> &DecreaseRateExp = SustainRate;

/// How many steps each state takes over its duration.
constexpr std::array<int, ENV_DEC_EXP + 1> steps = {0, 64, 619, 619, 128, 1, 64, 55, 64, 619};

constexpr uint8_t ADSR_ENABLED = 0x80;
constexpr uint8_t GAIN_SLOPE = 0x80;
constexpr uint8_t RATE_MASK = 0x1F;

/// By bits 5 and 6 of GAIN.
constexpr std::array<EnvelopeState, 4> SLOPES = {ENV_DEC_LINEAR, ENV_DEC_EXP, ENV_INC_LINEAR,
                                                 ENV_INC_BENT};

constexpr int FRACTION_BITS = 24;
constexpr int LINEAR_STEP = 2;
constexpr int32_t FINE_STEP = 0x7F0000; // just under half a level
constexpr int BEND_LEVEL = 95;
constexpr int NEARLY_FULL = ENV_MAX_LEVEL - 1;

// At 32000 Hz a release of 8 ms lasts 256 samples, and its 128 steps give a rate of 0x8000, half a
// step per sample. NEVER, AT_ONCE and an output rate of 0 all give rate 0, which also avoids a
// division by zero.
void enter(Envelope &envelope, EnvelopeState state, int duration_ms)
{
    envelope.state = state;
    const int64_t thousand_samples = int64_t{duration_ms} * SoundData.rate_hz;
    envelope.rate =
        thousand_samples > 0 ? int64_t{steps[state]} * ENV_STEP * 1000 / thousand_samples : 0;
}

// Drops the fraction, so linear steps move by whole levels.
void set_level(Envelope &envelope, int level)
{
    envelope.level = level;
    envelope.fixed = level << FRACTION_BITS;
}

void set_fixed(Envelope &envelope, int32_t fixed)
{
    envelope.fixed = fixed;
    envelope.level = fixed >> FRACTION_BITS;
}

void finish_attack(Envelope &envelope)
{
    set_level(envelope, ENV_MAX_LEVEL);
    // With the sustain level at the top there is nothing to decay.
    if (envelope.sustain_level == ENV_MAX_LEVEL)
        enter(envelope, ENV_SUSTAIN, envelope.sustain_ms);
    else
        enter(envelope, ENV_DECAY, envelope.decay_ms);
}

void hold(Envelope &envelope, int level)
{
    enter(envelope, ENV_DIRECT, NEVER);
    set_level(envelope, level);
}

/// Has no effect on the course of a voice in a GAIN mode.
void set_adsr(Envelope &envelope, uint8_t adsr1, uint8_t adsr2)
{
    envelope.attack_ms = AttackRate[adsr1 & 0x0F];
    envelope.decay_ms = DecayRate[adsr1 >> 4 & 0x07];
    envelope.sustain_ms = SustainRate[adsr2 & RATE_MASK];
    // The top three bits count from 1: a value of 2 means 3 eighths, 3 * 127 / 8 = 47, and 7 gives
    // the full 127.
    const int eighths = (adsr2 >> 5) + 1;
    envelope.sustain_level = eighths * ENV_MAX_LEVEL / 8;

    // The fields above must be set by now, because finish_attack reads them. Entering the current
    // phase again only renews its rate; the level carries on from where it is.
    if (envelope.state == ENV_ATTACK && envelope.attack_ms == AT_ONCE)
        finish_attack(envelope);
    else if (envelope.state == ENV_ATTACK)
        enter(envelope, ENV_ATTACK, envelope.attack_ms);
    else if (envelope.state == ENV_DECAY)
        enter(envelope, ENV_DECAY, envelope.decay_ms);
    else if (envelope.state == ENV_SUSTAIN)
        enter(envelope, ENV_SUSTAIN, envelope.sustain_ms);
}

void set_slope(Envelope &envelope, uint8_t gain)
{
    // A GAIN of 0xBF, for example, selects ENV_DEC_EXP with index 31, which lasts 18 / 2 = 9 ms.
    // With index 0 the level stands still.
    const EnvelopeState slope = SLOPES[gain >> 5 & 0x03];
    const int index = gain & RATE_MASK;
    if (index == 0)
        enter(envelope, slope, NEVER);
    else if (slope == ENV_DEC_EXP)
        enter(envelope, slope, DecreaseRateExp[index] / 2);
    else
        enter(envelope, slope, IncreaseRate[index]);
}

/// Each step takes away 1/256 of the level.
void fall_exponentially(Envelope &envelope, int count)
{
    // Shifting before multiplying keeps the product within 32 bits even at level 127. Steps are
    // taken singly because each depends on the level left by the one before.
    for (; count > 0; count--)
        set_fixed(envelope, (envelope.fixed >> 8) * 255);
}

void rise(Envelope &envelope, int count)
{
    if (envelope.state == ENV_INC_BENT && envelope.level >= BEND_LEVEL)
        set_fixed(envelope, envelope.fixed + count * FINE_STEP);
    else
        set_level(envelope, envelope.level + count * LINEAR_STEP);

    // From 0 in steps of 2 the level reaches 126, and one more step would give 128. So 126 already
    // counts as the top, and both branches set exactly 127, whatever the overshoot.
    if (envelope.level < NEARLY_FULL)
        return;
    if (envelope.state == ENV_ATTACK)
        finish_attack(envelope);
    else
        hold(envelope, ENV_MAX_LEVEL);
}

} // namespace

void restart_envelope(Envelope &envelope)
{
    envelope = {};
    // MvxFixEnvelope ignores a silent envelope, so the state must change before it is called.
    envelope.state = ENV_ATTACK;
}

void MvxFixEnvelope(Envelope &envelope, uint8_t gain, uint8_t adsr1, uint8_t adsr2)
{
    if (envelope.state == ENV_SILENT || envelope.state == ENV_RELEASE)
        return;
    // ADSR takes precedence over GAIN. In the last case bit 7 of GAIN is clear, so the value is
    // itself a level from 0 to 127.
    if (adsr1 & ADSR_ENABLED)
        set_adsr(envelope, adsr1, adsr2);
    else if (gain & GAIN_SLOPE)
        set_slope(envelope, gain);
    else
        hold(envelope, gain);
}

void MvxSetSoundKeyOff(Envelope &envelope)
{
    if (envelope.state != ENV_SILENT)
        enter(envelope, ENV_RELEASE, RELEASE_MS);
}

bool step_envelope(Envelope &envelope)
{
    // With 0x28000 gathered, two steps are taken and 0x8000 stays for the next call.
    const int count = envelope.accum / ENV_STEP;
    envelope.accum %= ENV_STEP;
    switch (envelope.state) {
    case ENV_SILENT:
    case ENV_DIRECT:
        // A direct level may be 0 without ending the voice, and so may a rising one, since the
        // attack starts there.
        return true;
    case ENV_ATTACK:
    case ENV_INC_LINEAR:
    case ENV_INC_BENT:
        rise(envelope, count);
        return true;
    case ENV_DECAY:
        fall_exponentially(envelope, count);
        // The level is not pulled up to the sustain level; the sustain goes on falling from here
        // at its own rate.
        if (envelope.level <= envelope.sustain_level)
            enter(envelope, ENV_SUSTAIN, envelope.sustain_ms);
        break;
    case ENV_SUSTAIN:
    case ENV_DEC_EXP:
        fall_exponentially(envelope, count);
        break;
    case ENV_RELEASE:
        set_fixed(envelope, envelope.fixed - count * FINE_STEP);
        break;
    case ENV_DEC_LINEAR:
        set_level(envelope, envelope.level - count * LINEAR_STEP);
        break;
    }
    // A large count can take the level below 0, which ends the voice just as 0 does.
    return envelope.level > 0;
}

} // namespace snes
