// The console's clock and interrupts, seen by a program of our own: where the beam is as its
// handlers begin, what its loops see, how far a loop goes between two interrupts. The expected
// values follow from the console's documented timing and the documented cycles of each
// instruction: 8 master cycles for each byte of the slow ROM and of work RAM, 6 for a register and
// for an internal cycle, 4 a dot, 1364 a line.
#include <cmath>

#include "cores/snes/system/settings.h"
#include "support/snes_console.h"

namespace snes {
namespace {

// The cartridge's report.
enum Report : uint32_t {
    NMI_LINE = 0x700000,
    NMI_DOT = NMI_LINE + 2,
    LOOP_SAW_VBLANK = NMI_LINE + 4, // bytes, 0 or 1
    RDNMI_LATE = NMI_LINE + 6,      // bytes, RDNMI's bit 7
    RDNMI_LINE_0 = NMI_LINE + 8,
    HIRQ_DOT = NMI_LINE + 12,
    VIRQ_LINE = NMI_LINE + 14,
    VIRQ_DOT = NMI_LINE + 16,
    HVIRQ_LINE = NMI_LINE + 18,
    HVIRQ_DOT = NMI_LINE + 20,
    LOOP_SAW_TIMEUP = NMI_LINE + 22, // bytes, 0 or 1
    HANDLER_RAN = NMI_LINE + 24,
    A_AFTER_INC = NMI_LINE + 26,
    A_AFTER_LDA = NMI_LINE + 28,
    PASSES = NMI_LINE + 30,
    FINISHED = NMI_LINE + 32,
    HWAKE_DOT = NMI_LINE + 34,
    VWAKE_LINE = NMI_LINE + 36,
    VWAKE_DOT = NMI_LINE + 38,
};

constexpr uint16_t FINISHED_MARK = 0x600D;

class Clock : public test::SnesConsole {
protected:
    // Runs the cartridge's checks, with waits skipped and without.
    template <typename Look> void after_the_checks(Look look)
    {
        for (const bool skipping : {true, false}) {
            load_cartridge("snes-clock");
            write(FINISHED, {0, 0}); // the battery kept the last run's report
            Settings.IdleLoopSkip = skipping;
            for (int frame = 0; frame < 30 && read_word(FINISHED) != FINISHED_MARK; ++frame)
                run();
            ASSERT_EQ(read_word(FINISHED), FINISHED_MARK);
            look();
        }
    }

    // From the rise of the processor's interrupt line to the latch in its handler: the rest of the
    // instruction in progress, whose last cycle polls, and at most one more (the rest of a polled
    // cycle and the longest instruction of the loop, `longest`), the entry in native mode (the
    // opcode fetch that it puts off, an internal cycle, four bytes pushed to work RAM, the vector
    // read from ROM: 62), `jmp (vector)` (40) and `lda SLHV`. That latches the counters in its
    // last cycle, 30 cycles in, where the processor here reads as soon as its opcode is fetched,
    // 14 cycles in, and charges the operand's bytes after. A dot either way for the moment and
    // the latch.
    static void expect_handler_at(uint32_t dot_at, double line_in_dots, int longest,
                                  const char *what)
    {
        expect_between(dot_at, line_in_dots + (62 + 40 + LATCH_EARLY) / 4.0,
                       line_in_dots + (6 + longest + 62 + 40 + LATCH_LATE) / 4.0, what);
    }

    // The same where WAI ends with interrupts disabled and `lda SLHV` follows: the processor goes
    // on at once, or where it is not put to sleep, after the WAI that it runs again (20 cycles).
    static void expect_wake_at(uint32_t dot_at, double moment_in_dots, const char *what)
    {
        expect_between(dot_at, moment_in_dots + LATCH_EARLY / 4.0,
                       moment_in_dots + (20 + LATCH_LATE) / 4.0, what);
    }

    static void expect_between(uint32_t dot_at, double earliest, double latest, const char *what)
    {
        EXPECT_GE(read_word(dot_at), earliest - 1) << what;
        EXPECT_LE(read_word(dot_at), latest + 1) << what;
    }

    static constexpr int LATCH_EARLY = 8 + 6;
    static constexpr int LATCH_LATE = 3 * 8 + 6;

    // The loops that wait: a load from a register and BPL, or NOP and BRA.
    static constexpr int LOAD_OF_REGISTER = 3 * 8 + 6;
    static constexpr int BRA = 2 * 8 + 6;
};

// V-blank begins at dot 0 of line 225, and the NMI line 1.5 dots later; a timer's flag rises 3.5
// dots after H reaches HTIME, or 2.5 dots into line VTIME for the V timer alone, and the IRQ line a
// dot later. The interrupt is taken after the instruction whose last cycle sees it, so the loop
// that polls RDNMI sees nothing before the handler runs.
TEST_F(Clock, HandlersBeginWhereTheConsolesDo)
{
    after_the_checks([] {
        EXPECT_EQ(read_word(NMI_LINE), 225);
        expect_handler_at(NMI_DOT, 1.5, LOAD_OF_REGISTER, "NMI");
        EXPECT_EQ(read(LOOP_SAW_VBLANK), 0);
        expect_handler_at(HIRQ_DOT, 30 + 3.5 + 1, BRA, "H timer at 30");
        EXPECT_EQ(read_word(VIRQ_LINE), 50);
        expect_handler_at(VIRQ_DOT, 2.5 + 1, BRA, "V timer at 50");
        EXPECT_EQ(read_word(HVIRQ_LINE), 60);
        expect_handler_at(HVIRQ_DOT, 60 + 3.5 + 1, BRA, "both timers at 60");
    });
}

TEST_F(Clock, TimersWakeTheProcessorAFewDotsAfterTheirPlaces)
{
    after_the_checks([] {
        expect_wake_at(HWAKE_DOT, 200 + 3.5, "H timer at 200");
        EXPECT_EQ(read_word(VWAKE_LINE), 50);
        expect_wake_at(VWAKE_DOT, 2.5, "V timer at 50");
    });
}

// RDNMI keeps its flag through a V-blank that nobody reads, and drops it as V-blank ends. A loop
// that polls TIMEUP with interrupts enabled never sees the flag: the IRQ comes first.
TEST_F(Clock, FlagsLastAsLongAsTheConsolesDo)
{
    after_the_checks([] {
        EXPECT_EQ(read(RDNMI_LATE), 0x80) << "on line 261";
        EXPECT_EQ(read(RDNMI_LINE_0), 0) << "on line 0";
        EXPECT_EQ(read(HANDLER_RAN), 1);
        EXPECT_EQ(read(LOOP_SAW_TIMEUP), 0);
    });
}

// The V-timer IRQ falls due during a transfer of 2 KiB. The processor fetched the next opcode
// before the transfer took the bus, and a poll sees the IRQ from its first bus cycle after the
// transfer on: INC A's, as its internal operation begins, and an LDA # of 16 bits', as the fetch
// of its last byte begins, both do.
TEST_F(Clock, AnIrqDueDuringATransferWaitsForSomeTimeOfTheProcessorsOwn)
{
    after_the_checks([] {
        EXPECT_EQ(read_word(A_AFTER_INC), 1);
        EXPECT_EQ(read_word(A_AFTER_LDA), 0);
    });
}

// From the read that sees the IRQ of line 100 to the read in the loop's first pass: BPL not taken
// (16), LDA # (16), STA to a register (30), LDA of one (30), LDX # (24) and 44 cycles into the
// pass. (The LDA clears the flag, which a read as it rose sees but leaves set.) Then a pass of
// INX, BIT of a register and BPL takes 66, and goes round until its read sees the IRQ of line 110,
// ten lines later, in the 1324 cycles of each that the refresh of the memory leaves.
TEST_F(Clock, TheRefreshTakesItsShareOfEveryLine)
{
    constexpr double BUSY = 10 * (1364 - 40) - 160;
    constexpr double POLL = 52; // the first read comes that late at most
    after_the_checks([] {
        EXPECT_GE(read_word(PASSES), std::ceil((BUSY - POLL) / 66) + 1);
        EXPECT_LE(read_word(PASSES), std::ceil(BUSY / 66) + 1);
    });
}

} // namespace
} // namespace snes
