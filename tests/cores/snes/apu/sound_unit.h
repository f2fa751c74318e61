// The sound unit on its own, freshly reset, with the test in the place of the main CPU.
#pragma once

#include "cores/snes/apu/apu_memory.h"
#include "cores/snes/apu/dsp.h"
#include "cores/snes/apu/mixer.h"
#include "cores/snes/apu/spc700.h"
#include "cores/snes/system/settings.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace snes {

// The emulator's state is global and outlives a test, so SetUp restores settings, memory and
// playback rate each time. The helpers are static because they act on those globals.
class SoundUnit : public testing::Test {
protected:
    using Bytes = std::vector<uint8_t>;

    static constexpr int RATE = 32768;
    static constexpr uint16_t PROGRAM = 0x0400;

    void SetUp() override
    {
        Settings = {};
        SNESGameFixes = {};
        MvxInitAPU();
        MvxInitSound();
        MvxResetAPU();
        MvxSetPlaybackRate(RATE);
    }

    static void place(uint16_t address, const Bytes &bytes)
    {
        std::ranges::copy(bytes, &APU.ram[address]);
    }

    static void start(const Bytes &program)
    {
        place(PROGRAM, program);
        IAPU.pc = PROGRAM;
        IAPU.running = true;
    }

    static void step(int instructions = 1)
    {
        // The present cycle count as the target lets the processor run a single instruction; the
        // count then moves on, so the target is read anew for each one.
        for (; instructions > 0; instructions--)
            MvxAPUCatchUp(APU.cycle_count);
    }

    static void write_dsp(int number, int value)
    {
        MvxAPUSetByte(number, APU_DSP_REGISTER);
        MvxAPUSetByte(value, APU_DSP_DATA);
    }

    static int read_dsp(int number)
    {
        // Selecting a register changes the sound unit's address register, so even a read leaves
        // another register selected.
        MvxAPUSetByte(number, APU_DSP_REGISTER);
        return MvxAPUGetByte(APU_DSP_DATA);
    }

    static Bytes save()
    {
        Bytes state(APU_STATE_SIZE);
        MvxSaveAPUState(std::span(state).first<APU_STATE_SIZE>());
        return state;
    }

    static void load(const Bytes &state)
    {
        // The reset comes first, so that whatever the state does not carry starts fresh and not
        // from the run before.
        MvxResetAPU();
        MvxLoadAPUState(std::span(state).first<APU_STATE_SIZE>());
    }
};

} // namespace snes
