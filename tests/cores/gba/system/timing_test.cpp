// The display's timing, the timers, interrupts and the coroutine that they run on.
#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/system/coroutine.h"
#include "cores/gba/system/timers.h"
#include "support/gba_console.h"

#include <csignal>

namespace {

using namespace gba;

// A timer begins to count this many cycles after the write that starts it.
constexpr uint32_t START_DELAY = 2;

class GbaTiming : public test::GbaConsole {
protected:
    void SetUp() override
    {
        start();
        run(1);
    }

    // How often each bit of IF is requested in so many frames, as reads of it see them.
    static std::array<int, 16> count_requests(int frames)
    {
        std::array<int, 16> counts{};
        const auto count = [&] {
            const uint32_t requests = read_memory16(region_start(REGION_IO) + REG_IF);
            for (int number = 0; number < 16; ++number)
                counts[number] += requests >> number & 1;
            io16(REG_IF) = 0;
        };
        each_slice = count;
        run(frames);
        each_slice = nullptr;
        count(); // what the frame's last event raised
        return counts;
    }

    static void start_timer(uint32_t number, uint16_t ticks, uint16_t control)
    {
        write_io_register32(REG_TM0CNT_L + number * TIMER_STRIDE,
                            (control | 0xC0) << 16 | static_cast<uint16_t>(-ticks));
    }
};

TEST_F(GbaTiming, AFrameHas228LinesOf1232Cycles)
{
    write_io(REG_DISPSTAT, 200 << 8 | 0x38);
    const uint32_t before = timing_loop.cpu_ticks;
    EXPECT_EQ(count_requests(2), (std::array<int, 16>{2, 2 * 228, 2}));
    EXPECT_EQ(timing_loop.cpu_ticks - before, 2u * 280896);

    each_slice = [] {
        const uint32_t line = timing_loop.cpu_ticks % 280896 / 1232;
        const bool in_hblank = timing_loop.cpu_ticks % 1232 >= 1006;
        ASSERT_EQ(io16(REG_VCOUNT), line);
        const bool in_vblank = line >= 160 && line != 227; // the last line's flag is clear
        ASSERT_EQ(io16(REG_DISPSTAT) & 7, in_vblank | in_hblank << 1 | (line == 200) << 2);
    };
    run(1);
}

TEST_F(GbaTiming, TimersOverflowAtTheirRatesAndCascade)
{
    each_slice = [] {
        start_timer(0, 1000, 0);
        start_timer(1, 7, 0x04);
        start_timer(2, 100, 1);                          // 64 cycles a tick
        start_timer(3, 30, 3);                           // 1024
        write_io(REG_TM0CNT_H + 3 * TIMER_STRIDE, 0xC0); // too late
    };
    run(1);
    io16(REG_IF) = 0;
    const auto counts = count_requests(9);
    const auto overflows = [](int period) { return 10 * 280896 / period - 280896 / period; };
    EXPECT_EQ(counts[3], overflows(1000));
    EXPECT_EQ(counts[4], overflows(7000));
    EXPECT_EQ(counts[5], overflows(6400));
    EXPECT_EQ(counts[6], overflows(30720));
    EXPECT_EQ(io16(REG_TM0CNT_L), 0x10000 - 1000 + (10 * 280896 - START_DELAY) % 1000);
}

TEST_F(GbaTiming, AnAcknowledgedRequestOrAFifoNewlyFedIsMetAtTheNextOverflow)
{
    // While its request waits, or while it feeds no FIFO that DMA refills, a timer's overflows
    // matter to nothing, and a slice may run past them. Once the game takes the request, or the
    // FIFO comes to depend on the timer, the slice ends at the next overflow again. A write that
    // takes nothing changes nothing.
    constexpr uint16_t PERIOD = 100;
    for (const bool by_fifo : {false, true}) {
        SetUp();
        start_timer(0, PERIOD, by_fifo ? 0 : 0x40);
        if (by_fifo) {
            start_dma(1, 0x02000000, 0x040000A0, 4, 3 << 12 | 1 << 9 | 1 << 10);
            write_io(REG_SOUNDCNT_H, 0x0400); // FIFO A by timer 1, which does not run
        }
        std::vector<uint32_t> seen;
        uint32_t samples_taken = 0;
        const uint32_t start = timing_loop.cpu_ticks;
        each_slice = [&] {
            const uint32_t now = timing_loop.cpu_ticks; // where the last slice ended
            write_io(REG_IF, 0);
            if (!by_fifo && (io16(REG_IF) & IRQ_TIMER0)) {
                seen.push_back(now);
                write_io(REG_IF, IRQ_TIMER0);
            } else if (by_fifo && direct_sound_channel[0].fifo_read_index != samples_taken) {
                seen.push_back(now);
                samples_taken = direct_sound_channel[0].fifo_read_index;
            } else if (by_fifo && now - start >= 50 * PERIOD && io16(REG_SOUNDCNT_H) != 0)
                write_io(REG_SOUNDCNT_H, 0); // now by timer 0
        };
        run(1);
        ASSERT_GT(seen.size(), 20u);
        for (size_t index = 1; index < 20; ++index)
            EXPECT_EQ(seen[index] - seen[index - 1], PERIOD) << by_fifo << " " << index;
    }
}

// The processor stands `cycles` into the running slice.
void use_of_slice(uint32_t cycles)
{
    timing_loop.slice_cycles_left = static_cast<int32_t>(timing_loop.execute_cycles - cycles);
}

TEST_F(GbaTiming, ACounterReadWithinASliceCountsTheCyclesUsedOfIt)
{
    start_timer(0, 1000, 0);
    start_timer(2, 100, 1); // 64 cycles a tick
    const uint32_t slice = timing_loop.execute_cycles;
    ASSERT_GT(slice, 100u);
    // Both count from START_DELAY cycles after their start, and on past the slice's end, where the
    // processor runs to its next test of the budget. The prescaler runs on its own since the
    // reset, so the slow one ticks where the clock is at a multiple of 64.
    const auto counted = [](uint32_t cycles) { return cycles - START_DELAY; };
    const uint32_t first_tick = START_DELAY + 64 - (timing_loop.cpu_ticks + START_DELAY) % 64;
    const auto slow_ticks = [&](uint32_t cycles) {
        return cycles < first_tick ? 0 : (cycles - first_tick) / 64 + 1;
    };
    ASSERT_LE(slice, HDRAW_CYCLES);
    for (const uint32_t cycles :
         {0u, 1u, 2u, 3u, first_tick - 1, first_tick, 100u, slice, slice + 30}) {
        use_of_slice(cycles);
        show_live_counters();
        const uint32_t full_speed = cycles <= START_DELAY ? 0 : counted(cycles);
        EXPECT_EQ(io16(REG_TM0CNT_L), 0x10000 - 1000 + full_speed) << cycles;
        EXPECT_EQ(io16(REG_TM0CNT_L + 2 * TIMER_STRIDE), 0x10000 - 100 + slow_ticks(cycles))
            << cycles;
    }

    // One stopped keeps what it showed a cycle after the write; one started counts from a little
    // after it, and ends the slice when it overflows within it.
    use_of_slice(100);
    write_io(REG_TM0CNT_H, 0);
    EXPECT_EQ(io16(REG_TM0CNT_L), 0x10000 - 1000 + counted(101));
    start_timer(1, 30, 0);
    EXPECT_EQ(timing_loop.execute_cycles, 100 + START_DELAY + 30);
    EXPECT_EQ(timing_loop.slice_cycles_left, static_cast<int32_t>(START_DELAY + 30));
    start_timer(3, 1, 3);
    EXPECT_EQ(timing_loop.execute_cycles, 100 + START_DELAY + 30);
}

// A read sees VCOUNT, DISPSTAT's flags and the display's bits of IF at its own cycle, whatever IE
// enables, from each event on though the slice has not ended there yet: at the start of line 160,
// VCOUNT and the V-blank flag at once, the V-count match flag a cycle later, the V-blank request 2
// and the V-count request 3 cycles later; at the start of line 5's H-blank, its flag at once and
// its request 2 cycles later.
TEST_F(GbaTiming, AReadSeesTheDisplaysRegistersAtItsOwnCycle)
{
    write_io(REG_DISPSTAT, 160 << 8 | 0x38);
    const auto io = [](uint32_t offset) { return read_memory16(region_start(REGION_IO) + offset); };
    struct seen {
        uint32_t vcount, flags, requests;
        bool operator==(const seen &) const = default;
    };
    for (const uint32_t enabled : {0u, uint32_t{IRQ_HBLANK | IRQ_VBLANK | IRQ_VCOUNT}}) {
        SCOPED_TRACE(enabled);
        SetUp();
        write_io(REG_DISPSTAT, 160 << 8 | 0x38);
        write_io(REG_IE, enabled); // IME is clear: nothing is taken
        std::vector<seen> at_line_160, at_hblank_5;
        each_slice = [&] {
            const bool in_hblank = io16(REG_DISPSTAT) & 2;
            const bool at_line = io16(REG_VCOUNT) == 159 && in_hblank;
            const bool at_hblank = io16(REG_VCOUNT) == 5 && !in_hblank;
            if (!(at_line && at_line_160.empty()) && !(at_hblank && at_hblank_5.empty()))
                return;
            const auto event = static_cast<uint32_t>(timing_loop.video_count);
            io16(REG_IF) = 0;
            for (uint32_t cycles = event - 1; cycles <= event + 4; ++cycles) {
                use_of_slice(cycles);
                const uint32_t own_requests = at_line ? IRQ_VBLANK | IRQ_VCOUNT : IRQ_HBLANK;
                const seen now{io(REG_VCOUNT), io(REG_DISPSTAT) & 7u, io(REG_IF) & own_requests};
                (at_line ? at_line_160 : at_hblank_5).push_back(now);
            }
            use_of_slice(0);
            io16(REG_IF) = 0;
        };
        run(1);
        each_slice = nullptr;
        EXPECT_EQ(
            at_line_160,
            (std::vector<seen>{
                {159, 2, 0}, {160, 1, 0}, {160, 5, 0}, {160, 5, 1}, {160, 5, 5}, {160, 5, 5}}));
        EXPECT_EQ(
            at_hblank_5,
            (std::vector<seen>{{5, 0, 0}, {5, 2, 0}, {5, 2, 0}, {5, 2, 2}, {5, 2, 2}, {5, 2, 2}}));
    }
}

// A transfer from the display's registers reads each unit at its cycle, past the events that the
// slice's end has not reached: at the start of line 4, a store starts one of words, 2 cycles a
// unit, whose first read comes 4 cycles on. H-blank's flag shows from the unit that reaches cycle
// 1007, VCOUNT 5 from the one that reaches the next line, and line 4's V-count match flag goes a
// cycle later.
TEST_F(GbaTiming, ATransferReadsTheDisplaysRegistersAtEachUnitsCycle)
{
    constexpr uint32_t UNITS = 700, INTO = 0x03001000;
    write_io(REG_DISPSTAT, 4 << 8);
    bool started = false;
    each_slice = [&] {
        if (started || io16(REG_VCOUNT) != 4 || (io16(REG_DISPSTAT) & 2))
            return;
        started = true;
        ASSERT_EQ(timing_loop.video_count, int32_t{HDRAW_CYCLES});
        use_of_slice(0);
        start_dma(3, 0x04000004, INTO, UNITS, 2 << 7 | 1 << 10); // the source fixed, in words
    };
    run(1);
    each_slice = nullptr;
    ASSERT_TRUE(started);
    std::vector<std::pair<uint32_t, uint32_t>> changes; // (DISPSTAT's flags | VCOUNT << 16, unit)
    for (uint32_t unit = 0; unit < UNITS; ++unit) {
        const uint32_t seen = read_memory32(INTO + 4 * unit) & 0xFFFF0007;
        if (changes.empty() || changes.back().first != seen)
            changes.emplace_back(seen, unit);
    }
    EXPECT_EQ(changes, (std::vector<std::pair<uint32_t, uint32_t>>{
                           {0x40004, 0}, {0x40006, 502}, {0x50004, 614}, {0x50000, 615}}));
}

// A reload is taken the cycle after its write: one written in the cycle of an overflow (the cycle
// before a read sees the reload) comes too late for it, and so does one after it in the slice. A
// timer that overflows every cycle counts from the old reload once more.
TEST_F(GbaTiming, AReloadWrittenInTheCycleOfAnOverflowIsTakenAtTheNextOne)
{
    const struct {
        uint16_t ticks;
        uint32_t written_at, read_at;
        uint16_t read;
        cpu_alert alert;
    } cases[] = {
        {8, 8, 11, 0xDEAE, CPU_ALERT_NONE},  {8, 9, 11, 0xFFF9, CPU_ALERT_NONE},
        {8, 10, 11, 0xFFF9, CPU_ALERT_NONE}, {8, 9, 20, 0xDEAF, CPU_ALERT_NONE},
        {1, 1, 5, 0xDEAF, CPU_ALERT_NONE},   {1, 2, 5, 0xDEAE, CPU_ALERT_NONE},
        {8, 9, 11, 0xFFF9, CPU_ALERT_IRQ},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(testing::Message() << test.ticks << " " << test.written_at << " "
                                        << test.read_at << " " << test.alert);
        SetUp();
        ASSERT_GT(timing_loop.execute_cycles, 20u);
        use_of_slice(0);
        // Where its request is flagged already, the overflow has nothing to request.
        io16(REG_IF) = test.alert == CPU_ALERT_IRQ ? 0 : IRQ_TIMER0;
        // The counter begins START_DELAY cycles after the start, and overflows `ticks` later.
        start_timer(0, test.ticks, 0);
        use_of_slice(test.written_at);
        EXPECT_EQ(write_io(REG_TM0CNT_L, 0xDEAD), test.alert);
        EXPECT_EQ(io16(REG_IF), IRQ_TIMER0);
        if (test.alert == CPU_ALERT_IRQ)
            continue; // the slice ends at the overflow
        use_of_slice(test.read_at);
        show_live_counters();
        EXPECT_EQ(io16(REG_TM0CNT_L), test.read);
        write_io(REG_TM0CNT_H, 0);
    }
}

// A V-count request at line 100 ends a halt whether it is taken or not, and a stop only if it is.
// The BIOS halts; its code returns to the game after the store.
TEST_F(GbaTiming, AHaltEndsAtAnEnabledRequestAndAStopAtOneThatIsTaken)
{
    static int slices;
    each_slice = [] { ++slices; };
    const struct {
        uint8_t haltcnt;
        uint16_t ime;
        uint32_t cpsr;
        bool wakes, enters;
    } cases[] = {
        {0x00, 1, 0x6000003F, true, true},   {0x00, 0, 0x6000003F, true, false},
        {0x00, 1, 0x600000BF, true, false},  {0x80, 1, 0x6000003F, true, true},
        {0x80, 0, 0x6000003F, false, false}, {0x80, 1, 0x600000BF, false, false},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << int{test.haltcnt} << " " << test.ime << " " << test.cpsr);
        start();
        run(1);
        write_io(REG_DISPSTAT, 100 << 8 | DISPSTAT_VCOUNT_IRQ);
        write_io(REG_IE, IRQ_VCOUNT);
        write_io(REG_IME, test.ime);
        reg[REG_PC] = 0x00000102;
        reg[REG_CPSR] = test.cpsr;
        EXPECT_EQ(write_io_register8(REG_HALTCNT, test.haltcnt), CPU_ALERT_HALT);
        slices = 0;
        run(2);
        // Two a line since the wake, and one where the woken processor begins to step before the
        // next frame's request.
        EXPECT_EQ(slices, test.wakes ? 2 * 60 + 2 * 228 + 1 : 0);
        EXPECT_EQ(reg[CPU_HALT_STATE], test.wakes ? CPU_ACTIVE : CPU_STOP);
        EXPECT_EQ(reg[REG_PC], test.enters ? 0x18u : 0x00000102u);
        if (!test.enters)
            continue;
        EXPECT_EQ(reg[REG_LR], 0x00000106u);
        EXPECT_EQ(reg[REG_SP], 0x03007FA0u);
        EXPECT_EQ(reg[REG_CPSR], 0x600000D2u);
        EXPECT_EQ(spsr[MODE_IRQ], 0x6000003Fu);
    }
}

TEST_F(GbaTiming, AHaltWithARequestAlreadyWaitingDoesNotBegin)
{
    reg[REG_PC] = 0x00000102;
    write_io(REG_IE, IRQ_TIMER0 << 2 | IRQ_VBLANK);
    io16(REG_IF) = IRQ_TIMER0 << 2;
    EXPECT_EQ(write_io_register8(REG_HALTCNT, 0), CPU_ALERT_NONE);
    EXPECT_EQ(write_io(REG_POSTFLG, 0x0001), CPU_ALERT_NONE);
    EXPECT_EQ(reg[CPU_HALT_STATE], CPU_ACTIVE);
    EXPECT_EQ(write_io_register8(REG_HALTCNT, 0x80), CPU_ALERT_HALT);
    EXPECT_EQ(reg[CPU_HALT_STATE], CPU_STOP);

    reg[CPU_HALT_STATE] = CPU_ACTIVE;
    io16(REG_IF) = IRQ_TIMER0 << 3;
    EXPECT_EQ(write_io_register8(REG_HALTCNT, 0), CPU_ALERT_HALT);
    EXPECT_EQ(reg[CPU_HALT_STATE], CPU_HALT);
}

// Only the BIOS can halt: a store of the game's own code, or of a transfer that it starts, to
// HALTCNT halts and stops nothing.
TEST_F(GbaTiming, AStoreToHaltcntOutsideTheBiosDoesNotHalt)
{
    write_io(REG_IE, IRQ_VBLANK);
    for (const uint32_t pc : {0x00004000u, 0x03000100u, 0x08000102u}) {
        SCOPED_TRACE(testing::Message() << std::hex << pc);
        reg[REG_PC] = pc;
        EXPECT_EQ(write_io_register8(REG_HALTCNT, 0), CPU_ALERT_NONE);
        EXPECT_EQ(write_io_register8(REG_HALTCNT, 0x80), CPU_ALERT_NONE);
        EXPECT_EQ(write_io(REG_POSTFLG, 0x8001), CPU_ALERT_NONE);
        EXPECT_EQ(reg[CPU_HALT_STATE], CPU_ACTIVE);
    }
    reg[REG_PC] = 0x00003FFE;
    EXPECT_EQ(write_io_register8(REG_HALTCNT, 0), CPU_ALERT_HALT);
}

TEST(GbaCoroutine, ResumesWhereItLeftOffAndLeavesTheSignalAsItWas)
{
    static coroutine *caller = co_active();
    static int count;
    std::signal(SIGUSR1, SIG_IGN);
    sigset_t blocked;
    sigfillset(&blocked);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);

    coroutine *counter = co_create(0x10000, [] {
        for (int local = 10;; ++local) {
            count = local;
            co_switch(caller);
        }
    });
    ASSERT_TRUE(counter);
    for (const int expected : {10, 11, 12}) {
        co_switch(counter);
        EXPECT_EQ(count, expected);
    }
    co_delete(counter);

    sigprocmask(SIG_UNBLOCK, &blocked, &blocked);
    EXPECT_TRUE(sigismember(&blocked, SIGUSR1));
    EXPECT_EQ(std::signal(SIGUSR1, SIG_DFL), SIG_IGN);
}

} // namespace
