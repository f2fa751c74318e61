#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/sound/gb_channels.h"
#include "cores/gba/sound/sound.h"
#include "cores/gba/system/dma.h"
#include "cores/gba/system/timers.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/video/line_writes.h"
#include "cores/gba/video/memory_writes.h"
#include "cores/gba/video/video.h"
#include "support/gba_console.h"

#include <array>
#include <cstring>
#include <map>
#include <random>

namespace {

using namespace gba;

constexpr uint16_t RELOAD = 3 << 5, REPEAT = 1 << 9, WORDS = 1 << 10, AT_VBLANK = 1 << 12,
                   AT_HBLANK = 2 << 12, AT_SPECIAL = 3 << 12, IRQ = 1 << 14;

constexpr uint16_t controls(uint16_t source, uint16_t destination)
{
    return source << 7 | destination << 5;
}

constexpr uint32_t ROM = 0x08000000;

class GbaDma : public test::GbaConsole {
protected:
    void SetUp() override { start(make_image(0x10000)); }
};

TEST_F(GbaDma, EveryPairOfMemoriesCopiesAsTheBusWouldUnitByUnit)
{
    // Each a few units before a place where its memory repeats or its page ends, and the
    // destinations also a few units after one, for the transfers that count down. Where nothing
    // answers, in the BIOS, a channel reads the unit it moved last; the registers have a test of
    // their own.
    constexpr uint32_t sources[] = {0x00000010, 0x0207FFF8, 0x03007FF8, 0x050003F8,
                                    0x06017FF8, 0x070003F8, 0x08007FF8, 0x0C000100};
    constexpr uint32_t destinations[] = {0x0203FFF0, 0x0300FFF0, 0x04000030, // no bits unread
                                         0x050007F0, 0x0601FFF0, 0x070007F0, 0x02040008, 0x03008008,
                                         0x05000408, 0x06018008, 0x06020008, 0x07000408};
    constexpr int steps[] = {1, -1, 0, 1};
    constexpr int UNITS = 6;
    constexpr uint32_t LEFT_ON_THE_BUS = 0xCAFEBABE, SCRATCH = 0x03004000;
    std::minstd_rand random;
    // The registers of the destination as they were stored: most of them are write-only.
    const auto stored = [](uint32_t address, int size) -> uint32_t {
        return size == 4 ? io32(address % 0x400) : io16(address % 0x400);
    };

    for (const uint32_t source : sources) {
        for (const uint32_t destination : destinations) {
            for (int variant = 0; variant < 24; ++variant) {
                if (region_of(source) == region_of(destination))
                    continue;
                // In the cartridge, the source always counts up.
                const int size = variant & 1 ? 4 : 2, to = variant / 2 % 4,
                          from = is_rom_address(source) ? 0 : variant / 8;
                const auto read = size == 4 ? read_memory32 : read_memory16;
                const uint16_t width = size == 4 ? WORDS : 0;
                const auto nth = [&](uint32_t first, int control, int unit) {
                    return first + unit * size * steps[control];
                };
                reg[REG_PC] = 0x08000000;
                for (int unit = 0; unit < UNITS; ++unit)
                    write_memory32(nth(source, from, unit), random());

                write_memory32(SCRATCH, LEFT_ON_THE_BUS);
                start_dma(3, SCRATCH, SCRATCH + 4, 1, width);

                std::map<uint32_t, uint32_t> expected;
                for (int unit = 0; unit < UNITS; ++unit)
                    expected[nth(destination, to, unit)] =
                        source < 0x4000 ? LEFT_ON_THE_BUS & (size == 4 ? ~0u : 0xFFFF)
                                        : read(nth(source, from, unit));
                start_dma(3, source, destination, UNITS, controls(from, to) | width);
                for (const auto &[address, value] : expected)
                    ASSERT_EQ(region_of(address) == REGION_IO ? stored(address, size)
                                                              : read(address),
                              value)
                        << std::hex << source << " to " << address;
                ASSERT_EQ(dma[3].source, nth(source, from, UNITS));
                ASSERT_EQ(dma[3].destination, nth(destination, to, to == DMA_RELOAD ? 0 : UNITS));
            }
        }
    }
}

TEST_F(GbaDma, InTheBitmapModesATransferMeetsVramsHoleAsTheProcessorDoes)
{
    // Mode: what 0x06010000 holds after words are moved to 0x06018000 over 0x11111111, and what
    // words moved from 0x06018000 bring.
    const struct {
        uint16_t mode;
        uint32_t at_10000, brought;
    } cases[] = {{0, 0xCAFEBABE, 0xCAFEBABE}, {3, 0x11111111, 0}, {4, 0x11111111, 0}};
    constexpr uint32_t FROM = 0x03004000, TO = 0x03004100, WORDS_MOVED = 4;
    for (const auto &entry : cases) {
        write_memory16(0x04000000, entry.mode);
        for (uint32_t word = 0; word < WORDS_MOVED; ++word) {
            write_memory32(0x06010000 + 4 * word, 0x11111111);
            write_memory32(FROM + 4 * word, 0xCAFEBABE);
            write_memory32(TO + 4 * word, 0x55555555);
        }
        reg[REG_PC] = ROM;
        start_dma(3, FROM, 0x06018000, WORDS_MOVED, WORDS);
        start_dma(3, 0x06018000, TO, WORDS_MOVED, WORDS);
        for (uint32_t word = 0; word < WORDS_MOVED; ++word) {
            EXPECT_EQ(read_memory32(0x06010000 + 4 * word), entry.at_10000) << entry.mode;
            EXPECT_EQ(read_memory32(TO + 4 * word), entry.brought) << entry.mode;
        }
    }
}

// What the registers hold and what their writes set, less what changes by itself.
// The registers, and the reference points once every write has landed: the transfer's units land
// after the processor's stores, in a line that the first of those may begin.
std::vector<uint32_t> register_state()
{
    finish_line_writes();
    std::vector<uint32_t> state(io_registers, io_registers + IO_REGISTER_FILE_SIZE / 2);
    state.insert(state.end(), std::begin(affine_reference_x), std::end(affine_reference_x));
    state.insert(state.end(), std::begin(affine_reference_y), std::end(affine_reference_y));
    return state;
}

TEST_F(GbaDma, UnitsIntoTheRegistersActAsTheProcessorsStores)
{
    // Every register but those that start transfers or halt the processor, in halfwords and words.
    constexpr uint32_t WORDS_FROM = 0x100;
    std::minstd_rand random;
    std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> values;
    for (uint16_t &value : values)
        value = random();
    const auto written = [&](uint32_t offset) {
        return offset < REG_DMA0SAD || (offset >= REG_TM0CNT_L && offset < REG_POSTFLG);
    };
    const auto by_processor = [&] {
        for (uint32_t offset = 0; offset < WORDS_FROM; offset += 2)
            if (written(offset))
                write_memory16(0x04000000 + offset, values[offset / 2]);
        for (uint32_t offset = WORDS_FROM; offset < IO_REGISTER_FILE_SIZE; offset += 4)
            if (written(offset))
                write_memory32(0x04000000 + offset,
                               values[offset / 2] | values[offset / 2 + 1] << 16);
        return register_state();
    };
    const auto by_dma = [&] {
        for (uint32_t i = 0; i < values.size(); ++i)
            write_memory16(0x02000000 + 2 * i, values[i]);
        start_dma(3, 0x02000000, 0x04000000, REG_DMA0SAD / 2);
        start_dma(3, 0x02000000 + REG_TM0CNT_L, 0x04000000 + REG_TM0CNT_L,
                  (REG_POSTFLG - REG_TM0CNT_L) / 4, WORDS);
        return register_state();
    };
    const auto expected = by_processor();
    SetUp();
    const auto state = by_dma();
    for (uint32_t i = 0; i < IO_REGISTER_FILE_SIZE / 2; ++i) {
        if (written(2 * i)) {
            EXPECT_EQ(state[i], expected[i]) << "register " << std::hex << 2 * i;
        }
    }
    EXPECT_TRUE(std::equal(state.end() - 4, state.end(), expected.end() - 4));
}

// All that register writes set, in the registers and in the records of the units behind them,
// less the channel that copies and what the time that it takes moves.
std::vector<uint8_t> machine_state()
{
    std::vector<uint8_t> state;
    const auto add = [&](const auto &object) {
        const auto *bytes = reinterpret_cast<const uint8_t *>(&object);
        state.insert(state.end(), bytes, bytes + sizeof object);
    };
    for (uint32_t offset = 0; offset < IO_REGISTER_FILE_SIZE; offset += 2) {
        if (offset < REG_DMA0SAD + 3 * DMA_STRIDE || offset >= REG_DMA0SAD + 4 * DMA_STRIDE)
            add(io16(offset));
    }
    add(affine_reference_x);
    add(affine_reference_y);
    for (timer_record record : timer) {
        record.count = 0; // the copy's own time moves the timers that it starts
        add(record);
    }
    for (uint32_t channel = 0; channel < 3; ++channel)
        add(dma[channel]);
    add(gbc_sound_channel);
    add(direct_sound_channel);
    add(sound_buffer);
    for (const uint32_t word :
         {gb_mix.gbc_sound_master_volume_left, gb_mix.gbc_sound_master_volume_right,
          gb_mix.gbc_sound_master_volume, sound_output.sound_on, uint32_t{gb_mix.gbc_sound_update},
          gbc_sound_frames_waiting, sound_output.gbc_sound_buffer_index})
        add(word);
    add(access_cycles);
    add(rom_prefetch_enabled);
    return state;
}

TEST_F(GbaDma, ARunIntoTheRegistersLeavesTheMachineAsTheProcessorsStoresDo)
{
    // The registers that a game keeps a copy of, from DISPCNT to IME, less the channel that
    // copies them; the other channels are only stopped. The same values go in twice, then some
    // of them changed, from sources aligned alike and not, across where a source repeats or a
    // page of the cartridge ends.
    static constexpr uint32_t END = REG_IME + 2, COPIER = REG_DMA0SAD + 3 * DMA_STRIDE;
    std::minstd_rand random;
    std::array<uint16_t, END / 2> values;
    for (uint16_t &value : values)
        value = static_cast<uint16_t>(random());
    for (uint32_t channel = 0; channel < 3; ++channel)
        values[(REG_DMA0CNT_H + channel * DMA_STRIDE) / 2] &= ~DMA_CONTROL_ENABLE;
    values[REG_SOUNDCNT_X / 2] |= 0x0080;
    values[REG_SOUNDCNT_H / 2] &= ~0x8800; // FIFOs that only the second pass resets
    std::array<uint16_t, END / 2> changed = values;
    for (const uint32_t offset :
         {uint32_t{REG_DISPCNT}, REG_BG2X + 2, uint32_t{REG_SOUND1CNT_H}, uint32_t{REG_SOUNDCNT_H},
          REG_WAVE_RAM + 6, uint32_t{REG_TM0CNT_H}, REG_TM0CNT_L + 8, uint32_t{REG_WAITCNT}})
        changed[offset / 2] ^= 0x8C41;

    struct placement {
        uint32_t source; // of the table; the cartridge's own content where it is ROM
        uint32_t first;  // register
    };
    const placement placements[] = {
        {0x02000000, REG_DISPCNT},  {0x02000002, REG_DISPCNT}, {0x0203FF80, REG_DISPCNT},
        {0x03007F02, REG_DISPSTAT}, {0x08007E40, REG_DISPCNT}, {0x0800FF00, REG_DISPCNT},
        {0x05000000, REG_DISPSTAT},
    };
    const auto runs = [](uint32_t first) {
        return std::array{std::pair{first, COPIER}, std::pair{COPIER + DMA_STRIDE, END}};
    };
    for (const auto &[source, first] : placements) {
        const bool is_rom = region_of(source) >= REGION_ROM;
        const auto put = [&](const std::array<uint16_t, END / 2> &table) {
            for (uint32_t offset = first; offset < END && !is_rom; offset += 2)
                write_memory16(source + offset - first, table[offset / 2]);
        };
        // Time stands at the end of a slice used up, and is put back there after each copy, so
        // that the copy's own cycles do not move the sound that it restarts.
        const auto used_up = [] { timing_loop.slice_cycles_left = INT32_MIN / 2; };
        const auto by_processor = [&] {
            used_up();
            for (const auto &table : {values, values, changed}) {
                put(table);
                for (const auto &[from, to] : runs(first)) {
                    for (uint32_t offset = from; offset < to; offset += 2)
                        write_io(offset, read_memory16(source + offset - first));
                }
            }
            return machine_state();
        };
        const auto by_dma = [&] {
            used_up();
            for (const auto &table : {values, values, changed}) {
                put(table);
                for (const auto &[from, to] : runs(first)) {
                    start_dma(3, source + from - first, 0x04000000 + from, (to - from) / 2);
                    used_up();
                }
            }
            return machine_state();
        };
        SetUp();
        const auto expected = by_processor();
        SetUp();
        EXPECT_TRUE(by_dma() == expected) << std::hex << "from " << source;
    }
}

TEST_F(GbaDma, ARunSetsTheReferencePointsOfTheRegistersThatItWritesAlone)
{
    for (uint32_t offset = 0; offset < 16; offset += 2)
        write_memory16(0x02000000 + offset, static_cast<uint16_t>(0x0111 * (offset + 1)));
    const struct {
        uint32_t first, units;
        std::array<bool, 4> set; // BG2X, BG2Y, BG3X, BG3Y
    } cases[] = {
        {REG_BG0HOFS, 8, {false, false, false, false}}, {REG_BG2Y, 2, {false, true, false, false}},
        {REG_BG2Y + 2, 1, {false, true, false, false}}, {REG_BG3Y, 1, {false, false, false, true}},
        {REG_BG3X + 2, 4, {false, false, true, true}},  {REG_BG2PA, 6, {true, false, false, false}},
        {REG_BG2PA, 8, {true, true, false, false}},
    };
    for (const auto &entry : cases) {
        // Where the renderer has moved them to.
        affine_reference_x[0] = affine_reference_y[0] = affine_reference_x[1] =
            affine_reference_y[1] = -1;
        start_dma(3, 0x02000000, 0x04000000 + entry.first, static_cast<uint16_t>(entry.units));
        finish_line_writes(); // they wait for the line being drawn, which began before them
        const int32_t points[] = {affine_reference_x[0], affine_reference_y[0],
                                  affine_reference_x[1], affine_reference_y[1]};
        for (uint32_t index = 0; index < 4; ++index) {
            const uint32_t word = REG_BG2X + index % 2 * 4 + index / 2 * BG_AFFINE_STRIDE;
            EXPECT_EQ(points[index], entry.set[index] ? sign_extend(io32(word), 28) : -1)
                << std::hex << entry.first << " " << word;
        }
    }
}

TEST_F(GbaDma, UnitsOntoOneRegisterEachActWhereItHasAnEffect)
{
    constexpr uint16_t FIXED = controls(DMA_INCREMENT, DMA_FIXED);
    for (uint16_t unit = 0; unit < 4; ++unit)
        write_memory16(0x02000000 + 2 * unit, 1 << unit);
    start_dma(3, 0x02000000, 0x04000000 + REG_BG0HOFS, 4, FIXED);
    EXPECT_EQ(io16(REG_BG0HOFS), 8);
    EXPECT_EQ(dma[3].source, 0x02000008u);

    io16(REG_IF) = 0x000F; // each unit acknowledges its own request
    start_dma(3, 0x02000000, 0x04000000 + REG_IF, 4, FIXED);
    EXPECT_EQ(io16(REG_IF), 0);
}

TEST_F(GbaDma, NothingAboveTheRegistersIsARegister)
{
    constexpr uint32_t DISPCNT_VALUE = 0x1F40;
    for (const uint32_t destination : {0x04000400u, 0x04000800u, 0x04000C00u, 0x04010000u}) {
        for (const uint16_t control : {uint16_t{0}, WORDS}) {
            write_memory16(0x04000000 + REG_DISPCNT, DISPCNT_VALUE);
            for (uint32_t offset = 0; offset < 16; offset += 4)
                write_memory32(0x02000000 + offset, 0x00200020);
            start_dma(3, 0x02000000, destination, 4, control);
            EXPECT_EQ(io16(REG_DISPCNT), DISPCNT_VALUE) << std::hex << destination;
            EXPECT_EQ(dma[3].destination, destination + (control ? 16 : 8));
        }
    }
    // A run that crosses the end writes what lies below it.
    write_memory32(0x02000000, 0x12345678);
    start_dma(3, 0x02000000, 0x040003FC, 4, WORDS);
    EXPECT_EQ(io32(0x3FC), 0x12345678u);
    EXPECT_EQ(io16(REG_DISPCNT), DISPCNT_VALUE);
}

TEST_F(GbaDma, ADestinationThatLeavesItsRegionGoesOnInTheNext)
{
    constexpr uint32_t FROM = ROM + 0x100;
    EXPECT_EQ(start_dma(3, FROM, 0x02FFFFF8, 4, WORDS | IRQ), CPU_ALERT_IRQ);
    EXPECT_EQ(read_memory32(0x0203FFFC), read_memory32(FROM + 4));
    EXPECT_EQ(read_memory32(0x03000004), read_memory32(FROM + 12));
    EXPECT_EQ(read_memory32(0x02000000), 0u);

    start_dma(3, FROM, 0x05FFFFFE, 8, controls(DMA_INCREMENT, DMA_FIXED));
    start_dma(3, FROM, 0x05FFFFFC, 8, controls(DMA_INCREMENT, DMA_DECREMENT));
    EXPECT_EQ(read_memory16(0x050003FE), read_memory16(FROM + 14));
    EXPECT_EQ(read_memory32(0x06000000), 0u);
}

TEST_F(GbaDma, WhatCannotBeCopiedStillEndsTheTransfer)
{
    const struct {
        uint32_t source, destination;
        uint16_t control;
    } cases[] = {
        {0x08000000, 0x02000000, controls(DMA_RELOAD, DMA_INCREMENT)},
        {0x02000000, 0x01000000, 0},
        {0x02000000, 0x08000000, 0},
    };
    for (const auto &entry : cases) {
        io16(REG_IF) = 0;
        start_dma(1, entry.source, entry.destination, 4, entry.control | REPEAT | IRQ);
        EXPECT_EQ(dma[1].source, entry.source);
        EXPECT_EQ(read_memory32(0x02000000), 0u);
        EXPECT_EQ(io16(REG_IF), IRQ_DMA0 << 1);
        EXPECT_EQ(io16(REG_DMA0CNT_H + DMA_STRIDE), entry.control | REPEAT | IRQ);
    }
}

// Channel 0 has 27 address lines for its source and channels 0-2 for their destinations: 0x0A000000
// is EWRAM to them and 0x0F000000 OAM. The others have 28.
TEST_F(GbaDma, EachChannelReachesWhatItsAddressLinesReach)
{
    const struct {
        uint32_t channel, source, destination, read_from, landed_at;
    } cases[] = {
        {0, 0x0A000100, 0x03000000, 0x02000100, 0x03000000},
        {1, 0x0A000100, 0x03000000, 0x0A000100, 0x03000000},
        {3, 0x0A000100, 0x03000000, 0x0A000100, 0x03000000},
        {0, 0x03000100, 0x0B000010, 0x03000100, 0x03000010},
        {2, 0x03000100, 0x0F000010, 0x03000100, 0x07000010},
        {3, 0x03000100, 0x0B000010, 0x03000100, 0}, // the cartridge takes nothing
    };
    for (const auto &entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.channel << std::hex << " " << entry.source << " "
                                        << entry.destination);
        write_memory32(0x02000100, 0x11111111);
        write_memory32(0x03000100, 0x22222222);
        write_memory32(0x03000010, 0);
        write_memory32(0x07000010, 0);
        start_dma(entry.channel, entry.source, entry.destination, 1, WORDS);
        if (entry.landed_at) {
            EXPECT_EQ(read_memory32(entry.landed_at), read_memory32(entry.read_from));
            EXPECT_EQ(dma[entry.channel].source, entry.read_from + 4);
        }
    }
}

// The cartridge counts its own address: what a channel reads there goes up from where it began,
// whatever its control says, while the channel's address follows the control.
TEST_F(GbaDma, ACartridgeSourceCountsUp)
{
    const struct {
        uint16_t control;
        uint32_t source_after;
    } cases[] = {{DMA_INCREMENT, ROM + 0x18}, {DMA_DECREMENT, ROM + 0x08}, {DMA_FIXED, ROM + 0x10}};
    for (const auto &[source_control, source_after] : cases) {
        start_dma(3, ROM + 0x10, 0x02000000, 4, controls(source_control, DMA_INCREMENT));
        for (uint32_t unit = 0; unit < 4; ++unit)
            EXPECT_EQ(read_memory16(0x02000000 + 2 * unit), read_memory16(ROM + 0x10 + 2 * unit))
                << source_control << " " << unit;
        EXPECT_EQ(dma[3].source, source_after);
    }
}

// A nonsequential access sets the cartridge's count, and the sequential ones after it go on from
// there: after a unit written to its start, the reads that follow come from the next units. The
// first access of a transfer there is nonsequential (5 cycles for a halfword, 8 for a word after
// a reset, against 3 and 6), wherever the transfer comes from, and so is one after an access to the
// last halfword of a 128 KiB block, by the channel's address, up or down. OAM and IWRAM take a
// cycle, and a transfer two more.
TEST_F(GbaDma, TheCartridgeCountsItsOwnAddress)
{
    const struct {
        uint32_t source, destination;
        uint16_t units, control;
        int32_t cycles;
    } cases[] = {
        {0x07FFFFFE, ROM, 3, controls(DMA_INCREMENT, DMA_DECREMENT), 2 + 6 + 4 + 4},
        {0x07FFFFF8, 0x03000200, 4, WORDS, 2 + 2 + 2 + 9 + 7},
        {ROM + 0x3F8, 0x03000200, 4, WORDS, 2 + 9 + 3 * 7},
        {ROM + 0x1FFF8, 0x03000200, 4, WORDS, 2 + 9 + 7 + 9 + 7},
        {ROM + 0x1FFF0, 0x03000200, 4, WORDS, 2 + 9 + 3 * 7},
        {ROM + 0x20000, 0x03000200, 4, WORDS | controls(DMA_DECREMENT, DMA_FIXED),
         2 + 9 + 7 + 9 + 7},
        {ROM + 0x20008, 0x03000200, 4, WORDS | controls(DMA_DECREMENT, DMA_FIXED), 2 + 9 + 3 * 7},
        {ROM + 8, 0x03000200, 4, WORDS | controls(DMA_DECREMENT, DMA_INCREMENT), 2 + 9 + 7 + 7 + 2},
    };
    write_memory32(0x07FFFFF8, 0x11112222);
    write_memory32(0x07FFFFFC, 0x33334444);
    for (const auto &test : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << test.source << " " << test.control);
        const int32_t before = timing_loop.slice_cycles_left;
        start_dma(3, test.source, test.destination, test.units, test.control);
        EXPECT_EQ(before - timing_loop.slice_cycles_left, test.cycles);
    }
    // The first: OAM's last halfword into the cartridge's first, then two from the cartridge.
    EXPECT_EQ(read_memory16(0x07FFFFFE), read_memory16(ROM + 2));
    EXPECT_EQ(read_memory16(0x07FFFFFC), read_memory16(ROM + 4));
    // The last: three words of the cartridge, up from its eighth byte, and one of OAM.
    for (uint32_t unit = 0; unit < 3; ++unit)
        EXPECT_EQ(read_memory32(0x03000200 + 4 * unit), read_memory32(ROM + 8 + 4 * unit));
    EXPECT_EQ(read_memory32(0x0300020C), read_memory32(0x07FFFFFC));
}

// Where nothing answers - the BIOS, unused memory, write-only registers - a channel reads the last
// unit that it read itself, a halfword in both halves. A halfword unit writes the half of that
// which the destination's place in its word selects, wherever the source lies. A read of nothing
// leaves that as it was.
TEST_F(GbaDma, WhereNothingAnswersAChannelReadsWhatItReadLast)
{
    write_memory32(0x03000000, 0xFEEDFACE);
    write_memory16(0x03000004, 0xBABE);
    start_dma(2, 0x03000000, 0x03000100, 1, WORDS);
    start_dma(1, 0x03000004, 0x03000100, 1);
    const struct {
        uint32_t channel, source, destination, units;
        uint16_t control;
        uint32_t copied;
    } cases[] = {
        {2, 0x00000010, 0x200, 1, 0, 0x0000FACE},     {2, 0x00000012, 0x200, 1, 0, 0x0000FACE},
        {2, 0x00000010, 0x202, 1, 0, 0xFEED0000},     {2, 0x04000400, 0x202, 1, 0, 0xFEED0000},
        {2, 0x00000012, 0x200, 2, 0, 0xFEEDFACE},     {2, 0x00000010, 0x200, 1, WORDS, 0xFEEDFACE},
        {2, 0x01000000, 0x200, 2, WORDS, 0xFEEDFACE}, {2, 0x04000010, 0x200, 1, WORDS, 0xFEEDFACE},
        {2, 0x04000400, 0x200, 1, WORDS, 0xFEEDFACE}, {1, 0x00000010, 0x200, 1, WORDS, 0xBABEBABE},
        {1, 0x040000B0, 0x200, 1, WORDS, 0xBABEBABE}, {1, 0x04000048, 0x200, 1, WORDS, 0x00003F3F},
        {1, 0x00000010, 0x200, 1, WORDS, 0x00003F3F},
    };
    write_io(REG_WININ, 0xFFFF);
    write_io(REG_WINOUT, 0);
    for (const auto &entry : cases) {
        write_memory32(0x03000200, 0);
        start_dma(entry.channel, entry.source, 0x03000000 + entry.destination, entry.units,
                  entry.control);
        EXPECT_EQ(read_memory32(0x03000200), entry.copied)
            << std::hex << entry.source << " " << entry.destination;
    }
}

// A transfer hands on the gravest alert of the registers that it writes: a WAITCNT that changes
// the costs has all translated code looked up afresh, and HALTCNT halts.
TEST_F(GbaDma, ARunHandsOnWhatTheRegistersThatItWritesAskFor)
{
    write_memory16(0x02000000, 0x4317);
    write_memory16(0x02000002, 0);
    EXPECT_EQ(start_dma(3, 0x02000000, 0x04000204, 1), CPU_ALERT_SMC);
    EXPECT_EQ(start_dma(3, 0x02000002, 0x04000300, 1, IRQ), CPU_ALERT_HALT);
    EXPECT_EQ(reg[CPU_HALT_STATE], CPU_HALT);
    reg[CPU_HALT_STATE] = CPU_ACTIVE;
}

// From the cartridge to the cartridge a transfer has no internal cycles: one halfword costs a
// nonsequential access on each side, 5 cycles each after a reset. Elsewhere there are two.
TEST_F(GbaDma, FromTheCartridgeToTheCartridgeTakesNoInternalCycles)
{
    for (const auto &[destination, cycles] : {std::pair{0x08000200u, 10}, {0x03000200u, 8}}) {
        const int32_t before = timing_loop.slice_cycles_left;
        start_dma(3, ROM, destination, 1);
        EXPECT_EQ(before - timing_loop.slice_cycles_left, cycles) << std::hex << destination;
    }
}

// A channel that a blanking period starts takes the bus two cycles after its request: an
// instruction that the processor began before then makes its first data access after the
// transfer, and a load where nothing answers finds the channel's last unit, once. A load of
// another instruction, a later one, or one after a transfer that a store started, finds the opcode.
TEST_F(GbaDma, ALoadThatWaitedForATransferFindsItsLastUnit)
{
    constexpr uint32_t PC = 0x03000100, PREFETCH = PC + 8; // ARM code
    write_memory32(0x03000000, 0xDEAD0000);
    uint32_t word = 0;
    dma_left_on_bus(0, word); // code reads the open bus
    const struct {
        uint32_t overrun; // cycles past the request where the processor stopped
        bool at_hblank;
        uint32_t load_pc;
        int32_t later; // cycles between the transfer and the load
        bool finds_unit;
    } cases[] = {
        {0, true, PREFETCH, 0, true},   {1, true, PREFETCH, 3, true},
        {2, true, PREFETCH, 0, false},  {0, true, PREFETCH + 4, 0, false},
        {0, true, PREFETCH, 16, false}, {0, false, PREFETCH, 0, false},
    };
    for (const auto &entry : cases) {
        reg[REG_PC] = PC;
        timing_loop.slice_overrun = entry.overrun;
        start_dma(3, 0x03000000, 0x03000200, 1, WORDS | (entry.at_hblank ? AT_HBLANK : 0));
        if (entry.at_hblank)
            dma_trigger(DMA_START_HBLANK);
        timing_loop.slice_cycles_left -= entry.later;
        word = 0;
        EXPECT_EQ(dma_left_on_bus(entry.load_pc, word), entry.finds_unit) << entry.overrun;
        EXPECT_EQ(word, entry.finds_unit ? 0xDEAD0000 : 0);
        EXPECT_FALSE(dma_left_on_bus(entry.load_pc, word)); // only the first load finds it
        write_io(REG_DMA0CNT_H + 3 * DMA_STRIDE, 0);
    }
}

// A load that runs past the start of H-blank far enough for its read to end where the transfer
// takes the bus finds the unit that the transfer will leave: the last of a block, both halves of a
// halfword. A read that comes sooner finds the opcode.
TEST_F(GbaDma, ALoadPastTheStartOfATransferFindsTheUnitToCome)
{
    write_memory32(0x03000000, 0x11112222);
    write_memory32(0x03000004, 0xDEADBEEF);
    start_dma(3, 0x03000000, 0x03000300, 1, WORDS); // now on the channel's bus
    uint32_t word = 0;
    dma_left_on_bus(0, word); // code reads the open bus
    const struct {
        uint16_t control;
        int32_t past_the_end; // cycles at the end of the read
        uint32_t found;
    } cases[] = {
        {WORDS, 2, 0xDEADBEEF}, {WORDS, 1, 0},
        {0, 3, 0x22222222},     {controls(DMA_FIXED, DMA_INCREMENT) | WORDS, 5, 0x11112222},
        {WORDS, 3, 0x11112222}, // from the BIOS: the last unit that the channel moved
    };
    for (const auto &entry : cases) {
        const uint32_t source = &entry == &cases[4] ? 0x00000100 : 0x03000000;
        start_dma(3, source, 0x03000200, entry.control & WORDS ? 2 : 1,
                  entry.control | AT_HBLANK | REPEAT);
        timing_loop.video_count =
            static_cast<int32_t>(timing_loop.execute_cycles); // the slice ends at H-blank
        timing_loop.slice_cycles_left = -entry.past_the_end;
        word = 0;
        EXPECT_EQ(dma_left_on_bus(0, word), entry.found != 0) << entry.past_the_end;
        EXPECT_EQ(word, entry.found) << std::hex << entry.control;
        write_io(REG_DMA0CNT_H + 3 * DMA_STRIDE, 0);
    }
}

TEST_F(GbaDma, CountsWrapAtEachChannelsWidth)
{
    for (const auto &[channel, count, units] :
         {std::tuple{0, 0, 0x4000u}, {2, 0x4001, 1u}, {3, 0x4001, 0x4001u}, {3, 0, 0x10000u}}) {
        start_dma(channel, 0x03000000, 0x02000000, count);
        EXPECT_EQ(dma[channel].destination, 0x02000000 + 2 * units);
    }
}

TEST_F(GbaDma, BlankingRunsArmedChannelsWhichIgnoreNewSettings)
{
    start_dma(2, 0x08000000, 0x02000000, 2, AT_HBLANK | REPEAT | RELOAD);
    start_dma(2, 0x08000000, 0x03000000, 9);
    start_dma(1, 0x08000000, 0x02000100, 1, AT_VBLANK);
    run(3);
    EXPECT_EQ(dma[2].source, 0x08000000u + 3 * 160 * 4);
    EXPECT_EQ(read_memory32(0x02000000), read_memory32(dma[2].source - 4));
    EXPECT_EQ(dma[1].source, 0x08000002u);

    // What disables one stops it.
    write_io(REG_DMA0CNT_H + 2 * DMA_STRIDE, AT_HBLANK | REPEAT | RELOAD);
    run(1);
    EXPECT_EQ(dma[2].source, 0x08000000u + 3 * 160 * 4);
}

// Channel 3's video capture runs once a line from line 2 to 161, and at 162 it ends and disables
// the channel. Armed after the frame's start, it waits for the next frame's; without repeat it runs
// once.
TEST_F(GbaDma, TheVideoCaptureRunsFromLineTwoToLine161OfTheNextFrame)
{
    run(1); // to the end of line 159
    start_dma(3, 0x08000000, 0x02000000, 1,
              REPEAT | controls(DMA_INCREMENT, DMA_FIXED) | AT_SPECIAL);
    run(1);
    EXPECT_EQ(dma[3].source, 0x08000000u + 2 * (160 - 2));
    EXPECT_TRUE(io16(REG_DMA0CNT_H + 3 * DMA_STRIDE) & 0x8000);
    run(2);
    EXPECT_EQ(dma[3].source, 0x08000000u + 2 * (162 - 2));
    EXPECT_EQ(dma[3].start_timing, DMA_INACTIVE);
    EXPECT_FALSE(io16(REG_DMA0CNT_H + 3 * DMA_STRIDE) & 0x8000);

    start_dma(3, 0x08000000, 0x02000000, 1, AT_SPECIAL);
    run(2);
    EXPECT_EQ(dma[3].source, 0x08000002u);
    EXPECT_FALSE(io16(REG_DMA0CNT_H + 3 * DMA_STRIDE) & 0x8000);

    bool armed = false;
    each_slice = [&] {
        if (io16(REG_VCOUNT) == 1 && !armed) {
            start_dma(3, 0x08000000, 0x02000000, 1, AT_SPECIAL);
            armed = true;
        }
    };
    run(1);
    each_slice = nullptr;
    ASSERT_TRUE(armed);
    EXPECT_EQ(dma[3].source, 0x08000000u); // not in line 2 of the frame in which it was armed
    run(1);
    EXPECT_EQ(dma[3].source, 0x08000002u);
}

// While a line is drawn the picture reads VRAM for each affine background in 2 cycles of every 4,
// and for a bitmap in 1, and a transfer's accesses of VRAM wait for those reads: with one affine
// background a unit takes 4 cycles, with two none moves till the reads end. The text backgrounds,
// V-blank and the other memories leave a transfer its own time.
TEST_F(GbaDma, UnitsOfVramWaitForThePicturesReadsWhileALineIsDrawn)
{
    constexpr uint32_t UNITS = 40, CYCLE = 100, SLICE = 2000;
    const auto cycles_of = [](uint16_t dispcnt, uint32_t line, uint32_t destination) {
        io16(REG_DISPCNT) = dispcnt;
        display = {line, false};
        timing_loop.execute_cycles = SLICE;
        timing_loop.slice_cycles_left = SLICE;
        timing_loop.video_count = HDRAW_CYCLES - CYCLE;
        start_dma(3, 0x03000000, destination, UNITS, controls(DMA_INCREMENT, DMA_FIXED));
        return static_cast<int32_t>(SLICE) - timing_loop.slice_cycles_left;
    };
    constexpr uint16_t MODE_0_BG0 = 0x0100, MODE_2_BG2 = 0x0402, MODE_2_BOTH = 0x0C02,
                       MODE_3_BG2 = 0x0403;
    constexpr uint32_t VRAM = 0x06000000, EWRAM = 0x02000000;
    const int32_t plain = cycles_of(MODE_0_BG0, 20, VRAM);
    EXPECT_EQ(cycles_of(MODE_2_BOTH, 20, EWRAM), cycles_of(MODE_0_BG0, 20, EWRAM));
    EXPECT_EQ(cycles_of(MODE_2_BOTH, 170, VRAM), plain);
    EXPECT_LE(cycles_of(MODE_3_BG2, 20, VRAM) - plain, 1);
    EXPECT_NEAR(cycles_of(MODE_2_BG2, 20, VRAM) - plain, 2 * UNITS, 2);
    EXPECT_NEAR(cycles_of(MODE_2_BOTH, 20, VRAM) - plain, AFFINE_FETCH_END_CYCLE - CYCLE, 8);
    forget_video_memory_writes();
}

TEST_F(GbaDma, AChannelThatRestartsItselfIsNotRunFromInsideItsRun)
{
    constexpr uint16_t ONTO_ONE_REGISTER = controls(DMA_INCREMENT, DMA_FIXED);
    write_memory32(0x02000000, (0x8000u | ONTO_ONE_REGISTER) << 16);
    start_dma(3, 0x02000000, 0x040000DE, 2, ONTO_ONE_REGISTER);
    EXPECT_EQ(dma[3].start_timing, DMA_INACTIVE);
}

} // namespace
