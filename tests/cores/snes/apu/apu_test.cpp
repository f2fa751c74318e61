/*
 * Drives the emulated sound processor from both sides and checks what each side then sees. The
 * fixture's helpers build on one another: upload sends a command and then a byte at a time, and
 * each of these waits in await, which steps the processor until its answer appears on a port. The
 * tests work on the shared globals APU and IAPU, through ports, registers, scanline timers and
 * saved states.
 */
#include "sound_unit.h"

#include <numeric>
#include <random>

namespace snes {
namespace {

class Apu : public SoundUnit {
protected:
    /// Lets the SPC700 run until it shows `value` on a port.
    static bool await(int port, uint8_t value)
    {
        // Checked before each step, so a value already on the port counts at once. The limit turns
        // a stuck program into a failed test instead of a hang.
        for (int polls = 0; polls < 2000; polls++, step()) {
            if (MvxAPUReadPort(port) == value)
                return true;
        }
        return false;
    }

    static bool send(uint8_t signal, uint8_t data)
    {
        // The boot ROM takes the data as soon as it sees the signal, so the signal must go last.
        MvxAPUWritePort(data, 1);
        MvxAPUWritePort(signal, 0);
        return await(0, signal);
    }

    static bool command(uint8_t signal, uint16_t address, bool block)
    {
        MvxAPUWritePort(address & 0xFF, 2);
        MvxAPUWritePort(address >> 8, 3);
        return send(signal, block);
    }

    /// Leaves the signal of the next command in `signal`.
    static void upload(uint8_t &signal, uint16_t address, const Bytes &block)
    {
        ASSERT_TRUE(command(signal, address, true));
        for (size_t index = 0; index < block.size(); index++)
            ASSERT_TRUE(send(index, block[index])) << index;
        // Two past the last index, so that it isn't taken for another byte. After 255 bytes it
        // wraps to 0, which the ROM would take for the first byte's index, so 1 is used.
        signal = block.size() + 1;
        if (signal == 0)
            signal++;
    }

    static void run_lines(int count)
    {
        for (int line = 0; line < count; line++)
            MvxAPUStepTimers(line);
    }

    static std::array<int, 3> read_counters()
    {
        // Reading a counter clears it.
        return {MvxAPUGetByte(0xFD), MvxAPUGetByte(0xFE), MvxAPUGetByte(0xFF)};
    }
};

TEST_F(Apu, BootsReceivesBlocksAndStartsThem)
{
    Settings.IdleLoopSkip = true;
    ASSERT_TRUE(await(0, 0xAA) && await(1, 0xBB));
    EXPECT_EQ(std::count(&APU.ram[1], &APU.ram[0xF0], 0), 0xEF);

    uint8_t signal = 0xCC;
    for (const size_t size : {1, 254, 255, 256, 700}) {
        Bytes block(size);
        std::iota(block.begin(), block.end(), size);
        upload(signal, 0x20F0, block);
        // The ROM echoes a signal before it stores the byte, so the last store is still to come.
        step(3);
        EXPECT_EQ(Bytes(&APU.ram[0x20F0], &APU.ram[0x20F0 + size]), block);
    }
    // Shows A, X, Y and SP on the ports, and goes back to the greeting when port 1 changes.
    upload(signal, PROGRAM,
           {0xC4, 0xF5, 0xD8, 0xF6, 0xCB, 0xF7, 0x9D, 0xD8, 0xF4, 0xE4, 0xF5, 0xF0, 0xFC, 0x5F,
            0xC9, 0xFF});
    ASSERT_TRUE(command(signal, PROGRAM, false));
    // The program writes port 0 last, so once SP shows there the other three are ready.
    ASSERT_TRUE(await(0, 0xEF));
    EXPECT_EQ(APU.ports_out, (std::array<uint8_t, 4>{0xEF, 0, 0, 0}));
    MvxAPUWritePort(1, 1);
    EXPECT_TRUE(await(0, 0xAA) && await(1, 0xBB));
}

TEST_F(Apu, CountsTimersByLines)
{
    MvxAPUSetByte(5, 0xFA);
    MvxAPUSetByte(0, 0xFB);
    MvxAPUSetByte(3, 0xFC);
    MvxAPUSetByte(0x05, APU_CONTROL);
    IAPU.running = false;
    run_lines(8);
    EXPECT_TRUE(IAPU.running);
    // Timer 0 ticks every second line, and 4 ticks are short of its limit of 5. Timer 2 ticks four
    // times a line: 32 ticks make 10 counts of 3, with 2 left over.
    EXPECT_EQ(read_counters(), (std::array{0, 0xFF, 10})) << "timer 1 has never been started";

    MvxAPUSetByte(0x07, APU_CONTROL); // restarts only the timer that was off
    run_lines(2);
    MvxAPUSetByte(9, 0xFD);
    EXPECT_EQ(read_counters(), (std::array{1, 0, 3}));
    EXPECT_EQ(read_counters(), (std::array{0, 0, 0}));

    run_lines(508);
    // Counters hold four bits. Timer 2 had 1 tick left, and 2032 more make 677 counts.
    EXPECT_EQ(read_counters(), (std::array{50 % 16, 0, 677 % 16}));
    run_lines(2);
    EXPECT_EQ(MvxAPUGetByte(0xFE), 1) << "a limit of 0 is 256";
}

TEST_F(Apu, KeepsEachDirectionOfAPortApart)
{
    for (int port = 0; port < 4; port++) {
        MvxAPUWritePort(0x10 + port, 0x217C + port);
        MvxAPUSetByte(0x20 + port, APU_PORTS + port);
    }
    MvxAPUSetByte(0x10, APU_CONTROL);
    // Bit 4 clears what came in on ports 0 and 1, bit 5 on ports 2 and 3.
    EXPECT_EQ(Bytes(&APU.ram[APU_PORTS], &APU.ram[APU_PORTS + 4]), (Bytes{0, 0, 0x12, 0x13}));
    MvxAPUSetByte(0x20, APU_CONTROL);
    EXPECT_EQ(MvxAPUGetByte(APU_PORTS + 3), 0);
    EXPECT_EQ(MvxAPUReadPort(0x2141), 0x21);
}

TEST_F(Apu, KeepsWritesUnderTheRom)
{
    const uint8_t rom = MvxAPUGetByte(0xFFDE);
    MvxAPUSetByte(0x34, 0xFFDE);
    MvxAPUSetByte(0x12, 0xFFDF);
    EXPECT_EQ(MvxAPUGetByte(0xFFDE), rom);
    start({0x01}); // TCALL 0
    step();
    EXPECT_EQ(IAPU.pc, 0x1234);

    MvxAPUSetByte(0x00, APU_CONTROL);
    EXPECT_EQ(MvxAPUGetByte(0xFFDE), 0x34);
    MvxAPUSetByte(0x80, APU_CONTROL);
    EXPECT_EQ(MvxAPUGetByte(0xFFDE), rom);
}

TEST_F(Apu, StoresItsFieldsAtTheirOffsets)
{
    IAPU.A = 0xA1, IAPU.Y = 0xA2, IAPU.X = 0xA3, IAPU.S = 0xA4;
    IAPU.pc = 0x1234, IAPU.wait_pc1 = 0x0456, IAPU.wait_count = 7;
    MvxAPUUnpackStatus(0xE3);
    APU.cycle_count = -2;
    MvxAPUSetByte(0x55, 0xF7);
    MvxAPUSetByte(0x09, 0xFC);
    MvxAPUSetByte(0x84, APU_CONTROL);
    run_lines(1);

    const Bytes state = save();
    // Values are stored low byte first: the cycle count of -2 begins the state as FE FF FF FF.
    const std::pair<size_t, Bytes> fields[] = {
        {0, {0xFE, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0x55}},
        {11 + DSP_FLG, {0x60}},
        {201, {0xC0, 0xFF, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 9, 0, 0, 0, 1}},
        {224, {0x34, 0x12, 1, 0, 0xE3, 0, 0xA1, 0xA2, 0xA3, 0xA4, 0x34, 0x12}},
        {224 + 12, {0, 0, 1, 0, 0, 1, 1, 0, 1}},
        {224 + 28, {0x56, 4, 1, 0, 0, 0, 0, 0, 7, 0, 0, 0, 1, 0x80, 1}},
        {224 + 52, {21, 0, 0, 0, 42, 0, 0, 0}},
        {284 + 0xF0, {0xFF, 0x84}},
    };
    for (const auto &[offset, bytes] : fields)
        EXPECT_EQ(Bytes(&state[offset], &state[offset + bytes.size()]), bytes) << offset;

    load(state);
    EXPECT_TRUE(save() == state);
    EXPECT_EQ(MvxAPUPackStatus(), 0xE3) << "N and Z together";
}

TEST_F(Apu, RunsOnAfterAnyDamagedState)
{
    std::mt19937 random(1);
    std::array<int16_t, 200> samples;
    for (int round = 0; round < 40; round++) {
        Bytes state(APU_STATE_SIZE);
        // Passed by reference, as a copied generator would give every round the same bytes.
        std::ranges::generate(state, std::ref(random));
        if (round % 2)
            std::fill_n(&state[210], 6, 0); // timers on, without a limit
        load(state);
        EXPECT_EQ(IAPU.branch_cycles, 42);
        for (int line = 0; line < 100; line++) {
            // A random state may have left the processor asleep.
            MvxAPUWake();
            MvxAPUCatchUp(STANDARD_LINE_CYCLES);
            MvxAPUEndLine(STANDARD_LINE_CYCLES);
            MvxAPUStepTimers(line);
        }
        MvxMixSamples(samples.data(), samples.size());
    }
}

} // namespace
} // namespace snes
