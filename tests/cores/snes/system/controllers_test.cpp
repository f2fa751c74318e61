/*
 * Sets buttons and pointer positions on the host's side and checks the bits that a game reads from
 * the controller ports. plug_in chooses the devices by number before the load: 1 for pads, 2 for a
 * mouse, 4 for the Super Scope and 5 for a multitap. Running a frame takes in the host's input;
 * shift_in then strobes a port and reads its report bit by bit.
 */
#include "api/ruzidaze.h"
#include "cores/snes/system/controllers.h"
#include "cores/snes/system/host.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/registers.h"
#include "cores/snes/system/settings.h"
#include "support/snes_console.h"

namespace snes {
namespace {

constexpr uint16_t B = 1 << ZELTO_DEVICE_ID_JOYPAD_B;
constexpr uint16_t R = 1 << ZELTO_DEVICE_ID_JOYPAD_R;
constexpr uint16_t ALL_DIRECTIONS = 0xF << ZELTO_DEVICE_ID_JOYPAD_UP;

class Controllers : public test::SnesConsole {
protected:
    void plug_in(uint32_t option)
    {
        Settings.ControllerOption = option;
        load();
        write(NMITIMEN, NMITIMEN_AUTO_READ);
    }

    // Strobes, and reads 32 bits from one data line of a port.
    static uint32_t shift_in(uint16_t port, int line = 0)
    {
        // 1 and then 0 latch the buttons and start the shifting. The first bit read ends up
        // highest, so a pad's sixteen fill the upper half.
        write(JOYSER0, {1, 0});
        uint32_t bits = 0;
        for (int i = 0; i < 32; ++i)
            bits = bits << 1 | ((read(port) >> line) & 1);
        return bits;
    }
};

TEST_F(Controllers, PadsAreReadAutomaticallyAndBitByBit)
{
    plug_in(1);
    pads = {ALL_DIRECTIONS, B | R};
    run();
    EXPECT_EQ(read_word(JOY1), 0x0A00) << "up and left win";
    EXPECT_EQ(read_word(JOY2), 0x8010);
    EXPECT_EQ(read(JOYSER0), 1) << "the automatic read has taken sixteen bits";
    EXPECT_EQ(shift_in(JOYSER1), 0x8010FFFF);

    options["vispar_SwapJoypads"] = "enabled";
    run();
    EXPECT_EQ(read_word(JOY1), 0x8010);
    EXPECT_EQ(shift_in(JOYSER1), 0x0A00FFFFu);
}

TEST_F(Controllers, AStateKeepsWhatThePadsLastReported)
{
    load();
    pads = {B, R};
    run();
    const test::Bytes state = save_state();
    // Releasing the buttons and running a frame changes the report, so the old one can only come
    // from the state.
    pads = {};
    run();
    load_state(state);
    EXPECT_EQ(shift_in(JOYSER0), 0x8000FFFF);
    EXPECT_EQ(shift_in(JOYSER1), 0x0010FFFFu);
}

TEST_F(Controllers, AMultitapSwitchesBetweenTwoPairs)
{
    plug_in(5);
    pads = {0, 1, 2, 4, 8};
    run();
    write(JOYSER0, 1);
    EXPECT_EQ(read(JOYSER1), 2);
    EXPECT_EQ(std::pair(shift_in(JOYSER1) >> 16, shift_in(JOYSER1, 1) >> 16),
              std::pair(0x8000u, 0x4000u));
    // Pads 1 and 2 came first, one on each data line; a 0 here switches both lines to pads 3 and
    // 4.
    write(WRIO, 0);
    EXPECT_EQ(std::pair(shift_in(JOYSER1) >> 16, shift_in(JOYSER1, 1) >> 16),
              std::pair(0x2000u, 0x1000u));
}

TEST_F(Controllers, AMouseSpreadsAJumpOverFrames)
{
    MvxReadMousePosition = [](unsigned mouse, PointerState &state) {
        state = {128 + 100, 112 - 5, 1};
        return mouse == 0;
    };
    plug_in(2);
    run();
    EXPECT_EQ(shift_in(JOYSER0), 0x0041853Fu);
    write(JOYSER0, 1);
    read(JOYSER0); // one step faster
    write(JOYSER0, 0);
    run();
    // The jump of 100 was sent as 63 (0x3F) at first, and the 37 left over follow as 0x25.
    EXPECT_EQ(shift_in(JOYSER0), 0x00510025u);
}

TEST_F(Controllers, TheScopeLatchesWhereItPoints)
{
    MvxReadSuperScopePosition = [](PointerState &state) {
        state = {300, 50, 1};
        return true;
    };
    plug_in(4);
    run();
    EXPECT_EQ(read_word(JOY2), 0x80FF);
    EXPECT_EQ(std::pair(PPU.HCounterLatched, PPU.VCounterLatched),
              (std::pair<uint16_t, uint16_t>(295, 51)));
}

TEST_F(Controllers, DevicesThatTheCartridgeForbidsArePassedOver)
{
    // Set before the cartridge is loaded, so the mouse asked for gives way to the next device
    // allowed.
    Settings.MouseMaster = false;
    plug_in(2);
    for (const Controller expected :
         {CONTROLLER_SUPER_SCOPE, CONTROLLER_MULTITAP, CONTROLLER_JOYPADS}) {
        EXPECT_EQ(IPPU.ControllerType, expected);
        MvxNextController();
    }
}

} // namespace
} // namespace snes
