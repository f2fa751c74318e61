// The whole machine through its entry points.
#include <algorithm>
#include <filesystem>

#include "api/ruzidaze.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/registers.h"
#include "cores/snes/system/reset.h"
#include "cores/snes/system/settings.h"
#include "support/snes_console.h"
#include "support/test_files.h"

namespace snes {
namespace {

using Machine = test::SnesConsole;

TEST_F(Machine, ACartridgeSeesItsInterruptsPadAndArithmetic)
{
    // The same report is expected with idle loops skipped and without.
    for (const bool skipping : {true, false}) {
        load_cartridge("snes-timing");
        // Set after the load, because loading sets it too.
        Settings.IdleLoopSkip = skipping;
        pads[0] = 1 << ZELTO_DEVICE_ID_JOYPAD_A | 1 << ZELTO_DEVICE_ID_JOYPAD_UP;
        run(10);
        const test::Bytes report = test::read_bytes(test::scratch_path("game.srm"));
        // Words are stored low byte first, and at() throws if the report is shorter than expected.
        const auto word = [&](int index) {
            return report.at(2 * index) | report.at(2 * index + 1) << 8;
        };

        // Clearing memory takes the cartridge a frame and a half, and the file is written as
        // V-blank begins, before the last frame's NMI.
        EXPECT_EQ(word(0), 8);
        EXPECT_EQ(word(1), 16);
        EXPECT_EQ(word(2), 100);
        EXPECT_GT(word(3), 100); // the dot, plus the way into the handler
        EXPECT_LT(word(3), 160);
        EXPECT_EQ(word(4), 225);
        EXPECT_EQ(word(5), 0x0880);
        // A is bit 7 and Up bit 11 of the pad's word.
        EXPECT_EQ(word(6), 251 * 199);
        EXPECT_EQ(word(7), 54321 / 123);
        // 54321 / 123 is 441, with a remainder of 78.
        EXPECT_EQ(word(8), 54321 % 123);
    }
    // The byte follows the nine words. The save file carries it from the first pass into the
    // second, so 0x60 becomes 0x62.
    EXPECT_EQ(read(0x700012), 0x62) << "two launches, counted from the fill byte";
}

// The cartridge waits by polling RAM, with `jmp *` and with `bra *` in turn, while the music plays.
TEST_F(Machine, SkippedWaitsChangeNothingThatTheGameCanSee)
{
    constexpr int FRAMES = 120;
    constexpr uint32_t LOG = 0x700000;
    struct Play {
        std::vector<std::vector<uint16_t>> pictures;
        std::vector<int16_t> sound;
        std::vector<std::pair<int, int>> interrupts; // line, with bit 15 for an IRQ, and dot
    };
    // Plays the cartridge from a clean start and gathers what a player or the game could notice.
    // Both plays must begin alike, or their differences would not come from the skipping.
    const auto play = [this](bool skipping) {
        restart(); // the core keeps the remainder of its sample count through a new game
        std::filesystem::remove(test::scratch_path("game.srm")); // the last play's log
        load_cartridge("snes-waits");
        Settings.IdleLoopSkip = skipping;
        sound.clear();
        Play result;
        for (int frame = 0; frame < FRAMES; frame++) {
            run();
            result.pictures.push_back(picture);
        }
        result.sound = sound;
        // An entry is two words, four bytes, and a zero first word ends the log.
        for (uint32_t entry = LOG; read_word(entry) != 0; entry += 4)
            result.interrupts.emplace_back(read_word(entry), read_word(entry + 2));
        return result;
    };
    const Play running = play(false);
    const Play skipping = play(true);

    // The sizes are asserted before the loop indexes both lists.
    ASSERT_EQ(running.pictures.size(), skipping.pictures.size());
    for (int frame = 0; frame < FRAMES; frame++)
        ASSERT_TRUE(running.pictures[frame] == skipping.pictures[frame]) << "frame " << frame;
    EXPECT_TRUE(running.sound == skipping.sound);
    // Two silent plays would also be equal and prove nothing.
    EXPECT_TRUE(std::ranges::any_of(running.sound, [](int16_t sample) { return sample != 0; }));

    // The poll skips to the event itself, where going round may pass it by up to a turn: a load
    // from the direct page and a taken branch, in slow ROM.
    constexpr int POLL_TURN_DOTS = ((3 + 2) * 8 + 6) * 340 / 1368 + 1;
    // More than one entry a frame, so NMIs at one a frame would not be enough to pass.
    ASSERT_GT(running.interrupts.size(), size_t{FRAMES});
    ASSERT_EQ(running.interrupts.size(), skipping.interrupts.size());
    // The line must agree exactly and the dot to within 12: a turn takes 5 * 8 + 6 = 46 cycles, 46
    // * 340 / 1368 is 11 in whole dots, and one is added for the rounding.
    for (size_t i = 0; i < running.interrupts.size(); i++) {
        const auto [line, dot] = running.interrupts[i];
        EXPECT_EQ(skipping.interrupts[i].first, line) << i;
        EXPECT_NEAR(skipping.interrupts[i].second, dot, POLL_TURN_DOTS) << i;
    }
}

TEST_F(Machine, HdmaChangesThePictureOnTheRightLines)
{
    load_cartridge("snes-timing");
    run(3);
    ASSERT_EQ(width * height, 256u * 224);
    // Both sides of each colour change, and the first and last lines. The pixels are RGB565, with
    // red, green and blue at 31; green's lowest bit stays clear, which gives 0x07C0.
    const std::pair<int, int> lines[] = {{0, 0xF800},   {63, 0xF800},  {64, 0x07C0},
                                         {127, 0x07C0}, {128, 0x001F}, {223, 0x001F}};
    for (const auto &[y, colour] : lines)
        EXPECT_EQ(pixel(200, y), colour) << y;
}

TEST_F(Machine, TheRegionSetsLinesRateAndSound)
{
    struct RegionCase {
        uint8_t region;
        const char *option;
        bool pal;
    };
    // The header's region decides under "auto", while a named option overrides it either way.
    for (const auto [region, option, pal] : {RegionCase{1, "auto", false},
                                             {13, "auto", false},
                                             {2, "auto", true},
                                             {0, "PAL", true},
                                             {2, "NTSC", false}}) {
        restart();
        audio_batches.clear();
        // The option has to be in place before the load.
        options["vispar_VideoMode"] = option;
        load({.region = region});
        run(3);
        zelto_system_av_info info;
        zelto_get_system_av_info(&info);
        EXPECT_EQ(zelto_get_region(), pal);
        EXPECT_NEAR(info.timing.fps, pal ? 50.38 : 60.0, 0.01);
        EXPECT_EQ(ICPU.LineCount, pal ? 3 * 312u : 3 * 262u);
        // At 32000 samples a second, a 60 Hz frame is 533.33 samples, so the third batch takes the
        // extra one that the remainders add up to. At 50.38 Hz it is 635.17, and three frames do
        // not yet gain a sample.
        EXPECT_EQ(audio_batches,
                  (pal ? std::vector<size_t>{635, 635, 635} : std::vector<size_t>{533, 533, 534}));
    }
}

// 239 lines in place of the usual 224.
TEST_F(Machine, OverscanMakesTheFrameTaller)
{
    load();
    write(SETINI, SETINI_OVERSCAN);
    run();
    EXPECT_EQ(height, 239u);
}

// Work RAM at 0x7F0000 survives the soft reset but is refilled with 0x55 by the full one, which
// spares the save RAM at 0x700000.
TEST_F(Machine, OnlyTheSoftResetKeepsWorkRam)
{
    load();
    write(0x7F0000, 1);
    write(0x700000, 2);
    write(MEMSEL, 1);
    run();
    MvxSoftReset();
    EXPECT_EQ(read(0x7F0000), 1);
    zelto_reset();
    EXPECT_EQ(read(0x7F0000), 0x55);
    EXPECT_EQ(read(0x700000), 2);
    EXPECT_EQ(CPU.PC, 0x8100);
    // Emulation mode (0x100), eight-bit registers (0x30) and interrupts disabled (0x04).
    EXPECT_EQ(ICPU.P, 0x134);
    // MEMSEL was set above, so slow access here shows that the reset cleared it.
    EXPECT_EQ(access_time(0x808000), SLOW_CYCLE);
}

TEST_F(Machine, TheBusChargesByBlock)
{
    load({.header = 0xFFB0, .map_mode = 0x31});
    write(MEMSEL, 1);
    // Each byte of a word is charged by its own block: 0x1FFF costs 8 for work RAM and 6 for
    // 0x2000, together 14. With MEMSEL set, ROM in bank 0x80 costs 6 a byte, but its mirror in
    // bank 0 still 8.
    const std::pair<uint32_t, int> words[] = {{0x000000, 16}, {0x002100, 12}, {0x001FFF, 14},
                                              {0x004016, 24}, {0x008000, 16}, {0x808000, 12},
                                              {0xC00000, 12}, {0x806000, 16}};
    for (const auto &[address, cycles] : words) {
        CPU.Cycles = 0;
        read_word(address);
        EXPECT_EQ(CPU.Cycles, cycles) << std::hex << address;
    }

    // Nothing answers at 0x6000 in bank 0 of this board, so both bytes repeat the last value on
    // the bus.
    OpenBus = 0x42;
    EXPECT_EQ(read_word(0x006000), 0x4242);
    write(0x1FFF, 0x99);
    EXPECT_EQ(read_word(0x1FFF), 0x9999) << "the second byte finds the first on the bus";
}

} // namespace
} // namespace snes
