// Which loops the translator takes for waits, and what skipping one charges.
#include "cores/gba/cpu/block_scan.h"
#include "cores/gba/cpu/idle_loops.h"
#include "cores/gba/system/timing.h"
#include "support/gba_console.h"

#include <cstring>
#include <optional>
#include <tuple>

namespace {

using namespace gba;
using enum instruction_set;

constexpr uint32_t CODE = 0x02000100;
constexpr uint16_t THUMB_RETURN = 0x4770;
constexpr uint32_t ARM_RETURN = 0xE12FFF1E;

struct loop_case {
    const char *name;
    std::vector<uint32_t> code; // the loop, which starts the block and ends at `branch`
    uint32_t branch;
    bool waits;
    uint32_t live_reads = 0;
};

class GbaIdleLoops : public test::GbaConsole {
protected:
    void SetUp() override { start(); }

    static std::optional<idle_loop> loop_at(uint32_t address, instruction_set set,
                                            const loop_case &loop)
    {
        const uint32_t size = instruction_size(set);
        for (size_t index = 0; index < loop.code.size(); ++index) {
            if (set == thumb)
                write_memory16(address + size * index, loop.code[index]);
            else
                write_memory32(address + size * index, loop.code[index]);
        }
        if (set == thumb)
            write_memory16(address + size * loop.code.size(), THUMB_RETURN);
        else
            write_memory32(address + size * loop.code.size(), ARM_RETURN);
        return find_idle_loop(scan_block(address, set), 0, loop.branch);
    }

    static void check(instruction_set set, const std::vector<loop_case> &cases)
    {
        for (const loop_case &loop : cases) {
            SCOPED_TRACE(loop.name);
            const std::optional<idle_loop> found = loop_at(CODE, set, loop);
            ASSERT_EQ(found.has_value(), loop.waits);
            if (found) {
                EXPECT_EQ(found->key, idle_loop_key(CODE, set));
                EXPECT_EQ(found->read_count, loop.live_reads);
            }
        }
    }
};

TEST_F(GbaIdleLoops, ThumbLoopsThatOnlyReadAndBranchBackWait)
{
    check(thumb, {
                     {"b .", {0xE7FE}, 0, true},
                     {"VCOUNT through r0", {0x8801, 0x299F, 0xD8FC}, 2, true, 1},
                     {"IF AND r3", {0x884A, 0x421A, 0xD0FC}, 2, true, 1},
                     {"a way out, then b back", {0x8801, 0x29A0, 0xD000, 0xE7FB}, 3, true, 1},
                     {"eight instructions",
                      {0x8801, 0x000A, 0x000A, 0x000A, 0x000A, 0x000A, 0x299F, 0xD8F7},
                      7,
                      true,
                      1},
                 });
}

TEST_F(GbaIdleLoops, ThumbLoopsThatChangeSomethingOrCarryAValueDoNot)
{
    check(thumb,
          {
              {"a counter", {0x3201, 0x8801, 0x299F, 0xD8FB}, 3, false},
              {"a store", {0x8801, 0x8011, 0x299F, 0xD8FB}, 3, false},
              {"a carry taken round", {0x8801, 0x4149, 0xD1FC}, 2, false},
              {"an address read in the loop", {0x6810, 0x8801, 0x299F, 0xD8FB}, 3, false},
              {"nine instructions",
               {0x8801, 0x000A, 0x000A, 0x000A, 0x000A, 0x000A, 0x000A, 0x299F, 0xD8F6},
               8,
               false},
              {"five reads to check", {0x8801, 0x8801, 0x8801, 0x8801, 0x8801, 0xD1F9}, 5, false},
              {"a push", {0xB401, 0x8801, 0xD1FC}, 2, false},
          });
}

TEST_F(GbaIdleLoops, ArmLoops)
{
    check(arm,
          {
              {"b .", {0xEAFFFFFE}, 0, true},
              {"a flag in RAM", {0xE5910000, 0xE3500000, 0x0AFFFFFC}, 2, true, 1},
              {"an indexed flag", {0xE7910102, 0xE3500000, 0x0AFFFFFC}, 2, true, 1},
              {"a halfword", {0xE1D100B2, 0xE3500000, 0x0AFFFFFC}, 2, true, 1},
              {"a base written back", {0xE5B10004, 0xE3500000, 0x0AFFFFFC}, 2, false},
              {"a conditional move", {0xE5910000, 0xE3500000, 0x03A02001, 0x0AFFFFFB}, 3, false},
              {"a store", {0xE5910000, 0xE5810004, 0x0AFFFFFC}, 2, false},
              {"a counter", {0xE2822001, 0xE5910000, 0x0AFFFFFC}, 2, false},
          });
}

// A literal in the cartridge is an address known while translating. What the cartridge and the
// BIOS hold is read alike at every turn; anything else is still read when the loop is skipped: a
// timer's counter to find when it moves, the display's registers, IF and RAM to find what the
// events between slices have changed.
TEST_F(GbaIdleLoops, ReadsAtKnownAddressesAreCheckedWhenTranslating)
{
    constexpr uint32_t LOOP = 0x100, LITERAL = 0x10C;
    const std::vector<uint16_t> code = {0x4802, 0x8800, 0x28A0, 0xD1FB, THUMB_RETURN};
    for (const auto &[address, waits, reads] :
         std::vector<std::tuple<uint32_t, bool, uint32_t>>{{0x04000006, true, 1},
                                                           {0x04000202, true, 1},
                                                           {0x03007FFC, true, 1},
                                                           {0x08000100, true, 0},
                                                           {0x00000010, true, 0},
                                                           {0x04000100, true, 1},
                                                           {0x0400010C, true, 1},
                                                           {0x04000102, false, 0},
                                                           {0x04000084, false, 0}}) {
        test::bytes image = make_image();
        for (size_t index = 0; index < code.size(); ++index)
            std::memcpy(&image[LOOP + 2 * index], &code[index], 2);
        std::memcpy(&image[LITERAL], &address, 4);
        start(image);
        const std::optional<idle_loop> loop =
            find_idle_loop(scan_block(0x08000000 + LOOP, thumb), 0, 3);
        ASSERT_EQ(loop.has_value(), waits) << std::hex << address;
        if (loop) {
            EXPECT_EQ(loop->read_count, reads) << std::hex << address;
        }
    }
}

TEST_F(GbaIdleLoops, OnlyReadsThatNothingChangesBetweenEventsAreQuiet)
{
    const std::pair<uint32_t, bool> reads[] = {
        {0x04000004, true},  {0x04000006, true},  {0x04000200, true},  {0x04000130, true},
        {0x040000B8, true},  {0x04000110, true},  {0x03007FFC, true},  {0x0807FFFE, true},
        {0x00000010, true},  {0x04000100, false}, {0x0400010E, false}, {0x040000A0, false},
        {0x04000084, false}, {0x04000060, false}, {0x04000128, false}, {0x04000400, false},
        {0x0D000000, false}, {0x0E000000, false}, {0x00004000, false}, {0x10000000, false},
    };
    for (const auto &[address, quiet] : reads)
        EXPECT_EQ(is_quiet_read(address, 2), quiet) << std::hex << address;
    EXPECT_FALSE(is_quiet_read(0x04000106, 4)) << "the word that holds a timer's counter";
    EXPECT_TRUE(is_quiet_read(0x0400005E, 4)) << "the word below the sound unit";

    const std::tuple<uint32_t, uint32_t, std::optional<uint32_t>> counters[] = {
        {0x04000100, 2, 0},
        {0x0400010C, 2, 3},
        {0x04000105, 1, 1},
        {0x04000106, 4, 1},
        {0x04010108, 2, {}},
        {0x04000102, 2, {}},
        {0x04000110, 2, {}},
        {0x04000107, 1, {}},
        {0x03000100, 2, {}},
        {0x040000FE, 2, {}},
        {0x040000FC, 4, std::nullopt},
    };
    for (const auto &[address, size, number] : counters)
        EXPECT_EQ(timer_counter_at(address, size), number) << std::hex << address;
}

TEST_F(GbaIdleLoops, ASkipChargesTheIterationsThatTheSliceHasLeft)
{
    const std::optional<idle_loop> loop =
        loop_at(CODE, thumb, {"", {0x8801, 0x299F, 0xD8FC}, 2, true});
    ASSERT_TRUE(loop);
    idle_loop &remembered = remember_idle_loop(*loop);
    const uint32_t skips = idle_loop_skips;
    // The translator hands over an iteration's cost with a cycle for each load, and the skip adds
    // what the loads' regions take beyond: the I/O registers take no more.
    const auto budget_after_skip = [&](uint32_t key, int32_t budget) {
        timing_loop.slice_cycles_left = budget;
        skip_idle_loop(&remembered, key, 7);
        return timing_loop.slice_cycles_left;
    };

    // Iterations of 7 cycles go on while the budget is not negative: 15 more from 100 leave -5.
    reg[0] = 0x04000006;
    EXPECT_EQ(budget_after_skip(loop->key, 100), -5);
    EXPECT_EQ(budget_after_skip(loop->key, 0), -7);
    EXPECT_EQ(budget_after_skip(loop->key, 6), -1);
    EXPECT_EQ(idle_loop_skips, skips + 3);

    EXPECT_EQ(budget_after_skip(loop->key, -2), -2) << "the slice is over anyway";
    EXPECT_EQ(budget_after_skip(loop->key + 2, 100), 100) << "another loop";
    EXPECT_EQ(budget_after_skip(loop->key, static_cast<int32_t>(timing_loop.execute_cycles) - 6),
              static_cast<int32_t>(timing_loop.execute_cycles) - 6)
        << "the iteration began before the slice, and may have read what an event changed";
    EXPECT_FALSE(remembered.is_noisy);
    reg[0] = 0x04000084;
    EXPECT_EQ(budget_after_skip(loop->key, 100), 100) << "the sound unit's status";
    EXPECT_TRUE(remembered.is_noisy);
    reg[0] = 0x04000006;
    EXPECT_EQ(budget_after_skip(loop->key, 100), 100) << "a loop that was noisy once";
    EXPECT_EQ(idle_loop_skips, skips + 3);
}

// VCOUNT shows the next line from its start on, and DISPSTAT H-blank from its start, before the
// slice that ends there has stepped the display, and the first cycles after an event change what
// the display's registers show. A loop of 7 cycles that reads VCOUNT (or DISPSTAT) at its `read`
// cycle, whose branch back has used `used` of the slice:
// its skip stops before the first read that would see another value, and goes nowhere from a read
// in those first cycles.
TEST_F(GbaIdleLoops, ASkipOverTheDisplaysRegistersStopsBeforeTheyChange)
{
    const std::optional<idle_loop> loop =
        loop_at(CODE, thumb, {"", {0x8801, 0x299F, 0xD8FC}, 2, true});
    ASSERT_TRUE(loop);
    idle_loop &remembered = remember_idle_loop(*loop);
    const struct {
        display_position at;
        int32_t to_event;
        uint16_t read;
        int32_t used, left;
        uint32_t address = 0x04000006; // VCOUNT
    } cases[] = {
        // H-blank of line 10, whose end is the slice's: the reads at 99 to 197 see line 10.
        {{10, true}, 200, 6, 100, 2},
        {{10, true}, 200, 0, 100, -5},  // the last read, at 198, comes before the line's start
        {{10, false}, 200, 6, 100, -5}, // the H-blank's start changes nothing that VCOUNT shows
        {{10, false}, 200, 6, 100, 2, 0x04000004}, // but DISPSTAT's flag
        {{10, false}, HDRAW_CYCLES, 0, 7, 193},    // the read came as the line began
        {{10, false}, HDRAW_CYCLES, 3, 7, -3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.to_event << " " << c.read << " " << c.used);
        reg[0] = c.address;
        display = c.at;
        timing_loop.execute_cycles = 200;
        timing_loop.video_count = c.to_event;
        timing_loop.slice_held_cycles = 0;
        timing_loop.slice_cycles_left = 200 - c.used;
        remembered.reads[0].cycle = c.read;
        skip_idle_loop(&remembered, loop->key, 7);
        EXPECT_EQ(timing_loop.slice_cycles_left, c.left);
    }
}

// The counter of a timer at 64 cycles a tick, started at the slice's start, begins to count 2
// cycles later, where the prescaler that runs on its own is at 0, and so moves at cycles 66, 130
// and so on. A loop of 7 cycles that reads it 2 cycles
// in reads it for the last time at cycle 95 when its branch back has used 100: the reads at 102,
// 109, 116 and 123 would see the same count. The loop also reads VCOUNT, so that it stops at the
// slice's end.
TEST_F(GbaIdleLoops, ASkipOverATimerCounterStopsBeforeTheCounterMoves)
{
    std::optional<idle_loop> loop =
        loop_at(CODE, thumb, {"", {0x8801, 0x881A, 0x299F, 0xD8FB}, 3, true, 2});
    ASSERT_TRUE(loop);
    loop->reads[0].cycle = 2;
    idle_loop &remembered = remember_idle_loop(*loop);
    const auto used_after_skip = [&](uint32_t control, int32_t used) {
        timing_loop.execute_cycles = 900;
        timing_loop.slice_cycles_left = static_cast<int32_t>(timing_loop.execute_cycles);
        timing_loop.cpu_ticks = 64 - 2;
        write_memory16(0x04000102, 0);
        write_memory16(0x04000100, 0);
        write_memory16(0x04000102, control);
        timing_loop.slice_cycles_left = static_cast<int32_t>(timing_loop.execute_cycles) - used;
        skip_idle_loop(&remembered, loop->key, 7);
        return static_cast<int32_t>(timing_loop.execute_cycles) - timing_loop.slice_cycles_left;
    };

    reg[0] = 0x04000100;
    reg[3] = 0x04000006;
    EXPECT_EQ(used_after_skip(0x81, 100), 100 + 4 * 7);
    EXPECT_EQ(used_after_skip(0x81, 97), 97 + 5 * 7) << "the last read at 92, then 99 to 127";
    EXPECT_EQ(used_after_skip(0x81, 98), 98 + 5 * 7) << "the last read at 93, then 100 to 128";
    EXPECT_EQ(used_after_skip(0x81, 66), 66) << "the next read, at 68, sees the tick at 66";
    EXPECT_EQ(used_after_skip(0x83, 100), 900 + 5) << "1024 cycles a tick: to the slice's end";
    EXPECT_EQ(used_after_skip(0x00, 100), 900 + 5) << "stopped";
    reg[0] = 0x04000104;
    EXPECT_EQ(used_after_skip(0x81, 100), 900 + 5) << "another timer, which is stopped";
}

} // namespace
