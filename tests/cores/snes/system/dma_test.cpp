#include <algorithm>
#include <functional>
#include <random>

#include "cores/snes/chips/spc7110.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/ppu/renderer.h"
#include "cores/snes/ppu/tile_cache.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/dma.h"
#include "cores/snes/system/hdma.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/ppu_ports.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/settings.h"
#include "support/snes_console.h"

#include "port_outcome.h"

namespace snes {
namespace {

using test::Bytes;

// What a transfer costs as a whole, from the tick of the DMA's clock at which it takes the bus, and
// for each channel, on top of 8 cycles a byte.
constexpr int32_t TRANSFER = 12;
constexpr int32_t CHANNEL = 8;

// Where the processor's next fetch is charged after a write to $420B that ended at 0 and a transfer
// that held the bus for `cycles` from there. The fetch runs before the transfer, and the bus cycle
// after it, where that is another fetch, waits whole fetches: it comes to the same.
int32_t back_on_fetches(int32_t cycles)
{
    return (cycles + CPU.FetchSpeed - 1) / CPU.FetchSpeed * CPU.FetchSpeed;
}

// The time that `busy` cycles of the bus take from cycle `from` of the machine's first line: the
// refresh of the memory holds a transfer for 40 cycles from cycle 538 of each line of 1364.
int32_t held_by_refreshes(int32_t from, int32_t busy)
{
    constexpr int32_t line = STANDARD_LINE_CYCLES;
    int32_t end = from + busy;
    for (int32_t refresh = from / line * line + 538; refresh < end; refresh += line) {
        if (refresh >= from)
            end += 40;
    }
    return end - from;
}

class Dma : public test::SnesConsole {
protected:
    void SetUp() override
    {
        SnesConsole::SetUp();
        load();
    }

    static void program(uint8_t control, uint16_t port, uint32_t source, uint16_t count = 0)
    {
        fill(0x4300, {control, uint8_t(port), uint8_t(source), uint8_t(source >> 8),
                      uint8_t(source >> 16), uint8_t(count), uint8_t(count >> 8)});
    }

    // Writes $420B as the processor does, in a bus cycle that begins now: the register takes the
    // byte as the cycle begins, and the cycle is charged after.
    static void write_mdmaen(uint8_t channels)
    {
        start_dma(channels);
        CPU.Cycles += FAST_CYCLE;
        finish_transfers();
    }

    // Starts channels with a write to $420B that ends at the start of a line.
    static void start(uint8_t channels)
    {
        CPU.Cycles = -FAST_CYCLE;
        write_mdmaen(channels);
    }

    static void transfer(uint8_t control, uint16_t port, uint32_t source, uint16_t count)
    {
        program(control, port, source, count);
        start(1);
    }

    // Master cycles since the start of the line on which the machine started.
    static int32_t elapsed() { return ICPU.LineCount * Settings.LineCycles + CPU.Cycles; }

    // Transfers to the start of video RAM and returns what is there.
    static Bytes via_vram(uint8_t control, uint32_t source, uint16_t count)
    {
        fill(VMAIN, {0x80, 0, 0});
        transfer(control, VMDATAL, source, count);
        return {Memory.VideoRam, Memory.VideoRam + count};
    }

    // The four window edges after each line of HDMA, until the channel ends.
    static std::vector<Bytes> hdma_lines(uint8_t control, uint32_t table)
    {
        fill(WH0, {0, 0, 0, 0});
        program(control, WH0, table);
        write(HDMAEN, 1);
        MvxStartHDMA();
        std::vector<Bytes> lines;
        for (uint8_t running = IPPU.HdmaChannels; running && lines.size() < 240;) {
            running = MvxDoHDMA(running);
            lines.emplace_back(&shadow(WH0), &shadow(WH0) + 4);
        }
        return lines;
    }
};

TEST_F(Dma, EachModeHasItsRegisterPattern)
{
    fill(0x1000, {1, 2, 3, 4, 5, 6, 7});
    const Bytes after_seven[] = {{7, 0, 0, 0}, {7, 6, 0, 0}, {7, 0, 0, 0}, {6, 7, 0, 0},
                                 {5, 6, 7, 4}, {7, 6, 0, 0}, {7, 0, 0, 0}, {6, 7, 0, 0}};
    for (uint8_t mode = 0; mode < 8; ++mode) {
        fill(WH0, {0, 0, 0, 0});
        transfer(mode, WH0, 0x1000, 7);
        EXPECT_EQ(Bytes(&shadow(WH0), &shadow(WH0) + 4), after_seven[mode]) << int{mode};
        EXPECT_EQ(CPU.Cycles, 88); // the first tick at 7, 12 + 8 + 56 to 83, a fetch of 8
        EXPECT_EQ(read_word(0x4302), 0x1007);
        EXPECT_EQ(read_word(0x4305), 0);
    }
}

TEST_F(Dma, TheSourceStepsWithinItsBank)
{
    fill(0x7EFFFE, {1, 2, 0xEE});
    fill(0x7E0000, {3, 4});
    EXPECT_EQ(via_vram(0x01, 0x7EFFFE, 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(via_vram(0x11, 0x7E0001, 4), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ(via_vram(0x09, 0x7E0001, 3), (Bytes{4, 4, 4}));

    fill(0x701FFF, {5, 6}); // battery RAM, across the end of its 8 KiB
    EXPECT_EQ(via_vram(0x01, 0x723FFF, 2), (Bytes{5, 6}));
}

TEST_F(Dma, AnUploadEqualsWritingThePortByteByByte)
{
    for (int i = 0; i < 101; ++i)
        write(0x1000 + i, i + 1);
    for (const Bytes &port_setting :
         {Bytes{0x80, 0x07, 0x10}, {0x80, 0xF0, 0x7F}, {0x00, 0, 0}, {0x81, 0, 0}, {0x84, 0, 0}}) {
        const auto outcome = [&](bool by_dma) {
            std::fill_n(Memory.VideoRam, VIDEO_RAM_SIZE, 0);
            for (auto &states : TileCacheStates)
                states.fill(TileState::Converted);
            fill(VMAIN, port_setting);
            if (by_dma)
                transfer(1, VMDATAL, 0x1000, 101);
            for (int i = 0; i < 101 && !by_dma; ++i)
                write(VMDATAL + i % 2, i + 1);
            return std::tuple(Bytes(Memory.VideoRam, Memory.VideoRam + VIDEO_RAM_SIZE),
                              TileCacheStates, PPU.VramAddress);
        };
        EXPECT_TRUE(outcome(true) == outcome(false)) << int{port_setting[0]};
    }
}

TEST_F(Dma, TheDataPortsAreServed)
{
    fill(0x1000, {1, 2, 3, 4});
    transfer(0, OAMDATA, 0x1000, 4);
    EXPECT_EQ(PPU.Objects[0].PosY, 2);
    transfer(2, CGDATA, 0x1000, 4);
    EXPECT_EQ(PPU.Cgram[1], 0x0403);
    fill(0x700000, {1, 2});
    transfer(0, WMDATA, 0x700000, 2);
    EXPECT_EQ(read_word(0), 0x0201);

    // From the register shadow, where each byte sent to $2104 replaces the one read there next.
    write(OAMDATA, 0x77);
    fill(OAMADDL, {0, 0});
    transfer(0, OAMDATA, 0x002100, 6);
    EXPECT_EQ(PPU.Oam[4], 0);

    // Work RAM cannot feed itself, by any of its addresses; the port takes nothing and stays.
    for (const uint32_t source : {0x7E1002, 0x801002}) {
        fill(WMADDL, {2, 0, 0});
        transfer(0, WMDATA, source, 2);
        EXPECT_EQ(CPU.Cycles, 48); // 7 + 12 + 8 + 16 = 43
        EXPECT_EQ(read_word(2), 0x5555);
        EXPECT_EQ(PPU.WramAddress, 2u);
    }
    // The other way each byte is written: the port's, which does not move on.
    fill(0x7E0040, {0x42, 0x43});
    fill(WMADDL, {0x40, 0, 0});
    transfer(0x80, WMDATA, 0x7E2000, 3);
    EXPECT_EQ(Bytes(&Memory.WorkRam[0x2000], &Memory.WorkRam[0x2004]),
              (Bytes{0x42, 0x42, 0x42, 0x55}));
    EXPECT_EQ(PPU.WramAddress, 0x40u);
    EXPECT_EQ(read_word(0x4302), 0x2003);

    write(CGADD, 0);
    transfer(0x80, RDCGRAM, 0x7F0000, 4);
    EXPECT_EQ(CPU.Cycles, 64) << "the other way takes as long"; // 7 + 12 + 8 + 32 = 59
    EXPECT_EQ(read_word(0x7F0002), 0x0403);
}

// The object table and the palette take a transfer from work RAM as a run of bytes, and one from
// battery RAM a byte at a time. Both must leave everything as each byte would, the picture of the
// lines pending when it starts included.
TEST_F(Dma, ThePortsTakeARunAsTheyTakeEachOfItsBytes)
{
    struct Case {
        const char *what;
        uint16_t port;
        uint16_t address; // OAMADDH in the high byte, OAMADDL or CGADD in the low
        uint8_t lead;     // bytes written to the port by the processor first
        bool low_last;    // OAMADDL written after OAMADDH, which leaves the phase at 2
        uint16_t count;
    };
    for (const auto &[what, port, address, lead, low_last, count] :
         {Case{"the whole table", OAMDATA, 0x0000, 0, false, 544},
          {"an odd start into the high table", OAMDATA, 0x00F0, 1, false, 71},
          {"the high table wrapping", OAMDATA, 0x01F8, 0, false, 40},
          {"an odd start in the high table", OAMDATA, 0x01FE, 1, false, 9},
          {"after the low address alone", OAMDATA, 0x0040, 0, true, 30},
          {"priority rotation", OAMDATA, 0x8010, 0, false, 64},
          {"priority rotation, odd", OAMDATA, 0x8011, 1, true, 63},
          {"the whole palette", CGDATA, 0x00, 0, false, 512},
          {"an odd start, wrapping", CGDATA, 0xF0, 1, false, 45},
          {"one byte", CGDATA, 0x00, 1, false, 1}}) {
        const auto outcome = [&](uint32_t source) {
            load();
            write(0x7F0000, 0xA5);
            fill(VMAIN, {0x80, 0, 0});
            transfer(0x09, VMDATAL, 0x7F0000, 0); // striped tiles everywhere
            test::SomeBytes some_byte;
            test::show_random_objects(some_byte);
            Bytes bytes(count);
            std::generate(bytes.begin(), bytes.end(), std::ref(some_byte));
            fill(source, bytes);

            // Lines 1 to 98 are pending, and the backdrop changes after line 49.
            for (const int line : {50, 100}) {
                while (CPU.VCounter != line) {
                    CPU.Cycles = CPU.NextEventCycle;
                    MvxDoHBlankProcessing();
                }
                if (line == 50) {
                    write(CGADD, 0);
                    write(CGDATA, 0x1F);
                }
            }
            if (port == OAMDATA && low_last)
                fill(OAMADDH, {uint8_t(address >> 8), uint8_t(address)});
            else if (port == OAMDATA)
                fill(OAMADDL, {uint8_t(address), uint8_t(address >> 8)});
            else
                write(CGADD, address);
            for (int i = 0; i < lead; ++i)
                write(port, 0x33);
            transfer(0, port, source, count);

            const auto ports =
                std::tuple(PPU.Oam, test::decoded_objects(), PPU.OamAddress, PPU.OamByteFlip,
                           PPU.OamWriteLatch, PPU.FirstSprite, IPPU.ObjChanged, shadow(OAMDATA),
                           PPU.Cgram, PPU.CgramAddress, PPU.CgramSecondByte, shadow(CGDATA));
            const auto lines = std::tuple(IPPU.PreviousLine, IPPU.CurrentLine, IPPU.LookChangeLine);
            while (CPU.VCounter != 0) { // to the end of the frame, which draws the rest
                CPU.Cycles = CPU.NextEventCycle;
                MvxDoHBlankProcessing();
            }
            return std::tuple(ports, lines, test::shown_picture());
        };
        const auto by_run = outcome(0x7E1000);
        const auto by_byte = outcome(0x700000);
        EXPECT_TRUE(std::get<0>(by_run) == std::get<0>(by_byte)) << what;
        EXPECT_EQ(std::get<1>(by_run), std::get<1>(by_byte)) << what;
        EXPECT_TRUE(std::get<2>(by_run) == std::get<2>(by_byte)) << what;
    }
}

TEST_F(Dma, TheBeamMovesOnDuringALongTransfer)
{
    write(SETINI, SETINI_INTERLACE); // which has no short line, so all lines are alike
    transfer(0x09, VMDATAL, 0x1000, 0);
    EXPECT_EQ(elapsed(), back_on_fetches(held_by_refreshes(0, next_dma_tick(0) + TRANSFER +
                                                                  CHANNEL + 8 * 65536)));
    EXPECT_EQ(Memory.VideoRam[0xFFFE], 0x55);

    // Channels that were never set up take their time but send nothing. The next transfer starts
    // on the next tick of the DMA's clock after the write to $420B; some 400 lines on, the
    // processor still comes back in whole fetches from where it stopped.
    const int32_t before = elapsed();
    const int32_t written = CPU.Cycles + FAST_CYCLE;
    const int32_t to_tick = next_dma_tick(written) - written;
    write_mdmaen(6);
    EXPECT_EQ(elapsed() - before,
              FAST_CYCLE +
                  back_on_fetches(held_by_refreshes(
                      before + FAST_CYCLE, to_tick + TRANSFER + 2 * (CHANNEL + 8 * 65535))));
    EXPECT_EQ(shadow(0x21FF), 0);
}

// A transfer holds the bus from the write to $420B to its last byte, inside the writing
// instruction, and the events that it passes come at their moments: from cycle 27 on (the DMA
// clock's first tick after the write at 7, 12 to take the bus and 8 for the channel), through the
// refreshes that hold it, into line 2. Only a frame's end, which the main loop has to see, leaves
// the rest of a transfer to it.
TEST_F(Dma, ATransferEndsInsideTheWriteThatStartsIt)
{
    program(0, WMDATA, 0x701000, 400);
    CPU.Cycles = -FAST_CYCLE;
    start_dma(1); // as the processor writes it, which charges its bus cycle after
    EXPECT_FALSE(CPU.Flags & DMA_RUNNING_FLAG);
    EXPECT_EQ(CPU.VCounter, 2);
    EXPECT_EQ(PPU.WramAddress, 400u);
    EXPECT_EQ(read_word(0x4305), 0);

    program(0, WMDATA, 0x701000, 4000);
    CPU.VCounter = frame_lines() - 1;
    CPU.Cycles = -FAST_CYCLE;
    CPU.NextEventKind = EVENT_REFRESH;
    CPU.NextEventCycle = REFRESH_START;
    start_dma(1);
    EXPECT_TRUE(CPU.Flags & FRAME_DONE_FLAG);
    EXPECT_TRUE(CPU.Flags & DMA_RUNNING_FLAG);
    EXPECT_EQ(CPU.VCounter, 0);
    CPU.Flags &= ~FRAME_DONE_FLAG;
    finish_transfers();
    EXPECT_EQ(PPU.WramAddress, 4400u);
}

// HDMA has the channels that it runs, at a line or at the frame's start. The other channels wait
// for it and go on.
TEST_F(Dma, HdmaEndsTheTransfersOfItsChannels)
{
    struct Case {
        const char *what;
        uint8_t hdma;
        int32_t line;
        uint16_t sent_by_first, sent_by_second;
    };
    const int32_t last_line = lines_per_frame() - 1;
    for (const auto &[what, hdma, line, sent_by_first, sent_by_second] :
         {Case{"none", 0, 0, 1000, 1000},
          {"the first, as it moves", 1, 0, 135, 1000},
          {"the second, as it waits", 2, 0, 1000, 0},
          {"the second, at the frame's start", 2, last_line, 1000, 0}}) {
        // The bytes at $70:1000, where the transfers begin and HDMA finds its tables, end a table,
        // which HDMA reads after the last line of an entry.
        fill(WMADDL, {0, 0, 0});
        write(0x701000, 0);
        for (const uint8_t channel : {0, 1, 2})
            fill(0x4300 + 16 * channel,
                 {0, WMDATA & 0xFF, 0, 0x10, 0x70, 0xE8, 0x03, 0, 0, 0x10, 1});
        write(HDMAEN, hdma);
        IPPU.HdmaChannels = line == 0 ? hdma : 0;
        CPU.VCounter = line;
        CPU.NextEventKind = EVENT_HBLANK_START;
        CPU.NextEventCycle = hdma_moment();
        start(7);

        const uint16_t sent[] = {sent_by_first, sent_by_second, 1000};
        for (const uint8_t channel : {0, 1, 2}) {
            const bool ended = sent[channel] == 1000 || (hdma & 1 << channel) == 0;
            EXPECT_EQ(read_word(0x4302 + 16 * channel), 0x1000 + sent[channel]) << what;
            EXPECT_EQ(read_word(0x4305 + 16 * channel), ended ? 0 : 1000 - sent[channel]) << what;
        }
        EXPECT_EQ(PPU.WramAddress, uint32_t(sent_by_first + sent_by_second + 1000)) << what;
    }
}

// HDMA that comes during a transfer takes the bus at the DMA clock's first tick after the byte in
// progress, whatever the processor's fetches, which wait: a channel that reads the counters'
// latch latches the same dot with fetches of 6 as of 8.
TEST_F(Dma, HdmaComesBetweenTheBytesOfATransfer)
{
    for (int32_t written = 0; written < 16; written += 2) {
        uint16_t latched[2];
        for (const int32_t fetch : {SLOW_CYCLE, FAST_CYCLE}) {
            write(0x701000, 0x81); // one line, from $2137 into the table
            fill(0x4310, {0x80, SLHV & 0xFF, 0x00, 0x10, 0x70});
            write(0x431A, 0);
            write(HDMAEN, 2);
            IPPU.HdmaChannels = 2;
            DMA[1].HdmaLineCount = 0x81;
            DMA[1].HdmaDoTransfer = true;
            DMA[1].TableAddress = 0x1001;
            program(0, WMDATA, 0x701000, 300); // across the line's HDMA
            CPU.VCounter = 10;
            CPU.NextEventKind = EVENT_HBLANK_START;
            CPU.NextEventCycle = hdma_moment();
            CPU.FetchSpeed = fetch;
            CPU.Cycles = 1000 + written - FAST_CYCLE;
            write_mdmaen(1);
            latched[fetch == FAST_CYCLE] = PPU.HCounterLatched;
        }
        EXPECT_EQ(latched[1], latched[0]) << written;
    }
    CPU.FetchSpeed = SLOW_CYCLE;
}

TEST_F(Dma, HdmaFollowsItsTable)
{
    fill(0x1000, {0x02, 1, 2, 0x82, 3, 4, 5, 6, 0x00});
    const std::vector<Bytes> expected{{1, 2, 0, 0}, {1, 2, 0, 0}, {3, 4, 0, 0}, {5, 6, 0, 0}};
    EXPECT_EQ(hdma_lines(1, 0x1000), expected);

    // The same from a mirror of battery RAM, and indirectly from the end of a bank.
    fill(0x701FFE, {0x02, 1, 2, 0x82, 3, 4, 5, 6, 0x00});
    EXPECT_EQ(hdma_lines(1, 0x713FFE), expected);
    fill(0x1100, {0x02, 0x00, 0x20, 0x82, 0xFE, 0xFF, 0x00});
    fill(0x7F2000, {1, 2});
    fill(0x7FFFFE, {3, 4});
    fill(0x7F0000, {5, 6});
    write(0x4307, 0x7F);
    EXPECT_EQ(hdma_lines(0x41, 0x1100), expected);

    // A line of four bytes that the bank's end divides, wherever it does.
    for (const uint16_t start : {0xFFFC, 0xFFFD, 0xFFFE, 0xFFFF}) {
        fill(0x1200, {0x01, uint8_t(start), uint8_t(start >> 8), 0x00});
        for (uint16_t i = 0; i < 4; ++i)
            fill(0x7F0000 + uint16_t(start + i), {uint8_t(0x11 * (i + 1))});
        const std::vector<Bytes> line{{0x22, 0x44, 0, 0}};
        EXPECT_EQ(hdma_lines(0x43, 0x1200), line) << start;
    }

    fill(0x1000, {0x80, 1, 2, 3, 4, 0x00});
    EXPECT_EQ(hdma_lines(4, 0x1000), std::vector(128, Bytes{1, 2, 3, 4}));
    EXPECT_EQ(hdma_lines(5, 0x1000).at(0), (Bytes{3, 4, 0, 0}));
    EXPECT_EQ(hdma_lines(3, 0x1000).at(0), (Bytes{2, 4, 0, 0}));
}

// A channel that goes on sending its lines from memory follows a change of its mode at once, wraps
// within its bank, and reads what the bus gives where its table runs on into other memory.
TEST_F(Dma, HdmaLinesFollowTheirModeAndTheirMemory)
{
    fill(0x1000, {0x83, 1, 2, 3, 4, 0x00});
    program(0x01, WH0, 0x1000);
    fill(WH0, {0, 0, 0, 0});
    write(HDMAEN, 1);
    MvxStartHDMA();
    std::vector<Bytes> lines;
    for (uint8_t running = IPPU.HdmaChannels; running;) {
        running = MvxDoHDMA(running);
        lines.emplace_back(&shadow(WH0), &shadow(WH0) + 4);
        write(0x4300, 0x00); // one byte a line from the second on
    }
    EXPECT_EQ(lines, (std::vector<Bytes>{{1, 2, 0, 0}, {3, 2, 0, 0}, {4, 2, 0, 0}}));

    fill(0x7EFFFA, {0x83, 1, 2, 3, 4, 5});
    fill(0x7E0000, {6, 0x00});
    EXPECT_EQ(hdma_lines(0x01, 0x7EFFFA),
              (std::vector<Bytes>{{1, 2, 0, 0}, {3, 4, 0, 0}, {5, 6, 0, 0}}));

    // From work RAM on into the registers' block, which a transfer reads in the register shadow.
    fill(0x1FFC, {0x81, 0x11, 0x81, 0x22});
    fill(0x7E2000, {0x01, 0x99, 0x00}); // what work RAM holds beyond
    shadow(0x2001) = 0x44;
    EXPECT_EQ(hdma_lines(0x00, 0x001FFC).at(2), (Bytes{0x44, 0, 0, 0}));
}

// HDMA gives the palette two bytes in turn from memory as one colour, and from battery RAM a byte
// at a time; both must come to the same on every line. Channel 0 sends one byte a line, so that
// channel 1's pairs meet both phases; channel 2 sets the address before its pair.
TEST_F(Dma, HdmaGivesThePaletteAColourAsItsBytesWould)
{
    const auto lines = [this](uint32_t tables) {
        load();
        std::mt19937 random(3);
        const auto some = [&random](std::initializer_list<uint8_t> bytes) {
            return bytes.begin()[random() % bytes.size()];
        };
        const uint8_t bytes_per_line[] = {1, 2, 4};
        for (uint8_t channel = 0; channel < 3; ++channel) {
            const uint32_t table = tables + 0x400 * channel;
            Bytes entries;
            for (int line = 0; line < 60; ++line) {
                entries.push_back(1);
                for (int i = 0; i < bytes_per_line[channel]; ++i)
                    entries.push_back(channel == 2 && i < 2 ? some({0, 1, 2})
                                                            : some({0, 0x1F, 0xFF}));
            }
            entries.push_back(0);
            fill(table, entries);
            const uint8_t mode = std::array{0, 2, 3}[channel];
            const uint8_t port = channel == 2 ? CGADD & 0xFF : CGDATA & 0xFF;
            fill(0x4300 + 16 * channel,
                 {mode, port, uint8_t(table), uint8_t(table >> 8), uint8_t(table >> 16)});
        }
        std::vector<
            std::tuple<std::array<uint16_t, 3>, uint8_t, bool, uint8_t, int32_t, int32_t, int32_t>>
            seen;
        const auto next_event = [] {
            CPU.Cycles = CPU.NextEventCycle;
            MvxDoHBlankProcessing();
        };
        while (CPU.VCounter != 230)
            next_event();
        write(HDMAEN, 7); // from the next frame on
        while (CPU.VCounter != lines_per_frame() - 1)
            next_event();
        while (seen.size() < size_t(2 * lines_per_frame())) {
            next_event();
            seen.emplace_back(std::array{PPU.Cgram[0], PPU.Cgram[1], PPU.Cgram[2]},
                              PPU.CgramAddress, PPU.CgramSecondByte, shadow(CGDATA),
                              IPPU.PreviousLine, IPPU.CurrentLine, IPPU.LookChangeLine);
        }
        return seen;
    };
    EXPECT_TRUE(lines(0x7E2000) == lines(0x700000));

    // Data in the register shadow, where the first byte for $2122 replaces the second, or is the
    // byte that it replaces there.
    write(CGDATA, {0x11, 0x22});
    write(CGADD, 5);
    write_colour(&shadow(CGADD));
    EXPECT_EQ(PPU.Cgram[5], 0x0505);
    write(W12SEL, 0x33);
    write_colour(&shadow(CGDATA));
    EXPECT_EQ(PPU.Cgram[6], 0x3305);
}

// A line on which no channel runs has no event for HDMA. A channel that $420C starts after the
// refresh still sends its data in that line's H-blank, also where the H timer's event comes
// between.
TEST_F(Dma, HdmaStartedLateInALineComesInItsHblank)
{
    for (const bool timer : {false, true}) {
        fill(0x1000, {0x85, 0x11, 0x22, 0x33, 0x44, 0x55, 0x00});
        program(0, WH0, 0x1000);
        write(WH0, 0);
        write(HDMAEN, 1);
        MvxStartHDMA();
        write(HDMAEN, 0); // the channel waits where it stands
        fill(HTIMEL, {200, 0});
        write(NMITIMEN, timer ? NMITIMEN_HTIMER : 0);
        CPU.VCounter = 100;
        CPU.Cycles = REFRESH_START;
        set_next_event(EVENT_REFRESH, REFRESH_START);
        MvxDoHBlankProcessing();
        EXPECT_NE(CPU.NextEventKind, EVENT_HBLANK_START) << timer;
        CPU.Cycles = 700;
        write(HDMAEN, 1);
        while (CPU.VCounter == 100 && shadow(WH0) == 0) {
            CPU.Cycles = std::max(CPU.Cycles, CPU.NextEventCycle);
            MvxDoHBlankProcessing();
        }
        EXPECT_EQ(CPU.VCounter, 100) << timer;
        EXPECT_EQ(shadow(WH0), 0x11) << timer;
        EXPECT_EQ(CPU.IrqSources != 0, timer);
        write(NMITIMEN, 0);
    }
}

// The DMA's clock ticks every 8 cycles from power-on, so a line of 1364 cycles moves the ticks by
// 4 and the short line of 1360 not at all; its ticks fall between the processor's bus cycles.
TEST_F(Dma, TheDmaClockRunsOnAcrossLines)
{
    EXPECT_EQ(DmaClockAtLineStart, DMA_CLOCK_AT_RESET);
    struct Step {
        int32_t line_cycles;
        uint8_t after;
        int32_t tick_from_1104;
    };
    DmaClockAtLineStart = 1;
    for (const auto [line_cycles, after, tick] :
         {Step{1364, 5, 1107}, {1364, 1, 1111}, {1360, 1, 1111}, {1364, 5, 1107}}) {
        pass_line_on_dma_clock(line_cycles);
        EXPECT_EQ(DmaClockAtLineStart, after) << line_cycles;
        EXPECT_EQ(next_dma_tick(1104), tick) << line_cycles;
    }
    DmaClockAtLineStart = 0;
    EXPECT_EQ(next_dma_tick(1104), 1104);
}

// Once the processor has stopped for it, HDMA takes the bus on the DMA clock's next tick and
// needs 10 + 8 a channel from there; the processor's next bus cycle waits whole cycles of its own
// length from where it stopped. So the same channels cost the processor 8 cycles more on one line
// than on the next.
TEST_F(Dma, HdmaBeginsOnATickAndTheProcessorWaitsWholeCycles)
{
    const int32_t speed = CPU.FetchSpeed;
    struct Case {
        uint8_t clock; // at the line's start
        uint8_t channels;
        int32_t stopped, held;
        int32_t back;
    };
    // Ticks at ...7 or ...3.
    for (const auto [clock, channels, stopped, held, back] :
         {Case{1, 1, 1112, 8, 1112 + 32}, // 1119 + 18 = 1137
          {5, 1, 1112, 8, 1112 + 24},     // 1115 + 18 = 1133
          {5, 3, 1112, 8, 1112 + 32},     // 1115 + 26 = 1141
          {5, 3, 1112, 6, 1112 + 30},     // 1141, in cycles of 6
          {1, 7, 1112, 6, 1112 + 42},     // 1119 + 34 = 1153
          {5, 1, 1116, 8, 1116 + 32}}) {  // 1123 + 18 = 1141
        for (unsigned number = 0; number < DMA_CHANNEL_COUNT; ++number) {
            DMA[number].HdmaLineCount = 2; // no data on this line, and no new entry
            DMA[number].HdmaDoTransfer = false;
        }
        DmaClockAtLineStart = clock;
        CPU.Cycles = stopped;
        CPU.FetchSpeed = held; // of the processor's next bus cycle, which waits
        EXPECT_EQ(MvxDoHDMA(channels), channels);
        EXPECT_EQ(CPU.Cycles, back) << int{clock} << ' ' << int{channels} << ' ' << held;
    }
    CPU.FetchSpeed = speed;
}

// After a write to $420B the processor runs its next bus cycle, here the next opcode's fetch, and
// stops; the DMA takes the bus at its clock's first tick after that, and a transfer costs 12 from
// there, 8 a channel and 8 a byte. The processor's bus cycle after the fetch then waits whole
// cycles of its own length from where it stopped, as it does for HDMA: an internal operation after
// a NOP's fetch, an operand's fetch after an LDA #'s. One channel of one byte here: the tick + 28.
TEST_F(Dma, ATransferBeginsOnATickAfterTheNextBusCycle)
{
    const int32_t speed = CPU.FetchSpeed;
    struct Case {
        uint8_t clock; // at the line's start
        int32_t written, fetch;
        uint8_t opcode; // after the write
        int32_t back;   // where the bus cycle after the fetch begins
    };
    constexpr uint8_t NOP = 0xEA, LDA_IMMEDIATE = 0xA9;
    for (const auto &[clock, written, fetch, opcode, back] :
         {Case{0, 0, 8, LDA_IMMEDIATE, 40}, // stopped at 8, a tick there: 36
          {0, 0, 8, NOP, 38},               // 36, in cycles of 6 from 8
          {0, 0, 6, NOP, 36},               // stopped at 6, a tick at 8: 36
          {1, 0, 8, LDA_IMMEDIATE, 48},     // a tick at 15: 43
          {1, 0, 8, NOP, 44},
          {4, 0, 8, LDA_IMMEDIATE, 40},  // at 12: 40, a whole number of fetches
          {7, 0, 8, LDA_IMMEDIATE, 40},  // at 9: 37
          {1, 10, 8, LDA_IMMEDIATE, 58}, // stopped at 18, a tick at 23: 51
          {1, 10, 6, NOP, 52}}) {        // stopped at 16: 51
        program(0, WMDATA, 0x701000, 1);
        fill(0x0000, {opcode});
        MvxSetPCBase(0x000000);
        DmaClockAtLineStart = clock;
        CPU.FetchSpeed = fetch;
        CPU.Cycles = written - FAST_CYCLE;
        write_mdmaen(1);
        EXPECT_EQ(CPU.Cycles + fetch, back)
            << int{clock} << ' ' << written << ' ' << fetch << ' ' << int{opcode};
    }
    CPU.FetchSpeed = speed;
}

// A frame's first event is HDMA's set-up, asked for 6 dots into line 0, before the refresh; the
// channels that $420C enables by then are set up.
TEST_F(Dma, HdmaIsSetUpEarlyInTheFramesFirstLine)
{
    fill(0x1000, {0x05, 0x11, 0x00});
    program(0, WH0, 0x1000);
    CPU.VCounter = frame_lines() - 1;
    CPU.Cycles = current_line_cycles();
    CPU.NextEventKind = EVENT_LINE_END;
    CPU.NextEventCycle = CPU.Cycles;
    MvxDoHBlankProcessing();
    ASSERT_EQ(CPU.VCounter, 0);
    EXPECT_TRUE(HdmaSetUpDue);
    EXPECT_EQ(CPU.NextEventKind, EVENT_HBLANK_START);
    EXPECT_EQ(CPU.NextEventCycle, hdma_set_up_moment());
    EXPECT_LT(hdma_set_up_moment(), REFRESH_START);

    write(HDMAEN, 1); // in time
    CPU.Cycles = hdma_set_up_moment();
    MvxDoHBlankProcessing();
    EXPECT_FALSE(HdmaSetUpDue);
    EXPECT_EQ(IPPU.HdmaChannels, 1);
    EXPECT_EQ(DMA[0].HdmaLineCount, 0x05);
    EXPECT_EQ(CPU.NextEventKind, EVENT_REFRESH);
    EXPECT_EQ(CPU.NextEventCycle, REFRESH_START);
}

// 10 cycles for HDMA to begin, from the DMA clock's first tick after the processor stopped, 8 for
// each channel, 8 for each byte, 16 for an indirect address; the line that ends an indirect table
// reads one byte of its address. The processor waits whole cycles of its next bus cycle, here of
// 6, from where it stopped: here at 30 and 1110, with ticks at 31 and 1111.
TEST_F(Dma, HdmaIsChargedAndRefusesVideoRam)
{
    fill(0x1000, {0x01, 0x00, 0x11, 0x00});
    program(0x41, WH0, 0x1000);
    write(HDMAEN, 1);
    const int32_t speed = CPU.FetchSpeed;
    CPU.FetchSpeed = FAST_CYCLE;
    DmaClockAtLineStart = 1;
    CPU.Cycles = 30;
    MvxStartHDMA();
    EXPECT_EQ(CPU.Cycles, 30 + 36); // 31 + 10 + 8 + 16 = 65, to the next 6
    CPU.Cycles = 1110;
    MvxDoHDMA(1);
    EXPECT_EQ(CPU.Cycles, 1110 + 48); // 1111 + 10 + 8 + 2 * 8 + 8 = 1153, to the next 6
    CPU.FetchSpeed = speed;

    fill(VMADDL, {0, 0});
    program(1, VMDATAL, 0x1000);
    MvxStartHDMA();
    EXPECT_EQ(IPPU.HdmaChannels, 0);
    EXPECT_EQ(Memory.VideoRam[0], 0);
}

// All that HDMA keeps of a table is in the channel's registers, which read as it stands after
// the frame's set-up and after each line.
TEST_F(Dma, HdmaKeepsItsPlaceInItsRegisters)
{
    struct Walk {
        const char *what;
        uint8_t control;
        Bytes table;                  // at $1000; indirect data in bank $7E
        std::vector<uint64_t> states; // $43x5/6, $43x8/9 and $43xA: after set-up, each line
        std::vector<uint8_t> sent;    // to WH0 after each line
    };
    // clang-format off
    const Walk walks[] = {
        {"direct", 0x00, {0x02, 0xAA, 0x81, 0xBB, 0x00},
         {0xFFFF1001'02, 0xFFFF1002'01, 0xFFFF1003'81, 0xFFFF1005'00}, {0xAA, 0xAA, 0xBB}},
        {"repeated", 0x00, {0x82, 0xAA, 0xBB, 0x00},
         {0xFFFF1001'82, 0xFFFF1002'81, 0xFFFF1004'00}, {0xAA, 0xBB}},
        {"128 lines, of which the first sends", 0x00, {0x80, 0xAA, 0x00},
         {0xFFFF1001'80, 0xFFFF1002'7F, 0xFFFF1002'7E, 0xFFFF1002'7D, 0xFFFF1002'7C},
         {0xAA, 0xAA, 0xAA, 0xAA}},
        {"indirect", 0x40, {0x01, 0x00, 0x20, 0x00, 0x30},
         {0x20001003'01, 0x30001005'00}, {0x11}},
        {"indirect, repeated", 0x40, {0x82, 0x00, 0x20, 0x01, 0x00, 0x21, 0x00, 0x00},
         {0x20001003'82, 0x20011003'81, 0x21001006'01, 0x00001008'00}, {0x11, 0x22, 0x33}},
        {"empty", 0x00, {0x00}, {0xFFFF1001'00}, {}},
        {"empty, indirect", 0x40, {0x00, 0x40}, {0x40001002'00}, {}},
    };
    // clang-format on
    fill(0x7E2000, {0x11, 0x22});
    fill(0x7E2100, {0x33});
    for (const Walk &walk : walks) {
        SCOPED_TRACE(walk.what);
        fill(0x1000, walk.table);
        write(WH0, 0);
        program(walk.control, WH0, 0x1000, 0xFFFF);
        fill(0x4307, {0x7E, 0xFF, 0xFF, 0x55});
        write(HDMAEN, 1);
        MvxStartHDMA();
        const auto state = [] {
            return uint64_t(read_word(0x4305)) << 24 | read_word(0x4308) << 8 | read(0x430A);
        };
        std::vector<uint64_t> states{state()};
        std::vector<uint8_t> sent;
        for (uint8_t running = IPPU.HdmaChannels; running && sent.size() < 4;) {
            running = MvxDoHDMA(running);
            states.push_back(state());
            sent.push_back(shadow(WH0));
        }
        EXPECT_EQ(states, walk.states);
        EXPECT_EQ(sent, walk.sent);
    }
}

// A general transfer on a channel counts down the register that is also the channel's indirect
// address: its HDMA's next line reads from where the count was left.
TEST_F(Dma, HdmaReadsFromWhereAGeneralTransferLeftItsAddress)
{
    fill(0x1000, {0x83, 0x00, 0x20, 0x00}); // three lines from $7E:2000
    fill(0x7E0000, {0x66});
    fill(0x7E0010, {0x55, 0x77});
    program(0x40, WH0, 0x1000);
    write(0x4307, 0x7E);
    write(HDMAEN, 1);
    MvxStartHDMA();
    MvxDoHDMA(1);
    fill(0x4305, {0x10, 0x00}); // the address, and the count of the transfer after the next line
    MvxDoHDMA(1);
    EXPECT_EQ(shadow(WH0), 0x55);
    start(1); // 0x11 bytes, to none left
    ASSERT_EQ(read_word(0x4305), 0);
    MvxDoHDMA(1);
    EXPECT_EQ(shadow(WH0), 0x66);
}

// A program may change the counter: 0 goes round to $FF, whose top bit sends data on each line. A
// channel enabled after the frame's set-up goes on from its registers, and that set-up leaves no
// channel with data to send, whether or not any is on.
TEST_F(Dma, HdmaGoesOnFromItsRegistersAsAProgramLeavesThem)
{
    fill(0x1000, {0x02, 0xAA, 0xBB, 0xCC, 0xDD, 0x00});
    program(0, WH0, 0x1000);
    write(HDMAEN, 1);
    MvxStartHDMA();
    write(0x430A, 0);
    EXPECT_EQ(MvxDoHDMA(1), 1);
    EXPECT_EQ(read(0x430A), 0xFF);
    MvxDoHDMA(1);
    EXPECT_EQ(shadow(WH0), 0xBB) << "sent, as the top bit says";
    EXPECT_EQ(read(0x430A), 0xFE);

    write(HDMAEN, 0);
    MvxStartHDMA();
    write(WH0, 0);
    write(0x430A, 0x03);
    write(HDMAEN, 1);
    EXPECT_EQ(MvxDoHDMA(IPPU.HdmaChannels), 1);
    EXPECT_EQ(shadow(WH0), 0) << "no data to send yet";
    MvxDoHDMA(1);
    MvxDoHDMA(1); // its count runs out: the next entry, from where the table stands
    EXPECT_EQ(read_word(0x4308), 0x1004);
    EXPECT_EQ(shadow(WH0), 0);
    EXPECT_EQ(read(0x430A), 0xCC);
}

// HDMA reads leave their bytes on the processor's bus; from the B bus it writes memory.
TEST_F(Dma, HdmaReadsTheBusesAsTheyAre)
{
    fill(0x1000, {0x02, 0x5A, 0x00});
    program(0, WH0, 0x1000);
    write(HDMAEN, 1);
    MvxStartHDMA();
    EXPECT_EQ(OpenBus, 0x02);
    MvxDoHDMA(1);
    EXPECT_EQ(OpenBus, 0x5A);
    MvxDoHDMA(1);
    EXPECT_EQ(OpenBus, 0x00) << "the table's end";

    write(M7MATRIXA, {0x02, 0x00}); // the product of $211B and $211C reads at $2134
    write(M7MATRIXB, 0x03);
    fill(0x7E1000, {0x01, 0x00, 0x00, 0x00});
    program(0x81, MPYL, 0x7E1000);
    MvxStartHDMA();
    MvxDoHDMA(1);
    EXPECT_EQ(read_word(0x7E1001), 0x0006);
}

TEST_F(Dma, TheSpc7110PortIsReadInBulk)
{
    load({.header = 0xFFB0, .map_mode = 0x3A, .chip_type = 0xF5});
    s7r.output_buffer[0xFFFF] = 1;
    s7r.output_buffer[0] = 2;
    s7r.unit_size = 2;
    spc7110_register(SPC7110_OFFSET) = 4;
    s7r.output_position = 0xFFF7;
    EXPECT_EQ(via_vram(0x09, 0x004800, 2), (Bytes{1, 2}));
    EXPECT_EQ(read_word(0x4302), 0x4800);
    EXPECT_EQ(s7r.output_position, 0xFFF9);
    EXPECT_EQ(spc7110_register(SPC7110_COUNTER), 0xFE);

    fill(0x7E4800, {3, 4});
    EXPECT_EQ(via_vram(0x01, 0x7E4800, 2), (Bytes{3, 4})) << "work RAM is no port";
}

TEST_F(Dma, TheSa1TurnsItsBitmapIntoTiles)
{
    load({.map_mode = 0x23, .chip_type = 0x35, .ram_size = 7});
    const auto colour_at = [](int x, int y) { return (x * 7 + y * 13 + x * y) & 0xFF; };
    for (const auto &[format, depth] : {std::pair{0, 8}, {1, 4}, {2, 2}}) {
        // A bitmap of four characters by two, in the second bank of BW-RAM.
        std::fill_n(Memory.SaveRam, SAVE_RAM_SIZE, 0);
        for (int i = 0; i < 32 * 16; ++i)
            Memory.SaveRam[0x10400 + i * depth / 8] |= colour_at(i % 32, i / 32) % (1 << depth)
                                                       << i * depth % 8;
        shadow(SA1_CONVERSION_CONTROL) = 2 << 2 | format;
        SA1.char_conv_active = true;

        const int skipped = 1, size = 8 * depth;
        const Bytes tiles = via_vram(1, 0x410400 + skipped * size, (8 - skipped) * size);
        for (int i = 64 * skipped; i < 64 * 8; ++i) {
            const int tile = i / 64, x = i % 8, y = i / 8 % 8;
            int colour = 0;
            for (int plane = 0; plane < depth; ++plane)
                colour |= (tiles[(tile - skipped) * size + plane / 2 * 16 + 2 * y + plane % 2] >>
                               (7 - x) &
                           1)
                          << plane;
            ASSERT_EQ(colour, colour_at(tile % 4 * 8 + x, tile / 4 * 8 + y) % (1 << depth))
                << depth << ' ' << i;
        }
    }
}

// The scenes of our cartridge dma.s. Its backdrop is white, so that each line shows its brightness.
class DmaCartridge : public test::SnesConsole {
protected:
    static constexpr uint16_t WHITE = 0xF800 | 0x07C0 | 0x001F;
    static constexpr uint32_t NMI_COUNT = 0x700000;

    // The brightness of each line of the picture, from its left edge.
    std::vector<bool> lit_lines() const
    {
        std::vector<bool> lines;
        for (unsigned y = 0; y < height; ++y) {
            EXPECT_TRUE(pixel(0, y) == WHITE || pixel(0, y) == 0) << y;
            lines.push_back(pixel(0, y) == WHITE);
        }
        return lines;
    }

    // Runs a frame, which must be one of the console's, with one NMI and a frame's sound.
    void run_one_frame()
    {
        const uint32_t frames = ICPU.FrameCount;
        const uint16_t nmis = read_word(NMI_COUNT);
        audio_batches.clear();
        run();
        EXPECT_EQ(ICPU.FrameCount, frames + 1);
        EXPECT_LE(read_word(NMI_COUNT) - nmis, 2); // one more when an NMI waited for a transfer
        ASSERT_EQ(audio_batches.size(), 1u);
        EXPECT_NEAR(audio_batches[0], 32000 / 60.0, 1);
    }
};

// HDMA on channel 1 sets the brightness; a transfer of 64 KiB to the same register on the same
// channel, started on line 40 behind 2 KiB on channel 0, never sends a byte.
TEST_F(DmaCartridge, HdmaKeepsItsChannelFromAGeneralTransfer)
{
    load_cartridge("snes-dma-hdma");
    run(3); // the first frame begins HDMA half-way
    std::vector<bool> table(224, true);
    std::fill(table.begin() + 80, table.begin() + 160, false);
    for (int frame = 0; frame < 4; ++frame) {
        const uint16_t nmis = read_word(NMI_COUNT);
        run_one_frame();
        EXPECT_EQ(read_word(NMI_COUNT), nmis + 1);
        EXPECT_EQ(lit_lines(), table) << frame;
    }
    for (uint32_t offset = 0; offset < 0x800; offset += 0x101)
        EXPECT_EQ(read(0x7E2000 + offset), read(0x008000 + offset)) << "channel 0 did its work";
}

// An IRQ early on line 100 starts a transfer to INIDISP: 453 bytes of brightness 15, then darkness.
// At 8 cycles a byte the first dark one comes in the H-blank of line 102, so the first dark line
// is the next, the picture's line 102.
TEST_F(DmaCartridge, ATransferChangesARegisterOnTheLineThatItReaches)
{
    load_cartridge("snes-dma-lines");
    run(3);
    std::vector<bool> expected(224, true);
    std::fill(expected.begin() + 102, expected.end(), false);
    for (int frame = 0; frame < 2; ++frame) {
        run_one_frame();
        EXPECT_EQ(lit_lines(), expected);
    }
}

// Three transfers of 64 KiB in one go, each time after an NMI, run through more than four frames.
TEST_F(DmaCartridge, TransfersThatOutlastAFrameGoOnInTheNext)
{
    constexpr uint32_t REPORT = 0x700002;
    load_cartridge("snes-dma-frames");
    for (int frame = 0; frame < 16; ++frame)
        run_one_frame();
    ASSERT_GE(read_word(REPORT + 8), 2) << "transfers done";

    // From one look at the beam to the next, four frames and some lines: the three transfers, and
    // some 30 instructions of the NMI handler that waited for them and of the program around, of
    // some four bytes of slow ROM each, in the 1324 cycles of each line that the refresh leaves.
    const int lines = (read_word(REPORT + 4) - read_word(REPORT) + 262) % 262 + 4 * 262;
    const int dots = read_word(REPORT + 6) - read_word(REPORT + 2);
    constexpr int INSTRUCTIONS = 30 * 4 * 8;
    EXPECT_NEAR(lines * 1364 + dots * 4,
                (12 + 3 * (8 + 8 * 65536) + INSTRUCTIONS) * 1364.0 / (1364 - 40), INSTRUCTIONS / 2);
    EXPECT_EQ(read(0x7F0000 + 0x7FFF), read(0x018000 + 0x7FFF)) << "the copy to work RAM";
}

} // namespace
} // namespace snes
