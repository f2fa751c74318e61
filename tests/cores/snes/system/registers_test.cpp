#include <functional>
#include <random>

#include "cores/snes/apu/apu.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/ppu/tile_cache.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/ppu_ports.h"
#include "cores/snes/system/ppu_registers.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/registers.h"
#include "cores/snes/system/settings.h"
#include "support/snes_console.h"

#include "port_outcome.h"

namespace snes {
namespace {

class Registers : public test::SnesConsole {
protected:
    void SetUp() override
    {
        SnesConsole::SetUp();
        load();
    }

    static void next_event()
    {
        CPU.Cycles = CPU.NextEventCycle;
        MvxDoHBlankProcessing();
    }

    static void go_to_line(int line)
    {
        do
            next_event();
        while (CPU.VCounter != line);
    }

    // Through the events before it, to its start: a line without HDMA has no event there.
    static void go_to_hblank()
    {
        while (CPU.NextEventCycle <= Settings.HBlankStart)
            next_event();
        CPU.Cycles = Settings.HBlankStart;
    }

    static bool has_pending_lines() { return IPPU.PreviousLine != IPPU.CurrentLine; }
};

TEST_F(Registers, OnlyAVisibleChangeDrawsThePendingLines)
{
    // Each case changes the bits of `flipped`. The lines keep their own brightness and blanking.
    const std::tuple<uint16_t, uint8_t, bool> cases[] = {
        {INIDISP, 0x01, false}, {INIDISP, 0x80, false}, {BGMODE, 1, true},   {BG3SC, 1, true},
        {WH1, 1, true},         {TM, 1, true},          {CGADSUB, 1, true},  {COLDATA, 1, true},
        {SETINI, 1, true},      {VMAIN, 1, false},      {BG1HOFS, 1, false}, {CGADD, 1, false},
        {VMDATAL, 1, false},    {M7MATRIXA, 1, false},  {APUIO0, 1, false}};
    int line = 1;
    for (const auto &[address, flipped, draws] : cases) {
        go_to_line(++line);
        write(address, shadow(address));
        EXPECT_TRUE(has_pending_lines()) << std::hex << address;
        write(address, shadow(address) ^ flipped);
        EXPECT_EQ(has_pending_lines(), !draws) << std::hex << address << " " << int(flipped);
    }
}

// Lines keep their own palette, whether it comes from the processor a byte at a time or by DMA as
// whole colours, but for smoothed Mode 7, which reads colour 0 and the edges of its batches.
TEST_F(Registers, APaletteChangeDrawsThePendingLinesUnlessTheyKeepIt)
{
    struct Case {
        uint8_t index;
        uint16_t colour;
        bool by_dma, draws, smoothed = false;
    };
    int line = 1;
    for (const auto &[index, colour, by_dma, draws, smoothed] : {Case{1, 0x1234, false, false},
                                                                 {1, 0x2345, true, false},
                                                                 {0, 0x4321, false, false},
                                                                 {0, 0x5678, true, false},
                                                                 {1, 0x2345, false, false},
                                                                 {1, 0x2345, true, false},
                                                                 {0, 0x1234, false, true, true},
                                                                 {9, 0x1234, true, true, true}}) {
        Settings.Mode7Smoothing = smoothed;
        write(BGMODE, smoothed ? 7 : 1);
        go_to_line(++line);
        write(CGADD, index);
        if (by_dma) {
            fill(0x7E1000, {uint8_t(colour), uint8_t(colour >> 8)});
            fill(0x4300, {0x00, CGDATA & 0xFF, 0x00, 0x10, 0x7E, 2, 0});
            write(MDMAEN, 1);
        } else {
            write(CGDATA, {uint8_t(colour), uint8_t(colour >> 8)});
        }
        EXPECT_EQ(PPU.Cgram[index], colour) << int{index};
        EXPECT_EQ(has_pending_lines(), !draws) << int{index} << ' ' << by_dma;
    }
}

TEST_F(Registers, DecodeIntoTheRecord)
{
    fill(INIDISP, {0x08, 0xBB, 0, 0, 0, 0xA9, 0x35, 0, 0x7E, 0, 0, 0x00, 0x52});
    write(BG1HOFS, {0x12, 0x34});
    write(BG4VOFS, 0x56);
    write(M7SEL, 0x42);
    write(M7CENTREY, {0xFE, 0xFF});
    fill(W34SEL, {0x92, 0, 0, 7, 0, 9, 0xE4, 0x06});
    write(COLDATA, {0xA3, 0x5F});
    write(CGADD, 5);
    write(CGDATA, {0x3F, 0xFC});

    EXPECT_EQ(std::tie(PPU.ObjSizeSelect, PPU.ObjNameSelect, PPU.ObjNameBase),
              std::tuple(5, 0x6000, 0xC000));
    EXPECT_EQ(std::tie(PPU.BgMode, PPU.Bg3Priority, PPU.MosaicSize), std::tuple(1, true, 4));
    EXPECT_EQ(PPU.BgMosaic, (std::array{true, false, true, false}));
    const auto &[bg1, bg2, bg3, bg4] = PPU.Backgrounds;
    EXPECT_EQ(std::tie(bg2.TileSize16, bg3.TileSize16, bg2.ScreenBase, bg2.ScreenSize),
              std::tuple(true, false, 0x7C00, 2));
    EXPECT_EQ(std::tie(bg3.CharBase, bg4.CharBase, bg1.HOffset, bg4.VOffset),
              std::tuple(0x2000, 0x5000, 0x3412, 0x5634));
    EXPECT_EQ(std::tie(PPU.Mode7Repeat, PPU.Mode7VFlip, PPU.Mode7HFlip, PPU.M7Y),
              std::tuple(0, true, false, -2));
    EXPECT_EQ(std::tie(PPU.ClipW1Enable[2], PPU.ClipW1Inside[2], PPU.ClipW1Inside[3],
                       PPU.ClipW2Enable[3]),
              std::tuple(true, true, false, true));
    EXPECT_EQ(std::tie(PPU.Window1Left, PPU.Window1Right, PPU.Window2Left, PPU.Window2Right),
              std::tuple(0, 7, 0, 9));
    EXPECT_EQ(PPU.ClipLogic, (PerLayer<uint8_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(std::tie(PPU.FixedRed, PPU.FixedGreen, PPU.FixedBlue), std::tuple(3, 31, 3));
    EXPECT_EQ(IPPU.ScreenColours[5], 17 << 11 | 1 << 6 | 17); // 31, 1, 31 at 8/15
    write(CGADD, 5);
    EXPECT_EQ(read(RDCGRAM), 0x3F);
    EXPECT_EQ(read(RDCGRAM), 0x7C);
    EXPECT_EQ(PPU.CgramAddress, 6);
}

TEST_F(Registers, TheVideoPortStepsAndRemaps)
{
    struct PortCase {
        uint8_t control;
        uint16_t address, lands_at, next;
    };
    for (const auto [control, address, lands_at, next] : {PortCase{0x80, 0x891A, 0x091A, 0x891B},
                                                          {0x81, 0x10, 0x10, 0x30},
                                                          {0x83, 0x11, 0x11, 0x91},
                                                          {0x84, 0x121, 0x109, 0x122},
                                                          {0x88, 0x241, 0x209, 0x242},
                                                          {0x8C, 0x481, 0x409, 0x482}}) {
        TileState &tile = TileCacheStates[TILE_4BIT][lands_at / 16];
        tile = TileState::Converted;
        fill(VMAIN, {control, uint8_t(address), uint8_t(address >> 8), control, 0x77});
        EXPECT_EQ(Memory.VideoRam[2 * lands_at], control);
        EXPECT_EQ(Memory.VideoRam[2 * lands_at + 1], 0x77);
        EXPECT_EQ(PPU.VramAddress, next);
        EXPECT_EQ(tile, TileState::Stale);
    }

    fill(VMAIN, {0x00, 0x10, 0x00});
    for (const int byte : {0x81, 0x81, 0x83}) // the first word comes twice
        EXPECT_EQ(read(RDVRAML), byte);
}

TEST_F(Registers, TheObjectPortLatchesWordsAndReachesTheHighTable)
{
    fill(OAMADDL, {0xFE, 0x00});
    write(OAMDATA, 0x10);
    EXPECT_EQ(PPU.Oam[508], 0);
    write(OAMDATA, {0x20, 0x34, 0xAB, 0x03});
    fill(OAMADDL, {0x1F, 0x01}); // the high table is mirrored
    write(OAMDATA, {0x00, 0x40});

    const PpuObject &last = PPU.Objects[127];
    EXPECT_EQ(std::tie(last.PosX, last.PosY, last.TileNumber), std::tuple(0x10 - 256, 0x20, 0x134));
    EXPECT_EQ(std::tie(last.FlipV, last.FlipH, last.ObjPriority, last.ObjPalette),
              std::tuple(true, false, 2, 5));
    EXPECT_EQ(std::tie(PPU.Objects[0].PosX, PPU.Objects[0].IsLarge), std::tuple(-256, 2));

    fill(OAMADDL, {0xFF, 0x80});
    EXPECT_EQ(PPU.FirstSprite, 127);
    for (const int byte : {0x34, 0xAB, 0x03})
        EXPECT_EQ(read(RDOAM), byte);
    EXPECT_EQ(PPU.FirstSprite, 0);
    go_to_line(225);
    EXPECT_EQ(std::tie(PPU.OamAddress, PPU.FirstSprite, PPU.OamByteFlip), std::tuple(0xFF, 127, 0));
}

// While the screen is off the port writes where its address was set. Showing the screen starts
// the address again from $2102/$2103, and with priority rotation the first sprite follows it; a
// write that leaves the screen as it was, on or off, does not.
TEST_F(Registers, ShowingTheScreenReloadsTheObjectAddress)
{
    write(INIDISP, 0x80);
    fill(OAMADDL, {0x0A, 0x80}); // object 5's first word, with rotation
    write(OAMDATA, {0x11, 0x22, 0x33, 0x44, 0x55});
    EXPECT_EQ(std::vector(&PPU.Oam[20], &PPU.Oam[24]),
              std::vector<uint8_t>({0x11, 0x22, 0x33, 0x44}));
    const struct {
        uint8_t inidisp;
        uint16_t address;
        uint8_t first, phase;
    } steps[] = {
        {0x8F, 12, 6, 1}, {0x0F, 10, 5, 0}, {0x0E, 12, 6, 0}, {0x80, 12, 6, 0}, {0x0F, 10, 5, 0}};
    for (const auto [inidisp, address, first, phase] : steps) {
        if (PPU.OamAddress == 10)
            write(OAMDATA, {0x66, 0x77, 0x88, 0x99});
        write(INIDISP, inidisp);
        EXPECT_EQ(std::tie(PPU.OamAddress, PPU.FirstSprite, PPU.OamByteFlip),
                  std::tuple(address, first, phase))
            << std::hex << int(inidisp);
    }
}

// Pending lines are drawn before an object changes only where one of them shows it, before or
// after the change. A new first sprite takes effect on them too, but for those before a change
// of brightness, which keep the order of the objects that they show and wait to be drawn.
TEST_F(Registers, AnObjectChangeDrawsOnlyTheLinesThatShowIt)
{
    write(TM, 0x10);
    fill(OAMADDL, {0, 0});
    for (const uint8_t y : {50, 200, 100}) // objects 0 to 2; the others below the picture
        write(OAMDATA, {0, y, 0, 0});
    for (int object = 3; object < OBJECT_COUNT; object++)
        write(OAMDATA, {0, 240, 0, 0});
    const auto put = [this](uint8_t object, uint8_t x, uint8_t y) {
        write(OAMADDH, 0); // rotation off first, so that no other object passes for the first
        write(OAMADDL, 2 * object);
        write(OAMDATA, {x, y});
    };
    const struct {
        const char *what;
        std::function<void()> change;
        bool draws;
    } cases[] = {
        {"one below the picture moves", [&] { put(70, 30, 240); }, false},
        {"the first sprite is one below the picture",
         [&] {
             fill(OAMADDL, {140, 0x80});
         },
         false},
        {"one on a later line moves", [&] { put(1, 40, 210); }, false},
        {"one on a pending line moves", [&] { put(0, 50, 50); }, true},
        {"one moves onto a pending line", [&] { put(1, 40, CPU.VCounter - 4); }, true},
        {"one leaves the pending lines", [&] { put(1, 40, 240); }, true},
        {"the first sprite reorders objects of other lines",
         [&] {
             fill(OAMADDL, {4, 0x80});
         },
         false},
        {"two move onto later lines",
         [&] {
             put(0, 50, CPU.VCounter + 2);
             put(2, 54, CPU.VCounter + 2);
         },
         false},
        {"the first sprite reorders objects of the pending lines",
         [&] {
             fill(OAMADDL, {2, 0x80});
         },
         false},
    };
    int line = 40;
    go_to_line(line);
    write(TM, 0x11); // the lines are drawn, their sprites listed
    for (const auto &[what, change, draws] : cases) {
        go_to_line(line += 4);
        write(INIDISP, shadow(INIDISP) ^ 1);
        EXPECT_TRUE(has_pending_lines()) << what;
        change();
        EXPECT_EQ(has_pending_lines(), !draws) << what;
    }
}

// HDMA gives the object port two bytes in one call, and its address both bytes in another: each
// must leave everything as the bytes do one after the other, the picture of the pending lines
// included, wherever the port stands and whether or not the first sprite follows its address.
TEST_F(Registers, TheObjectPortsTakeAPairAsTheyTakeItsBytes)
{
    struct Case {
        const char *what;
        uint16_t address; // OAMADDH in the high byte, OAMADDL in the low
        uint8_t lead;     // bytes written to the port first
        bool moved;       // the address moved without the first sprite, as a game fix moves it
    };
    for (const auto &[what, address, lead, moved] :
         {Case{"an object's place", 0x0010, 0, false},
          {"an object's place, with rotation", 0x8010, 0, false},
          {"an object's second word, with rotation", 0x8011, 0, false},
          {"half-way through a word, with rotation", 0x8010, 1, false},
          {"the last word of the low table, with rotation", 0x80FF, 0, false},
          {"the high table, with rotation", 0x8100, 0, false},
          {"a place that the first sprite does not follow", 0x8010, 0, true}}) {
        const auto outcome = [&](bool as_pairs) {
            load();
            write(0x7F0000, 0xA5);
            fill(VMAIN, {0x80, 0, 0});
            fill(0x4300, {0x09, VMDATAL & 0xFF, 0x00, 0x00, 0x7F, 0, 0}); // striped tiles
            write(MDMAEN, 1);
            test::SomeBytes some_byte;
            test::show_random_objects(some_byte);

            go_to_line(50);
            write(CGADD, 0);
            write(CGDATA, 0x1F); // the backdrop changes after line 49
            go_to_line(100);
            const std::array<uint8_t, 2> place = {0x30, 0x20}, high = {uint8_t(address), 0x80};
            if (as_pairs) {
                MvxSetOamAddress(std::array{uint8_t(address), uint8_t(address >> 8)}.data());
            } else {
                shadow(OAMADDL) = uint8_t(address);
                write(OAMADDH, address >> 8);
            }
            if (moved)
                PPU.OamAddress += 4;
            for (int i = 0; i < lead; ++i)
                write(OAMDATA, 0x33);
            for (const auto &bytes : {place, high}) {
                if (as_pairs)
                    write_oam_twice(bytes.data());
                else
                    write(OAMDATA, {bytes[0], bytes[1]});
            }

            const auto ports =
                std::tuple(PPU.Oam, test::decoded_objects(), PPU.OamAddress, PPU.OamByteFlip,
                           PPU.OamWriteLatch, PPU.OamPriorityRotation, PPU.FirstSprite,
                           IPPU.ObjRotateByLine, shadow(OAMDATA), shadow(OAMADDL), shadow(OAMADDH));
            const auto lines = std::tuple(IPPU.PreviousLine, IPPU.CurrentLine, IPPU.LookChangeLine);
            go_to_line(0); // the end of the frame, which draws the rest
            return std::tuple(ports, lines, test::shown_picture());
        };
        const auto by_pairs = outcome(true);
        const auto by_bytes = outcome(false);
        EXPECT_TRUE(std::get<0>(by_pairs) == std::get<0>(by_bytes)) << what;
        EXPECT_EQ(std::get<1>(by_pairs), std::get<1>(by_bytes)) << what;
        EXPECT_TRUE(std::get<2>(by_pairs) == std::get<2>(by_bytes)) << what;
    }
}

TEST_F(Registers, ProductsPortsAndOpenBusesReadBack)
{
    write(M7MATRIXA, {0x00, 0x10});
    write(M7MATRIXB, {0x00, 0xFF});
    EXPECT_EQ(read_word(MPYL), 0xF000);
    EXPECT_EQ(read(MPYH), 0xFF);
    OpenBus = 0x42;
    EXPECT_EQ(read_word(OAMADDH), 0xFF42) << "the processor's bus, then the first chip's";

    // A colour's second byte has seven bits; the eighth is the second chip's bus, which the
    // first byte left.
    write(CGADD, 0);
    write(CGDATA, {0x80, 0x7F, 0x00, 0x7F});
    write(CGADD, 0);
    for (const uint8_t byte : {0x80, 0xFF, 0x00, 0x7F})
        EXPECT_EQ(read(RDCGRAM), byte);

    fill(WRDIVL, {0x34, 0x12, 0});
    EXPECT_EQ(read_word(RDDIV), 0xFFFF);
    write(RDMPY, 0);
    EXPECT_EQ(read_word(RDMPY), 0x1234);

    fill(WMADDL, {0xFF, 0xFF, 0xFF});
    write(WMDATA, {1, 2});
    EXPECT_EQ(read(0x7FFFFF), 1);
    EXPECT_EQ(read(0x7E0000), 2);

    write(APUIO0 + 0x3D, 0x99);
    EXPECT_EQ(APU.ram[0xF5], 0x99);
    run();
    EXPECT_EQ(read_word(APUIO0 + 4), 0xBBAA) << "the boot program's greeting";
}

TEST_F(Registers, TheBeamCanBeLatchedAndPolled)
{
    go_to_line(260);
    CPU.Cycles = 1023 - FAST_CYCLE;
    read(SLHV);
    for (const auto &[address, byte] :
         {std::pair{OPHCT, 0xFF}, {OPHCT, 0xFE}, {OPVCT, 4}, {OPVCT, 5}})
        EXPECT_EQ(read(address), byte);
    EXPECT_EQ(read(STAT78), 0x63);

    go_to_line(10);
    write(WRIO, 0); // the falling edge latches, and then nothing does
    go_to_line(11);
    read(SLHV);
    EXPECT_EQ(read(OPVCT), 10);

    OpenBus = 0;
    for (const auto &[line, status] : {std::pair{224, 0}, {225, 0x81}, {227, 0x81}, {228, 0x80}}) {
        go_to_line(line);
        EXPECT_EQ(read(HVBJOY), status) << line;
        go_to_hblank();
        EXPECT_EQ(read(HVBJOY), status | 0x40) << line;
    }
    EXPECT_EQ(read(RDNMI), 0x82);
    EXPECT_EQ(read(RDNMI), 0x02);
}

// The IRQ rises 3.5 dots after the beam meets HTIME, or 2.5 dots into line VTIME for the V timer
// alone, 4 cycles a dot. From H 339 that is past the line's end, early in the next; H 340 and above
// is never met.
TEST_F(Registers, TimersFireWhereTheyAreSet)
{
    struct TimerCase {
        uint8_t enable;
        uint16_t dot;
        int per_frame, last_line, cycle;
    };
    for (const auto [enable, dot, per_frame, last_line, cycle] : {TimerCase{0x20, 50, 1, 30, 10},
                                                                  {0x10, 50, 262, 261, 214},
                                                                  {0x30, 300, 1, 30, 1214},
                                                                  {0x30, 256, 1, 30, 1038},
                                                                  {0x30, 339, 1, 31, 6},
                                                                  {0x30, 340, 0, 0, 0},
                                                                  {0x30, 0, 1, 30, 14},
                                                                  {0x30, 400, 0, 0, 0}}) {
        fill(HTIMEL, {uint8_t(dot), uint8_t(dot >> 8), 30, 0});
        write(NMITIMEN, enable);
        go_to_line(1);
        go_to_line(0);
        MvxClearIRQ(IRQ_SOURCE_TIMERS);
        std::tuple<int, int, int> seen;
        for (bool wrapped = false; !wrapped;) {
            const int line = CPU.VCounter;
            next_event();
            wrapped = CPU.VCounter < line;
            if (const int now = CPU.Cycles; read(TIMEUP) & 0x80)
                seen = {std::get<0>(seen) + 1, CPU.VCounter, now};
        }
        EXPECT_EQ(seen, std::tuple(per_frame, last_line, cycle)) << int{enable} << ' ' << dot;
    }

    // A place beyond the line, set after H-blank, leaves the line's end where it is.
    write(NMITIMEN, 0);
    go_to_line(5);
    go_to_hblank();
    fill(HTIMEL, {0x90, 0x01});
    write(NMITIMEN, NMITIMEN_HTIMER);
    EXPECT_EQ(std::tie(CPU.NextEventKind, CPU.NextEventCycle),
              std::tuple(EVENT_LINE_END, Settings.LineCycles));
}

// Each enabling of the NMI while RDNMI shows a V-blank that nobody has read raises it, anywhere in
// the V-blank and as often as it comes.
TEST_F(Registers, AnNmiEnabledInAnUnreadVblankIsRaisedEachTime)
{
    for (const auto &[line, acknowledged, raised] : {std::tuple{239, false, true},
                                                     {261, false, true},
                                                     {230, true, false},
                                                     {224, false, false}}) {
        write(NMITIMEN, 0);
        go_to_line(1);
        go_to_line(line);
        if (acknowledged)
            read(RDNMI);
        for (int time = 0; time < 2; ++time) {
            CPU.Flags &= ~NMI_PENDING_FLAG; // as if the last one had been taken
            write(NMITIMEN, NMITIMEN_NMI);
            EXPECT_EQ(bool(CPU.Flags & NMI_PENDING_FLAG), raised) << line << ' ' << time;
            write(NMITIMEN, 0);
        }
    }
}

// A line is 1364 cycles; line 240 of a frame without interlace whose field bit is set is 1360.
// A frame with interlace has 263 lines in its even field.
TEST_F(Registers, LinesAndFramesHaveTheConsolesLengths)
{
    struct Case {
        bool interlace, odd;
        int lines, line_240;
    };
    for (const auto &[interlace, odd, lines, line_240] : {Case{false, false, 262, 1364},
                                                          {false, true, 262, 1360},
                                                          {true, false, 263, 1364},
                                                          {true, true, 262, 1364}}) {
        write(SETINI, interlace ? SETINI_INTERLACE : 0);
        go_to_line(1);
        if (bool(shadow(STAT78) & STAT78_FIELD) != odd) {
            go_to_line(0);
            go_to_line(1);
        }
        std::vector<int> lengths;
        while (CPU.VCounter != 0) {
            const uint32_t start = ICPU.LineCount;
            int32_t cycles = 0;
            while (ICPU.LineCount == start) {
                cycles = CPU.NextEventCycle;
                next_event();
            }
            lengths.push_back(cycles);
        }
        EXPECT_EQ(int(lengths.size()), lines - 1) << interlace << odd;
        EXPECT_EQ(lengths[240 - 1], line_240) << interlace << odd;
        EXPECT_EQ(lengths[100], 1364) << interlace << odd;
    }
}

// H 339 lies past the end of the short line and of a frame's last line, and never fires there; a
// V position beyond the frame's lines never comes.
TEST_F(Registers, TimerPlacesThatALineLacksNeverFire)
{
    struct Case {
        uint16_t dot, line;
        bool odd;
        int fired;
    };
    for (const auto &[dot, line, odd, fired] : {Case{339, 240, false, 1},
                                                {339, 240, true, 0},
                                                {339, 261, false, 0},
                                                {338, 261, false, 0},
                                                {0, 262, false, 0}}) {
        write(NMITIMEN, 0);
        go_to_line(1);
        if (bool(shadow(STAT78) & STAT78_FIELD) != odd) {
            go_to_line(0);
            go_to_line(1);
        }
        fill(HTIMEL, {uint8_t(dot), uint8_t(dot >> 8), uint8_t(line), uint8_t(line >> 8)});
        write(NMITIMEN, 0x30);
        int seen = 0;
        for (bool wrapped = false; !wrapped;) {
            const int before = CPU.VCounter;
            next_event();
            wrapped = CPU.VCounter < before;
            seen += (read(TIMEUP) & 0x80) != 0;
        }
        go_to_line(2); // what the frame's last line carries into the next
        seen += (read(TIMEUP) & 0x80) != 0;
        EXPECT_EQ(seen, fired) << dot << ' ' << line << ' ' << odd;
    }
}

// $4200 clears the timer's IRQ only where it leaves both timers off, and the timer positions
// never do. With both switches in place, the V timer alone on its line raises the IRQ at once;
// with the H timer too it waits for H.
TEST_F(Registers, TheTimerSwitchesKeepOrRaiseTheIrqAsTheConsoles)
{
    const auto pending = [] { return bool(CPU.Flags & IRQ_PENDING_FLAG); };
    fill(VTIMEL, {20, 0});
    go_to_line(20);
    go_to_hblank();
    write(NMITIMEN, NMITIMEN_VTIMER);
    EXPECT_TRUE(pending()) << "V alone, on its line";
    fill(HTIMEL, {10, 0});
    fill(VTIMEL, {20, 0});
    EXPECT_TRUE(pending()) << "the positions keep it";
    write(NMITIMEN, NMITIMEN_HTIMER);
    EXPECT_TRUE(pending()) << "H keeps it";
    write(NMITIMEN, 0);
    EXPECT_FALSE(pending()) << "both off";

    write(NMITIMEN, NMITIMEN_HTIMER | NMITIMEN_VTIMER); // on line 20, but H has passed
    EXPECT_FALSE(pending());
}

TEST_F(Registers, OnlyAnSdd1HasBankRegisters)
{
    write(0x4804, 3);
    EXPECT_EQ(stamp_at(0xC09000), 0x1000u);
}

// The sanitizers and the time limit are the judges.
TEST_F(Registers, SurviveRandomTraffic)
{
    std::mt19937 random(4);
    const std::pair<uint16_t, int> ranges[] = {
        {B_BUS, 0x84}, {NMITIMEN, 0x0E}, {DMA_REGISTERS, 0x80}};
    for (int frame = 0; frame < 40; ++frame) {
        for (int access = 0; access < 300; ++access) {
            const auto [first, count] = ranges[random() % 3];
            const uint16_t address = first + random() % count;
            write(address, address == MDMAEN ? 1 << random() % 30 : random());
            read(address);
            next_event();
        }
        run();
        EXPECT_LE(width * 2, pitch);
    }
}

} // namespace
} // namespace snes
