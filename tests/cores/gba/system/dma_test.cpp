#include "cores/gba/system/dma.h"
#include "cores/gba/video/video.h"
#include "support/gba_console.h"

#include <array>

#include <map>
#include <random>

namespace {

using namespace gba;

constexpr uint16_t RELOAD = 3 << 5, REPEAT = 1 << 9, WORDS = 1 << 10, AT_VBLANK = 1 << 12,
                   AT_HBLANK = 2 << 12, IRQ = 1 << 14;

constexpr uint16_t controls(uint16_t source, uint16_t destination)
{
    return source << 7 | destination << 5;
}

class GbaDma : public test::GbaConsole {
protected:
    void SetUp() override { start(make_image(0x10000)); }
};

TEST_F(GbaDma, EveryPairOfMemoriesCopiesAsTheBusWouldUnitByUnit)
{
    // Each a few units before a place where its memory repeats or its page ends.
    constexpr uint32_t sources[] = {0x00000010, 0x0207FFF8, 0x03007FF8, 0x0400001C, 0x050003F8,
                                    0x06017FF8, 0x070003F8, 0x08007FF8, 0x0C000100};
    constexpr uint32_t destinations[] = {0x0203FFF0, 0x0300FFF0, 0x04000030, // no bits unread
                                         0x050007F0, 0x0601FFF0, 0x070007F0};
    constexpr int steps[] = {1, -1, 0, 1};
    constexpr int UNITS = 6;
    std::minstd_rand random;

    for (const uint32_t source : sources) {
        for (const uint32_t destination : destinations) {
            for (int variant = 0; variant < 24; ++variant) {
                if (region_of(source) == region_of(destination))
                    continue;
                const int size = variant & 1 ? 4 : 2, to = variant / 2 % 4, from = variant / 8;
                const auto read = size == 4 ? read_memory32 : read_memory16;
                const auto nth = [&](uint32_t first, int control, int unit) {
                    return first + unit * size * steps[control];
                };
                reg[REG_PC] = 0x08000000;
                for (int unit = 0; unit < UNITS; ++unit)
                    write_memory32(nth(source, from, unit), random());

                std::map<uint32_t, uint32_t> expected;
                for (int unit = 0; unit < UNITS; ++unit)
                    expected[nth(destination, to, unit)] =
                        source < 0x4000 ? 0 : read(nth(source, from, unit));
                start_dma(3, source, destination, UNITS,
                          controls(from, to) | (size == 4 ? WORDS : 0));
                for (const auto &[address, value] : expected)
                    ASSERT_EQ(read(address), value) << std::hex << source << " to " << address;
                ASSERT_EQ(dma[3].source, nth(source, from, UNITS));
                ASSERT_EQ(dma[3].destination, nth(destination, to, to == DMA_RELOAD ? 0 : UNITS));
            }
        }
    }
}

// What the registers hold and what their writes set, less what changes by itself.
std::vector<uint32_t> register_state()
{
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
    constexpr uint32_t ROM = 0x08000100;
    EXPECT_EQ(start_dma(3, ROM, 0x02FFFFF8, 4, WORDS | IRQ), CPU_ALERT_IRQ);
    EXPECT_EQ(read_memory32(0x0203FFFC), read_memory32(ROM + 4));
    EXPECT_EQ(read_memory32(0x03000004), read_memory32(ROM + 12));
    EXPECT_EQ(read_memory32(0x02000000), 0u);

    start_dma(3, ROM, 0x05FFFFFE, 8, controls(DMA_INCREMENT, DMA_FIXED));
    start_dma(3, ROM, 0x05FFFFFC, 8, controls(DMA_INCREMENT, DMA_DECREMENT));
    EXPECT_EQ(read_memory16(0x050003FE), read_memory16(ROM + 14));
    EXPECT_EQ(read_memory32(0x06000000), 0u);
}

TEST_F(GbaDma, WhatCannotBeCopiedStillEndsTheTransfer)
{
    const struct {
        uint32_t source, destination;
        uint16_t control;
    } cases[] = {
        {0x08000000, 0x02000000, controls(DMA_RELOAD, DMA_INCREMENT)},
        {0x01000000, 0x02000000, 0},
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
    start_dma(0, 0x08000000, 0x02000000, 2, AT_HBLANK | REPEAT | RELOAD);
    start_dma(0, 0x08000000, 0x03000000, 9);
    start_dma(1, 0x08000000, 0x02000100, 1, AT_VBLANK);
    run(3);
    EXPECT_EQ(dma[0].source, 0x08000000u + 3 * 160 * 4);
    EXPECT_EQ(read_memory32(0x02000000), read_memory32(dma[0].source - 4));
    EXPECT_EQ(dma[1].source, 0x08000002u);
}

TEST_F(GbaDma, AChannelThatRestartsItselfIsNotRunFromInsideItsRun)
{
    constexpr uint16_t ONTO_ONE_REGISTER = controls(DMA_INCREMENT, DMA_FIXED);
    write_memory32(0x02000000, (0x8000u | ONTO_ONE_REGISTER) << 16);
    start_dma(3, 0x02000000, 0x040000DE, 2, ONTO_ONE_REGISTER);
    EXPECT_EQ(dma[3].start_timing, DMA_INACTIVE);
}

} // namespace
