// The load routine of the I/O registers works out a running timer's counter by itself, as the
// timers do: the two have to agree on every prescaler and reload, within a slice and past its end.
#include "cores/gba/system/timers.h"
#include "cores/gba/system/timing.h"

#include <gtest/gtest.h>

extern "C" void execute_load_io_u16();

namespace {

using namespace gba;

// What generated code gets from a halfword load at `address` with `cycles_left` of the slice, the
// access's own cycle charged.
uint32_t load_from_routine(uint32_t address, int32_t cycles_left)
{
    uint32_t result;
    asm volatile(".set noreorder\n"
                 "addiu $sp, $sp, -64\n" // the routines' frame
                 "move $17, %[cycles]\n"
                 "move $4, %[address]\n"
                 "jal execute_load_io_u16\n"
                 "nop\n"
                 "move %[result], $2\n"
                 "addiu $sp, $sp, 64\n"
                 ".set reorder\n"
                 : [result] "=r"(result)
                 : [cycles] "r"(cycles_left), [address] "r"(address)
                 : "$1", "$2", "$4", "$5", "$17", "$31", "memory");
    return result;
}

TEST(GbaTimerReads, TheLoadRoutineCountsAsTheTimers)
{
    constexpr uint32_t NUMBER = 1;
    for (const uint32_t prescale : {0u, 6u, 8u, 10u}) {
        for (const uint32_t reload : {1u, 2u, 3u, 0x100u, 0x8001u, 0x10000u}) {
            const auto period = static_cast<int32_t>(reload << prescale);
            // The last count is that of a timer just started, which does not count yet.
            for (const int32_t count : {1, period / 2 + 1, period, period + 2}) {
                for (const int32_t used : {0, 1, count - 1, count, count + 1, 3 * period + 5}) {
                    // What is left of the slice: below 0, time has run on past its end.
                    for (const int32_t cycles_left : {20, 1, 0, -1, -17}) {
                        if (used + cycles_left < 0)
                            continue;
                        timer[NUMBER] = {.count = count,
                                         .reload = reload,
                                         .prescale = prescale,
                                         .status = TIMER_PRESCALE};
                        timing_loop.execute_cycles = static_cast<uint32_t>(used + cycles_left);
                        EXPECT_EQ(load_from_routine(0x04000104, cycles_left),
                                  counter_at(NUMBER, static_cast<uint32_t>(used)))
                            << prescale << " " << reload << " " << count << " " << used << " "
                            << cycles_left;
                    }
                }
            }
        }
    }
    timer[NUMBER] = {};
}

} // namespace
