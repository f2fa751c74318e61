// Whole programs on the console's processor, with the main loop around them.
#include <array>
#include <functional>
#include <tuple>

#include "api/ruzidaze.h"
#include "cores/snes/apu/apu.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/registers.h"
#include "cores/snes/system/settings.h"
#include "ruzidaze-common/hash/vhash.h"
#include "support/snes_console.h"

namespace snes {
namespace {

using test::Bytes;

class Program : public test::SnesConsole {
protected:
    void run_until_set(uint32_t flag)
    {
        for (int frame = 0; frame < 300 && read(flag) != 1; ++frame)
            run();
        ASSERT_EQ(read(flag), 1);
    }

    // Starts the code at $00:8100, with the handler of both interrupts at $00:8200.
    void start_program(const Bytes &code, const Bytes &handler = {})
    {
        Bytes image = test::SnesImage{}.bytes();
        std::ranges::copy(code, &image[0x100]);
        std::ranges::copy(handler, &image[0x200]);
        for (const int vector : {0x7FEA, 0x7FEE, 0x7FFA, 0x7FFE})
            image[vector + 1] = 0x82;
        load_bytes(image);
        fill(0, Bytes(0x100));
    }

    // Passes until the end of the first skipped wait, which takes the time of many turns at once;
    // 0 when none is skipped.
    int instructions_until_skip()
    {
        CPU.NextEventKind = EVENT_LINE_END;
        CPU.NextEventCycle = 100000;
        for (int count = 1; count < 50; ++count) {
            const int32_t before = CPU.Cycles;
            execute_instruction();
            if (CPU.Cycles - before > LONGEST_TURN)
                return count;
        }
        return 0;
    }

    // Runs instructions, the sound processor beside them and the events between them until the
    // program reaches an STP, for two frames at most.
    static void run_to_stop()
    {
        for (int lines = 0; *next_opcode() != 0xDB && lines < 2 * 262;) {
            MvxAPUCatchUp(CPU.Cycles);
            execute_instruction();
            if (CPU.Cycles >= CPU.NextEventCycle) {
                lines += CPU.NextEventKind == EVENT_LINE_END;
                MvxDoHBlankProcessing();
            }
        }
        EXPECT_EQ(*next_opcode(), 0xDB);
    }

    // Runs to the frame's end, with its interrupts, a program that begins with CLI and a load of
    // an absolute address, whose data cycle begins `data_cycle` into line 50, where the V timer's
    // line rises.
    void run_with_v_timer_rising_at(int32_t data_cycle)
    {
        fill(VTIMEL, {50, 0});
        CPU.VCounter = 49;
        write(NMITIMEN, NMITIMEN_VTIMER);
        CPU.Cycles = STANDARD_LINE_CYCLES + data_cycle - (SLOW_CYCLE + FAST_CYCLE) - 3 * SLOW_CYCLE;
        CPU.NextEventKind = EVENT_LINE_END;
        CPU.NextEventCycle = STANDARD_LINE_CYCLES;
        run();
    }

    // Runs NOPs from `start` on line 100 to an STP, with the eight channels' registers as
    // `control`, B bus $21C0 (no register), the table at $0080 and the line counter `lines`, those
    // of `enabled` running on the DMA clock `clock` at the line's start, and `adjust` run before
    // the first. Returns the cycle of the STP.
    int32_t run_nops_through_hdma(
        int32_t start, uint8_t clock, uint8_t control, uint8_t lines, uint8_t enabled,
        const std::function<void()> &adjust = [] {})
    {
        Bytes code(22, 0xEA);
        code.push_back(0xDB);
        start_program(code);
        for (uint16_t channel = 0; channel < 8; ++channel)
            fill(0x4300 + 16 * channel,
                 {control, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, lines});
        fill(0x80, {0xAA, 0x80, 0x00}); // an entry of 42 lines, or indirect, data at $0080
        CPU.VCounter = 100;
        DmaClockAtLineStart = clock;
        CPU.Cycles = REFRESH_START;
        set_next_event(EVENT_REFRESH, REFRESH_START);
        MvxDoHBlankProcessing();
        write(HDMAEN, enabled);
        adjust();
        CPU.Cycles = start;
        run_to_stop();
        return CPU.Cycles;
    }

    static constexpr int32_t LONGEST_TURN = 200;
};

TEST_F(Program, EveryDataInstructionDoesWhatTheAssemblerMeans)
{
    load_cartridge("snes-opcodes");
    run_until_set(0x700004);
    EXPECT_EQ(read_word(0x700000), 2 * 183);
    EXPECT_EQ(read_word(0x700002), 0) << "the address of the first check that failed";
}

TEST_F(Program, CompiledCodeComputesWhatTheHostDoes)
{
    std::array<uint8_t, 1000> composite{};
    for (size_t number = 2; number < composite.size(); ++number) {
        for (size_t i = 2 * number; !composite[number] && i < composite.size(); i += number)
            composite[i] = number % 251;
    }
    const int survivors = std::count(composite.begin() + 2, composite.end(), 0);

    for (const bool skipping : {true, false}) {
        load_cartridge("snes-primes");
        write(0x700008, 0);
        Settings.IdleLoopSkip = skipping;
        run_until_set(0x700008);
        EXPECT_EQ(read_word(0x700000) | uint32_t{read_word(0x700002)} << 16,
                  crc32_calculate(0, composite));
        EXPECT_EQ(read_word(0x700004), survivors);
    }
}

TEST_F(Program, TheNmiComesAsTheInstructionInProgressEnds)
{
    // The handler notes how many INX have run, and stops.
    start_program({0xE8, 0x80, 0xFD}, {0x86, 0x00, 0xDB}); // inx; bra / stx $00; stp
    write(NMITIMEN, NMITIMEN_NMI);
    CPU.VCounter = 224;
    CPU.NextEventKind = EVENT_LINE_END;
    CPU.NextEventCycle = STANDARD_LINE_CYCLES;
    CPU.Cycles = STANDARD_LINE_CYCLES - 1; // the first INX ends the line
    run();
    EXPECT_EQ(read(0), 1);
}

// CLI polls with the I that it found, so the IRQ comes after the instruction that follows it.
TEST_F(Program, AMaskedIrqEndsAWaitAndIsTakenAfterCli)
{
    // wai; inc $00; cli; inx; inx; inx; stp / stx $01; stp
    start_program({0xCB, 0xE6, 0x00, 0x58, 0xE8, 0xE8, 0xE8, 0xDB}, {0x86, 0x01, 0xDB});
    write(1, 0xFF);
    write(VTIMEL, 50);
    run();
    EXPECT_EQ(read(0), 0);
    write(NMITIMEN, NMITIMEN_VTIMER);
    run();
    EXPECT_EQ(read(0), 1);
    EXPECT_EQ(read(1), 1);
}

TEST_F(Program, ABlockMoveSurvivesInterrupts)
{
    start_program({0x18, 0xFB, 0xC2, 0x30,       // native, 16 bits
                   0xA9, 0xFF, 0x7F,             // lda #$7FFF
                   0xA2, 0x00, 0x80, 0xA0, 0, 0, // ldx #$8000; ldy #0
                   0x54, 0x7F, 0x00, 0xDB},      // mvn from bank 0 to $7F; stp
                  {0xE6, 0x00, 0x40});           // inc $00; rti
    write(NMITIMEN, NMITIMEN_NMI);
    run(4);
    EXPECT_EQ(read(0), 4);
    EXPECT_NE(ICPU.A, 0xFFFF);
    run(2);
    EXPECT_TRUE(std::equal(Memory.Rom, Memory.Rom + 0x8000, Memory.WorkRam + 0x10000));
}

TEST_F(Program, OnlyLoopsThatMerelyPollAreSkipped)
{
    const std::pair<Bytes, int> loops[] = {
        {{0xA5, 0x10, 0xF0, 0xFC}, 6},                   // lda $10; beq: on the third turn
        {{0xAD, 0x12, 0x42, 0x10, 0xFB}, 6},             // lda $4212; bpl
        {{0xA5, 0x10, 0x85, 0x11, 0xF0, 0xFA}, 0},       // with a store
        {{0xA5, 0x10, 0xE8, 0x80, 0xFB}, 0},             // with a count
        {{0xAD, 0x00, 0x80, 0xF0, 0xFB}, 0},             // on ROM
        {{0x2B, 0xD0, 0xFD}, 6},                         // pld; bne: a word off the stack
        {{0xA5, 0x10, 0x0D, 0x34, 0x21, 0xF0, 0xF9}, 9}, // and a product, set by writes
        {{0xA5, 0x10, 0x0D, 0x40, 0x21, 0xF0, 0xF9}, 0}, // and a sound port
        {{0xA5, 0x10, 0x0D, 0x39, 0x21, 0xF0, 0xF9}, 0}, // and the video memory port
        {{0xA5, 0x10, 0x0D, 0x16, 0x40, 0xF0, 0xF9}, 0}, // and a pad's serial port
        {{0xCB}, 1},                                     // wai
    };
    for (const auto &[loop, expected] : loops) {
        for (const bool skipping : {true, false}) {
            for (const bool in_frame : {false, true}) { // the main loop reaches low RAM directly
                start_program(loop);
                if (in_frame)
                    find_plain_low_ram();
                Settings.IdleLoopSkip = skipping;
                CPU.IdleLoopCounter = 5;
                EXPECT_EQ(instructions_until_skip(), skipping ? expected : 0)
                    << int{loop[0]} << " " << in_frame;
                plain_low_ram = nullptr;
            }
        }
    }
    start_program(loops[0].first);
    MvxSetIRQ(IRQ_SOURCE_VTIMER);
    EXPECT_EQ(instructions_until_skip(), 0) << "an interrupt is on its way";
    start_program(std::end(loops)[-1].first);
    MvxSetIRQ(IRQ_SOURCE_VTIMER); // with I set, it only ends the wait
    EXPECT_EQ(instructions_until_skip(), 0) << "a WAI that ends at once";
}

// Starts the program on `line` with its first instruction's data cycle (an absolute address in
// slow ROM: 24 cycles after its opcode) at `data_cycle`, which may lie past the line's end.
void start_data_cycle_at(int line, int32_t data_cycle)
{
    CPU.VCounter = line;
    CPU.Cycles = data_cycle - 3 * SLOW_CYCLE;
    CPU.NextEventKind = EVENT_LINE_END;
    CPU.NextEventCycle = STANDARD_LINE_CYCLES;
}

// $4210's flag rises 2 cycles into line 225; a read takes effect 2 cycles into its bus cycle, and
// within 4 cycles of the rise it sees the flag without clearing it. The second read follows 30
// cycles after the first.
TEST_F(Program, RdnmiIsReadAtItsMomentAndSettlesBeforeItClears)
{
    struct Case {
        int32_t data_cycle; // from the start of line 224
        uint8_t first, second;
    };
    constexpr int32_t LINE = STANDARD_LINE_CYCLES;
    for (const auto &[data_cycle, first, second] : {Case{LINE - 2, 0, 0x80},
                                                    {LINE, 0x80, 0x80},
                                                    {LINE + 3, 0x80, 0x80},
                                                    {LINE + 4, 0x80, 0}}) {
        // lda $4210; sta $00; lda $4210; sta $01; stp
        start_program({0xAD, 0x10, 0x42, 0x85, 0x00, 0xAD, 0x10, 0x42, 0x85, 0x01, 0xDB});
        start_data_cycle_at(224, data_cycle);
        run_to_stop();
        EXPECT_EQ(read(0) & 0x80, first) << data_cycle;
        EXPECT_EQ(read(1) & 0x80, second) << data_cycle;
    }
}

// A write that disables the NMI in a cycle that begins by cycle 1362 of line 224 prevents the
// V-blank's NMI; one at the start of line 225 is too late. An NMI that enabling causes in an
// unread V-blank comes after the instruction that follows the write.
TEST_F(Program, TheNmiFollowsWritesToItsSwitchAtTheirMoments)
{
    constexpr int32_t LINE = STANDARD_LINE_CYCLES;
    for (const auto &[data_cycle, taken] : {std::pair{LINE - 2, 0}, {LINE, 1}}) {
        // stz $4200; nop; nop; stp / inc $00; rti
        start_program({0x9C, 0x00, 0x42, 0xEA, 0xEA, 0xDB}, {0xE6, 0x00, 0x40});
        write(NMITIMEN, NMITIMEN_NMI);
        start_data_cycle_at(224, data_cycle);
        run(); // to the frame's end, with its interrupts
        EXPECT_EQ(read(0), taken) << data_cycle;
    }

    // sta $4200; inx; inx; inx; stp / stx $00; rti
    start_program({0x8D, 0x00, 0x42, 0xE8, 0xE8, 0xE8, 0xDB}, {0x86, 0x00, 0x40});
    start_data_cycle_at(224, LINE + 100);
    ICPU.A = NMITIMEN_NMI;
    run(); // to the frame's end, with its interrupts
    EXPECT_EQ(read(0), 1);
}

// The V timer's flag rises 10 cycles into its line, the IRQ line 4 later. A read of $4211 whose
// cycle the poll begins after the line's rise clears the flag, and the IRQ is taken all the same;
// one that begins before it clears the flag before the poll could see the line.
TEST_F(Program, AnIrqThatThePollSawIsTakenThoughItsCycleClearsIt)
{
    for (const auto &[data_cycle, taken] : {std::pair{12, 0}, {20, 1}}) {
        // cli; lda $4211; stp / inc $00; rti
        start_program({0x58, 0xAD, 0x11, 0x42, 0xDB}, {0xE6, 0x00, 0x40});
        run_with_v_timer_rising_at(data_cycle);
        EXPECT_EQ(read(0), taken) << data_cycle;
    }
}

// WAI sees the line as it rises: the handler comes before the instruction after the WAI.
TEST_F(Program, AnIrqEndsAWaitWithItsHandler)
{
    for (const bool skipping : {true, false}) {
        // cli; wai; inx; stp / stx $00; rti
        start_program({0x58, 0xCB, 0xE8, 0xDB}, {0x86, 0x00, 0x40});
        write(0, 0xFF);
        Settings.IdleLoopSkip = skipping;
        fill(VTIMEL, {50, 0});
        write(NMITIMEN, NMITIMEN_VTIMER);
        run();
        EXPECT_EQ(read(0), 0) << skipping;
    }
}

// A read of the H counter's latch latches the dot that the beam is in 2 cycles into the read's
// data cycle; dots 323 and 327 last 6 cycles.
TEST_F(Program, TheCounterLatchTakesTheDotOfTheReadsMoment)
{
    for (const auto &[data_cycle, dot] : {std::pair{1289, 322},
                                          {1290, 323},
                                          {1295, 323},
                                          {1296, 324},
                                          {1312, 327},
                                          {1314, 328},
                                          {1361, 339}}) {
        start_program({0xAD, 0x37, 0x21, 0xDB}); // lda $2137; stp
        start_data_cycle_at(100, data_cycle);
        run_to_stop();
        EXPECT_EQ(PPU.HCounterLatched, dot) << data_cycle;
        EXPECT_EQ(PPU.VCounterLatched, 100) << data_cycle;
    }
}

// Code that runs from the registers is fetched through the bus: an opcode fetched from the counter
// latch's port latches the beam's dot 2 cycles into its fetch.
TEST_F(Program, AnOpcodeFetchedFromARegisterIsARead)
{
    start_program({0x4C, 0x37, 0x21}); // jmp $2137
    CPU.VCounter = 50;
    CPU.Cycles = 400;
    CPU.NextEventKind = EVENT_HBLANK_START;
    CPU.NextEventCycle = 1100;
    execute_instruction();
    ASSERT_TRUE(CPU.Flags & CODE_IN_DEVICE_FLAG);
    EXPECT_FALSE(PPU.CountersLatched);
    execute_from_device();
    EXPECT_TRUE(PPU.CountersLatched);
    EXPECT_EQ(PPU.HCounterLatched, (400 + 3 * SLOW_CYCLE + 2) / 4);
}

// HDMA finds where an instruction stopped for it through the handlers that watch for it. They run
// from the event before its moment on, on a line where HDMA takes the bus, whatever the mode; a
// line without channels has no event for HDMA, and a write to $420C brings it back and chooses the
// handlers again. An XBA whose internal operations HDMA's moment falls in stopped at the first of
// them to begin after it; an LDA # of 16 bits, whose fetches alone are not kept, at the end of
// the fetch that the moment falls in.
TEST_F(Program, HdmaFindsWhereAnInstructionStoppedOnEveryLineThatItServes)
{
    for (const uint8_t channels : {0, 1}) {
        // clc; xce; rep #$30; xba; lda #$1234; stp
        start_program({0x18, 0xFB, 0xC2, 0x30, 0xEB, 0xA9, 0x34, 0x12, 0xDB});
        write(HDMAEN, channels);
        CPU.VCounter = 100;
        CPU.Cycles = REFRESH_START;
        set_next_event(EVENT_REFRESH, REFRESH_START);
        MvxDoHBlankProcessing();
        ASSERT_EQ(CPU.NextEventKind, channels ? EVENT_HBLANK_START : EVENT_LINE_END);
        EXPECT_EQ(CPU.WatchingForHdma, channels != 0);
        write(HDMAEN, 1);
        ASSERT_EQ(CPU.NextEventKind, EVENT_HBLANK_START);
        EXPECT_TRUE(CPU.WatchingForHdma);
        for (int instruction = 0; instruction < 3; ++instruction)
            execute_instruction();
        const int32_t moment = CPU.NextEventCycle;
        CPU.Cycles = moment - CPU.FetchSpeed - 2; // the first internal operation holds the moment
        execute_instruction();
        EXPECT_EQ(processor_stop_for_hdma(moment, CPU.Cycles), moment + FAST_CYCLE - 2)
            << int{channels};
        forget_charge_past_event();
        CPU.Cycles = moment - CPU.FetchSpeed - 2;
        execute_instruction();
        EXPECT_EQ(processor_stop_for_hdma(moment, CPU.Cycles), moment + CPU.FetchSpeed - 2)
            << int{channels};
        forget_charge_past_event();
    }
}

// The processor stops for HDMA at the first of its bus cycles to begin from 1110 on: one that
// begins at 1108 still runs. HDMA takes the bus at the DMA clock's next tick after that, begins 10
// cycles later, and the processor's next bus cycle waits whole cycles of its own length from
// where it stopped. Eight channels with no data on the line cost a run of NOPs, as a console
// measures them, 78-79 cycles where a fetch begins at 1108 and the ticks fall on ...7, and 80-81
// where an internal operation begins there and they fall on ...3: a line entry read on each costs
// nothing more, an indirect one 16 more, 210-211.
TEST_F(Program, HdmaHoldsTheProcessorAsLongAsOnTheConsole)
{
    struct Case {
        const char *what;
        int32_t start;
        uint8_t clock, control, lines;
        int32_t held; // or one more
    };
    for (const auto &[what, start, clock, control, lines, held] :
         {Case{"a fetch at 1108", 1108 - 20 * 14, 1, 0x00, 2, 78},
          {"an internal operation at 1108, and entries", 1100 - 20 * 14, 5, 0x00, 1, 80},
          {"indirect entries", 1108 - 20 * 14, 5, 0x40, 1, 210}}) {
        const int32_t free = run_nops_through_hdma(start, clock, control, lines, 0);
        const int32_t held_by_hdma =
            run_nops_through_hdma(start, clock, control, lines, 0xFF) - free;
        EXPECT_GE(held_by_hdma, held) << what;
        EXPECT_LE(held_by_hdma, held + 1) << what;
    }
}

// HDMA from the B bus to memory reads each byte halfway through its 8 cycles: from the counters'
// latch, it latches the dot then. Each channel's transfer comes before any line count, so that
// with eight channels sending, the first latches dot 284 where the processor's fetch at 1108 runs
// and the ticks fall on ...3, the last dot 297 where an internal operation runs there and they
// fall on ...7, as on the console.
TEST_F(Program, HdmaLatchesTheCountersHalfwayThroughItsRead)
{
    for (const auto &[start, clock, reader, dot] :
         {std::tuple{1108 - 20 * 14, 5, 0, 284}, {1100 - 20 * 14, 1, 7, 297}}) {
        run_nops_through_hdma(start, clock, 0x00, 0x81, 0xFF, [reader] {
            for (DmaChannel &channel : DMA)
                channel.HdmaDoTransfer = true;        // as after the line that began the entry
            fill(0x4300 + 16 * reader, {0x80, 0x37}); // from $2137, into the table
        });
        EXPECT_EQ(PPU.HCounterLatched, dot) << reader;
    }
}

// An instruction without operands reads the byte after its opcode in its first internal
// operation: from $217F (a sound port that holds CLC), that reads the work RAM's port once, so
// the port has moved on by one when the next instruction's fetch reads it.
TEST_F(Program, AnInstructionWithoutOperandsReadsTheByteAfterIt)
{
    start_program({0x4C, 0x7F, 0x21}); // jmp $217F
    for (const uint32_t address : {0x2181, 0x2182, 0x2183})
        write(address, address == 0x2181 ? 0x40 : 0x00); // the port at $7E0040
    fill(0x7E0040, {0x11, 0x22, 0x33});
    APU.ports_out[3] = 0x18; // clc
    CPU.Cycles = 100;
    execute_instruction();
    ASSERT_TRUE(CPU.Flags & CODE_IN_DEVICE_FLAG);
    execute_from_device();
    EXPECT_EQ(CPU.PC, 0x2180);
    EXPECT_EQ(CPU.Cycles, 100 + 3 * SLOW_CYCLE + 2 * FAST_CYCLE)
        << "the read keeps the operation's time";
    EXPECT_EQ(read(0x2180), 0x22);
}

// A skipped wait lets whole turns of the loop pass, only those whose read comes before the event
// that it waits for: the loop leaves in the same turn, at the same cycle, as without the skip.
// A skipped polling loop ends in the turn that it would have, at the same cycle: the skip stops
// at the next event and at the first moment at which what the loop reads changes, as the H-blank
// flag does 1096 cycles into a line, which no event marks.
TEST_F(Program, ASkippedPollingLoopEndsInTheTurnThatItWouldHave)
{
    struct Case {
        const char *what;
        Bytes loop; // ends in a branch back to its start; an STP follows
        int line;   // to start on
        uint8_t nmitimen = 0;
    };
    const Case cases[] = {
        {"V-blank in $4212", {0xAD, 0x12, 0x42, 0x10, 0xFB}, 200},            // lda; bpl
        {"H-blank in $4212", {0xAD, 0x12, 0x42, 0x29, 0x40, 0xF0, 0xF9}, 20}, // lda; and; beq
        {"its end", {0xAD, 0x12, 0x42, 0x29, 0x40, 0xD0, 0xF9}, 20},          // lda; and; bne
        // lda; lsr; bcc
        {"the pads' read in $4212", {0xAD, 0x12, 0x42, 0x4A, 0x90, 0xFA}, 220, NMITIMEN_AUTO_READ},
        {"the NMI's flag in $4210", {0xAD, 0x10, 0x42, 0x10, 0xFB}, 222}, // lda; bpl
        {"the timer's flag in $4211", {0xAD, 0x11, 0x42, 0x10, 0xFB}, 20, NMITIMEN_VTIMER},
        {"the H counter", {0xAD, 0x37, 0x21, 0xAD, 0x3C, 0x21, 0xC9, 0xF0, 0x90, 0xF6}, 20},
        {"the V counter", {0xAD, 0x37, 0x21, 0xAD, 0x3D, 0x21, 0xC9, 0x30, 0x90, 0xF6}, 20},
        {"the field in $213F", {0xAD, 0x3F, 0x21, 0x10, 0xFB}, 200},      // lda; bpl
        {"a sound port", {0xAD, 0x40, 0x21, 0xC9, 0xAA, 0xD0, 0xF9}, 20}, // lda; cmp #$AA; bne
    };
    for (const auto &[what, loop, line, nmitimen] : cases) {
        for (int32_t phase = 0; phase < 72; phase += 3) { // a turn takes up to 72
            std::pair<int32_t, int32_t> ends[2];
            for (const bool skipping : {false, true}) {
                Bytes code = loop;
                code.push_back(0xDB);
                start_program(code);
                write(NMITIMEN, nmitimen);
                fill(VTIMEL, {uint8_t(line + 3), 0});
                Settings.IdleLoopSkip = skipping;
                CPU.VCounter = line;
                CPU.Cycles = phase;
                run_to_stop();
                ends[skipping] = {CPU.VCounter, CPU.Cycles};
            }
            EXPECT_EQ(ends[1], ends[0]) << what << ' ' << phase;
        }
    }
}

// Consoles that log the beam from power-on show the reset released 30 cycles into line 0; its
// sequence then takes two internal operations, three stack cycles and the vector, in work RAM and
// slow ROM, before the first opcode.
TEST_F(Program, TheFirstInstructionBeginsAfterTheResetSequence)
{
    load();
    EXPECT_EQ(CPU.VCounter, 0);
    EXPECT_EQ(CPU.Cycles, 30 + 2 * FAST_CYCLE + 5 * SLOW_CYCLE);
}

// A skipped polling loop is interrupted where it would have been: its last turn's poll is where
// that turn's branch polled, also where the turn ends past the line whose end raises the NMI.
TEST_F(Program, ASkippedPollingLoopIsInterruptedWhereItWouldHaveBeen)
{
    for (int32_t phase = 0; phase < 52; phase += 2) {
        std::pair<uint16_t, uint16_t> latched[2];
        for (const bool skipping : {false, true}) {
            // lda $4210; bpl / lda $2137; stp
            start_program({0xAD, 0x10, 0x42, 0x10, 0xFB}, {0xAD, 0x37, 0x21, 0xDB});
            write(NMITIMEN, NMITIMEN_NMI);
            Settings.IdleLoopSkip = skipping;
            CPU.VCounter = 200;
            CPU.Cycles = phase;
            run(); // to the frame's end, with its interrupts
            latched[skipping] = {PPU.VCounterLatched, PPU.HCounterLatched};
        }
        EXPECT_EQ(latched[1], latched[0]) << phase;
        EXPECT_EQ(latched[1].first, 225) << phase;
    }
}

// The V timer's IRQ line rises 14 cycles into its line. An instruction that crosses into the line
// and polls after that passes the line's end and the timer both, and the handler follows it.
TEST_F(Program, AnIrqThatRisesEarlyInALineIsTakenAfterTheInstructionThatCrossedIntoIt)
{
    for (const auto &[data_cycle, increments] : {std::pair{12, 1}, {16, 0}}) {
        // cli; lda $0010; inx; inx; stp / stx $00; stp
        start_program({0x58, 0xAD, 0x10, 0x00, 0xE8, 0xE8, 0xDB}, {0x86, 0x00, 0xDB});
        write(0, 0xFF);
        ICPU.X = 0;
        run_with_v_timer_rising_at(data_cycle);
        EXPECT_EQ(read(0), increments) << data_cycle;
    }
}

// After the write to $420B the processor runs its next bus cycle before the transfer takes the bus
// at the DMA clock's next tick, and its bus cycle after that waits whole cycles of its own length
// from there. With the ticks on ...7 and the write at 814: after an 8-bit store the NOP's fetch
// runs, to 828, the transfer of a byte takes 831 to 859, and the NOP's internal operation waits
// for 864; after a 16-bit store the write to $420C runs, to 826, and the NOP's fetch waits for 866.
TEST_F(Program, ATransferWaitsForTheProcessorsNextBusCycle)
{
    for (const auto &[store, stop] : {std::pair{uint8_t{0x8D}, 870}, {0x8E, 880}}) {
        // clc; xce; rep #$10; lda #1; ldx #1; sta or stx $420B; nop; stp
        start_program(
            {0x18, 0xFB, 0xC2, 0x10, 0xA9, 0x01, 0xA2, 0x01, 0x00, store, 0x0B, 0x42, 0xEA, 0xDB});
        fill(0x4300, {0x00, WMDATA & 0xFF, 0x00, 0x80, 0x00, 0x01, 0x00}); // a byte from ROM
        CPU.VCounter = 100;
        DmaClockAtLineStart = 1;
        CPU.Cycles = 700;
        CPU.NextEventKind = EVENT_LINE_END;
        CPU.NextEventCycle = STANDARD_LINE_CYCLES;
        run_to_stop();
        EXPECT_EQ(CPU.Cycles, stop) << int{store};
    }
}

// After the write to $420B the processor runs its next bus cycle, with a 16-bit store the write to
// $420C, before the transfer takes the bus: the store's poll, as that write begins, is too early
// to see the IRQ of line 50 that falls due during the transfer. A poll sees it from the
// processor's first bus cycle after the transfer on, so the IRQ comes after the next instruction;
// after CLI, which polls with the I that it found, it comes after the one after that.
TEST_F(Program, AnIrqDueDuringATransferIsTakenAfterTheInstructionAfterTheStore)
{
    struct Case {
        const char *what;
        Bytes widths, before, after;
        uint16_t a; // as the handler finds it
    };
    const Bytes cli = {0x58}, a8 = {0xE2, 0x20}, a16 = {0xC2, 0x20};
    for (const auto &[what, widths, before, after, a] :
         {Case{"inc a", a8, cli, {0x1A}, 1},
          {"lda #imm8", a8, cli, {0xA9, 0x10}, 0x10},
          {"lda #imm16", a16, cli, {0xA9, 0x00, 0x10}, 0x1000},
          {"cli; inc a", a8, {}, {0x58, 0x1A}, 1}}) {
        // clc; xce; rep #$10; the widths; lda #0; ldx #1; the instruction before; stx $420B; the
        // instructions after; inc a; inc a; stp / sta $10; stp
        Bytes code = {0x18, 0xFB, 0xC2, 0x10};
        code.insert(code.end(), widths.begin(), widths.end());
        code.insert(code.end(), {0xA9, 0x00});
        if (widths == a16)
            code.push_back(0x00);
        code.insert(code.end(), {0xA2, 0x01, 0x00});
        code.insert(code.end(), before.begin(), before.end());
        code.insert(code.end(), {0x8E, 0x0B, 0x42});
        code.insert(code.end(), after.begin(), after.end());
        code.insert(code.end(), {0x1A, 0x1A, 0xDB});
        start_program(code, {0x85, 0x10, 0xDB});
        // 400 bytes from ROM to the work RAM port, which last from line 49 into line 52.
        fill(0x4300, {0x00, WMDATA & 0xFF, 0x00, 0x80, 0x00, 0x90, 0x01});
        fill(VTIMEL, {50, 0});
        CPU.VCounter = 49;
        write(NMITIMEN, NMITIMEN_VTIMER);
        CPU.Cycles = 900;
        CPU.NextEventKind = EVENT_LINE_END;
        CPU.NextEventCycle = STANDARD_LINE_CYCLES;
        run();
        EXPECT_EQ(read_word(0x10), a) << what;
    }
}

// A state loaded between a loop's read and its branch holds no measure of the loop's turn, nor
// the read's moment; the loop then goes round before it is skipped, and never past the event.
TEST_F(Program, ASkipWithoutAMeasuredTurnWaitsForOne)
{
    start_program({0xA5, 0x10, 0xF0, 0xFC}); // lda $10; beq
    Settings.IdleLoopSkip = true;
    CPU.IdleLoopCounter = 0;
    CPU.Cycles = 0;
    CPU.NextEventKind = EVENT_LINE_END;
    CPU.NextEventCycle = STANDARD_LINE_CYCLES;
    execute_instruction();                                  // lda
    CPU.IdleLoopReadCycle = CPU.IdleLoopTurnEnd = LONG_AGO; // as a state load leaves them
    for (int instruction = 0; instruction < 100 && CPU.Cycles < CPU.NextEventCycle; ++instruction)
        execute_instruction();
    EXPECT_GE(CPU.Cycles, CPU.NextEventCycle);
    EXPECT_LT(CPU.Cycles, CPU.NextEventCycle + LONGEST_TURN);
}

// In a frame the processor reaches bank 0's first 8 KiB without the block map, but only where the
// map holds work RAM there as every console's does. Each access must find what the map would.
TEST_F(Program, LowRamIsReachedWhereTheMapHasIt)
{
    std::array<uint8_t, LOW_RAM_END> elsewhere{};
    const std::function<void()> maps[] = {
        [] {}, // as the console has it
        [&] { Memory.BlockRead[0] = Memory.BlockWrite[0] = block_entry(elsewhere.data()); },
        [&] { Memory.BlockRead[1] = block_entry(elsewhere.data() + BLOCK_SIZE, BLOCK_SIZE); },
        [] { Memory.BlockWrite[0] = BLOCK_NONE; },
        [] { Memory.BlockCycles[1] = FAST_CYCLE; },
        [] { Memory.BlockIsRam[0] = false; },
    };
    // clc; xce; rep #$30; lda $10; sta $20; lda $0FFF; sta $1FFE; sep #$20; lda $12;
    // sta $1000; inc $30; lda $2000; rep #$20; then stack words across the blocks and within one:
    // ldx #$1000; txs; pha; pla; ldx #$01F0; txs; pha; plx
    const Bytes program = {0x18, 0xFB, 0xC2, 0x30, 0xA5, 0x10, 0x85, 0x20, 0xAD, 0xFF,
                           0x0F, 0x8D, 0xFE, 0x1F, 0xE2, 0x20, 0xA5, 0x12, 0x8D, 0x00,
                           0x10, 0xE6, 0x30, 0xAD, 0x00, 0x20, 0xC2, 0x20, 0xA2, 0x00,
                           0x10, 0x9A, 0x48, 0x68, 0xA2, 0xF0, 0x01, 0x9A, 0x48, 0xFA};
    constexpr int INSTRUCTIONS = 21;
    // After each instruction: A, X, the clock, the poll noted, the bus and the SA-1's idle turns.
    using Step = std::tuple<uint16_t, uint16_t, int32_t, const uint8_t *, uint8_t, uint32_t>;
    struct Outcome {
        std::vector<Step> steps;
        Bytes work_ram, other;
        bool operator==(const Outcome &) const = default;
    };
    const uint8_t *const no_poll_yet = elsewhere.data();
    const auto play = [&](const std::function<void()> &map, bool in_frame) {
        start_program(program);
        for (uint32_t i = 0; i < LOW_RAM_END; ++i) {
            Memory.WorkRam[i] = i * 7;
            elsewhere[i] = i * 13 + 1;
        }
        map();
        if (in_frame)
            find_plain_low_ram();
        ICPU.A = ICPU.X = 0;
        OpenBus = 0;
        // As if an SA-1 waited for the word stored, and for the byte stored and pushed.
        SA1.wake_address_1 = &Memory.WorkRam[0x20];
        SA1.wake_address_2 = &Memory.WorkRam[0x1000];
        Outcome outcome;
        for (int i = 0; i < INSTRUCTIONS; ++i) {
            CPU.IdleLoopAddress = no_poll_yet;
            SA1.idle_loop_count = 5;
            execute_instruction();
            outcome.steps.emplace_back(ICPU.A, ICPU.X, CPU.Cycles, CPU.IdleLoopAddress, OpenBus,
                                       SA1.idle_loop_count);
        }
        plain_low_ram = nullptr;
        SA1.wake_address_1 = SA1.wake_address_2 = nullptr;
        outcome.work_ram.assign(Memory.WorkRam, Memory.WorkRam + LOW_RAM_END);
        outcome.other.assign(elsewhere.begin(), elsewhere.end());
        return outcome;
    };
    for (size_t i = 0; i < std::size(maps); ++i)
        EXPECT_TRUE(play(maps[i], true) == play(maps[i], false)) << "map " << i;
    EXPECT_FALSE(play(maps[0], true) == play(maps[1], true)) << "the maps differ";
}

TEST_F(Program, AJumpToItselfGoesRoundUntilTheNextEventAtOnce)
{
    const Bytes spins[] = {
        {0x80, 0xFE},             // bra *
        {0x82, 0xFD, 0xFF},       // brl *
        {0x4C, 0x00, 0x81},       // jmp $8100
        {0x5C, 0x00, 0x81, 0x00}, // jml $008100
    };
    const auto run_to_event = [this](const Bytes &code, bool skipping) {
        start_program(code);
        Settings.IdleLoopSkip = skipping;
        CPU.NextEventKind = EVENT_LINE_END;
        CPU.NextEventCycle = CPU.Cycles + 5000;
        int instructions = 0;
        while (CPU.Cycles < CPU.NextEventCycle && instructions < 1000) {
            execute_instruction();
            ++instructions;
        }
        return std::pair(instructions, CPU.Cycles);
    };
    for (const Bytes &spin : spins) {
        const auto [instructions, cycles] = run_to_event(spin, true);
        EXPECT_EQ(instructions, 1) << int{spin[0]};
        EXPECT_EQ(cycles, run_to_event(spin, false).second) << "as long as going round";
    }
    EXPECT_GT(run_to_event({0x80, 0x00, 0x80, 0xFC}, true).first, 100) << "a loop of two jumps";

    start_program(spins[0]);
    MvxSetIRQ(IRQ_SOURCE_VTIMER);
    CPU.NextEventKind = EVENT_LINE_END;
    CPU.NextEventCycle = CPU.Cycles + 5000;
    execute_instruction();
    EXPECT_LT(CPU.Cycles, CPU.NextEventCycle) << "an interrupt is on its way";
}

TEST_F(Program, AStoppedProcessorTakesNoInterruptUntilAReset)
{
    // lda #$80; sta NMITIMEN; lda $700000; inc; sta $700000; stp / inc $00; rti
    start_program(
        {0xA9, 0x80, 0x8D, 0x00, 0x42, 0xAF, 0x00, 0x00, 0x70, 0x1A, 0x8F, 0x00, 0x00, 0x70, 0xDB},
        {0xE6, 0x00, 0x40});
    run(3);
    const uint8_t launches = read(0x700000);
    EXPECT_EQ(read(0), 0) << "no NMI";
    EXPECT_EQ(CPU.PC, 0x810E);
    zelto_reset();
    run(3);
    EXPECT_EQ(read(0x700000), launches + 1);
    EXPECT_EQ(read(0), 0x55) << "work RAM as the reset left it";
}

TEST_F(Program, WithoutASoundProcessorAHandshakeFallsThrough)
{
    Settings.ApuMaster = false;
    start_program({0xAD, 0x40, 0x21, 0x38, 0xB0, 0xFA, 0xE6, 0x00, 0xDB}); // lda; sec; bcs back
    run();
    EXPECT_EQ(read(0), 1);
}

} // namespace
} // namespace snes
