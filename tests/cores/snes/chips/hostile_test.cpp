// Noise in the chips' registers, files and states. The sanitizers and the time limit are the
// judges.
#include "chip_console.h"

namespace snes {
namespace {

using namespace test;

struct Target {
    const char *name;
    SnesImage board;
    uint16_t first_register;
    uint16_t register_count;
};

// GoogleTest finds this by the argument's type and shows a failing board by name, not as the bytes
// of the struct.
void PrintTo(const Target &target, std::ostream *stream)
{
    *stream << target.name;
}

class HostileChip : public ChipConsole, public testing::WithParamInterface<Target> {
protected:
    // Often a value that means something to one of the chips.
    uint8_t wild_byte()
    {
        constexpr uint8_t likely[] = {0,    0,    1,    3,    7,    0x0C, 0x0D,
                                      0x0E, 0x23, 0x80, 0x84, 0xFF, 0xFF};
        return random() % 2 ? likely[random() % std::size(likely)] : random();
    }

    void make_traffic()
    {
        const Target &target = GetParam();
        for (int i = 0; i < 3000; ++i) {
            const uint16_t address = target.first_register + random() % target.register_count;
            write(address, wild_byte());
            // For the boards that start at 0x2200 the registers written end at 0x225B, below the
            // ports that give the SA-1's results, so one of those is read instead.
            read(target.first_register == 0x2200 ? 0x230D : address);
            read(random() % 0x1000000 | 0x8000);
        }
        now += random();
        // The length, wild_byte() << 6 | 1, lies between 1 and 16321 and so is never 0.
        for (const uint8_t bank : {0x40, 0x50, 0xDF, 0xFF, int{wild_byte()}})
            dma(bank << 16 | wild_byte() << 8 | wild_byte(), wild_byte() << 6 | 1, random() % 2);
        run();
    }

    // Everything that the chips keep in a state: their registers and their records.
    void damage(Bytes &state)
    {
        // These are fixed places in the layout of a state. If the layout changes they must follow,
        // or the noise falls on other parts of the machine, which are meant to stay as they were
        // saved.
        constexpr size_t shadow_at = 330768;
        const std::pair<size_t, size_t> stretches[] = {{shadow_at + 0x2200, 0x200},
                                                       {shadow_at + 0x4800, 0x50},
                                                       {429356, 32872 + 60},
                                                       {527824, 24}};
        for (const auto &[start, size] : stretches)
            std::generate_n(&state[start], size, [this] { return wild_byte(); });
    }
};

TEST_P(HostileChip, DoesNoHarm)
{
    write_file("game.srm", noise(0x2000 + 25));
    write_file("game.rtc", noise(24));
    write_file("index.bin", noise(1000));
    write_file("misc-sp7.dat", noise(1000));
    Bytes image = GetParam().board.bytes();
    std::ranges::copy(noise(0x7000), image.begin()); // something for an SA-1 to run
    // The bytes are a branch to itself. For a header at 0x7FB0 they go to 0x0100, inside the
    // noise, so they must be written after it.
    std::ranges::copy(Bytes{0x80, 0xFE}, &image[GetParam().board.header - 0x7EB0]);
    load_bytes(image);

    testing::internal::CaptureStdout();
    // Even rounds load their state back intact, odd ones damaged. The last round is 7, so the
    // traffic after the loop also runs on a damaged state.
    for (int round = 0; round < 8; ++round) {
        make_traffic();
        Bytes state = save_state();
        if (round % 2 == 1)
            damage(state);
        load_state(state);
    }
    make_traffic();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a chip printed what a game did";
}

INSTANTIATE_TEST_SUITE_P(
    Boards, HostileChip,
    testing::Values(
        Target{"Sa1", sa1_board(0x800000), 0x2200, 0x5C},
        Target{"Sa1WithoutRam", {.map_mode = 0x23, .chip_type = 0x35, .ram_size = 0}, 0x2200, 0x5C},
        Target{"Sa1WithAllRam", {.map_mode = 0x23, .chip_type = 0x35, .ram_size = 9}, 0x2230, 0x0A},
        Target{"Sdd1", sdd1_board(0x80000), 0x4800, 8},
        Target{"Spc7110", spc7110_board(), 0x4800, 0x44},
        Target{"Spc7110WithoutData", spc7110_board(0x80000), 0x4800, 0x44},
        Target{"Spc7110Clock", spc7110_board(), 0x4840, 2}, Target{"Srtc", srtc_board(), 0x2800, 2},
        Target{"SrtcWithoutRoom", srtc_board(7), 0x2800, 2}));

} // namespace
} // namespace snes
