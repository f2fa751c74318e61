// The SA-1's processor: its turns, interrupts, sleep and view of memory.
#include "cores/snes/chips/sa1_bus.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/cpu/sa1_cpu.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/settings.h"
#include "support/snes_console.h"

namespace snes {
namespace {

using test::Bytes;

class Sa1Processor : public test::SnesConsole {
protected:
    void start_at(uint16_t address, const Bytes &code, const std::string &game_code = "TEST",
                  uint32_t rom_size = 0x80000)
    {
        load({.size = rom_size,
              .game_code = game_code,
              .map_mode = 0x23,
              .chip_type = 0x35,
              .ram_size = 7});
        open_sa1_memories();
        if (address >= 0x8000)
            std::ranges::copy(code, &Memory.Rom[address - 0x8000]);
        std::fill_n(&shadow(SA1_IRAM), 0x800, 0);
        set_shadow_word(SA1_RESET_VECTOR, address);
        start_sa1_processor();
    }

    // A jump from the reset vector to `address`, with every megabyte there.
    void start_far(uint32_t address)
    {
        start_at(0x9000, {0x5C, uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16)},
                 "TEST", FOUR_MEGABYTES);
    }

    static void turns(int count)
    {
        for (int turn = 0; turn < count; ++turn)
            MvxSA1MainLoop();
    }

    static constexpr uint32_t FOUR_MEGABYTES = 0x400000;
};

TEST_F(Sa1Processor, RunsThreeInstructionsForEachOfTheConsoles)
{
    start_at(0x9000, {0x18, 0xFB, 0xC2, 0x30, 0xE8, 0xEA, 0x80, 0xFC}); // counts in X
    run();
    // The console's taken branches in slow ROM, in the cycles of each line that the refresh of its
    // memory leaves it, but for the 82 before its first instruction (the reset is released 30
    // cycles into the frame, and its sequence takes 52); through the refresh the SA-1 has a turn
    // for every 24 cycles.
    const int console_instructions = (262 * (STANDARD_LINE_CYCLES - 40) - 82 + 21) / 22;
    const int refresh_turns = 262 * 40 / 24;
    EXPECT_NEAR(SA1.X, console_instructions + refresh_turns - 1, 1);
}

// While the console sleeps through a wait, the SA-1 runs; where it raises the console's IRQ, the
// console wakes, rather than at the end of the time that it meant to skip.
TEST_F(Sa1Processor, WakesTheConsoleFromASkippedWaitWhereItRaisesItsIrq)
{
    // ldx #20; dex; bne back; lda #$80; sta $2209; stp: the IRQ comes with the 43rd instruction,
    // in the 15th turn.
    start_at(0x9000, {0xA2, 0x14, 0xCA, 0xD0, 0xFD, 0xA9, 0x80, 0x8D, 0x09, 0x22, 0xDB});
    write(0x2201, 0x80);       // the console takes the SA-1's IRQ
    Memory.Rom[0x1800] = 0xCB; // wai
    MvxSetPCBase(0x9800);
    CPU.Cycles = 0;
    CPU.NextEventCycle = 2000;
    execute_instruction();
    EXPECT_TRUE(CPU.Flags & IRQ_PENDING_FLAG);
    EXPECT_EQ(CPU.Cycles, SLOW_CYCLE + 15 * 24);
}

TEST_F(Sa1Processor, TakesOneIrqFromAWaitAndGoesOnOnceItIsDropped)
{
    // cli; wai; inc $01; stp / $9005: inc $00; nop; nop; rti
    start_at(0x9000, {0x58, 0xCB, 0xE6, 0x01, 0xDB, 0xE6, 0x00, 0xEA, 0xEA, 0x40});
    set_shadow_word(SA1_IRQ_VECTOR, 0x9005);
    SA1.S = 0x0100;
    MvxSA1MainLoop();
    write(0x220A, 0x80);
    signal_sa1(SA1_SIGNAL_IRQ);
    MvxSA1MainLoop();
    EXPECT_EQ(SA1.S, 0x00FD) << "its stack is not held in page 1";
    EXPECT_EQ(read(0x30FE) & STATUS_BREAK, 0);

    write(0x220B, 0x80);
    run();
    EXPECT_EQ(read_word(0x3000), 0x0101);
    EXPECT_EQ(SA1.event_flags, STOPPED_FLAG);
}

TEST_F(Sa1Processor, SleepsInAKnownIdleLoopUntilItsByteIsWritten)
{
    start_at(0x93F1, {0xA5, 0x4A, 0xF0, 0xFC, 0x85, 0x00, 0xDB}, "ZBPJ"); // lda $4A; beq; sta $00
    run();
    EXPECT_FALSE(SA1.running);
    write(0x304B, 7);
    EXPECT_FALSE(SA1.running);
    write(0x304A, 7);
    run();
    EXPECT_EQ(read(0x3000), 7);
}

// In a branch or jump to itself, as in a WAI, nothing but an interrupt moves the SA-1 on: it sleeps
// until its IRQ line rises, and meanwhile the console's own such loops are skipped.
TEST_F(Sa1Processor, SleepsInALoopOnItselfUntilItsIrqLineRises)
{
    // bra; jmp; brl; wai, bra back; bne, taken; sec, bcs
    const Bytes loops[] = {{0x80, 0xFE},       {0x4C, 0x01, 0x90}, {0x82, 0xFD, 0xFF},
                           {0xCB, 0x80, 0xFD}, {0xD0, 0xFE},       {0x38, 0xB0, 0xFE}};
    for (const Bytes &loop : loops) {
        SCOPED_TRACE(int{loop[0]});
        // cli; the loop / $9005: inc $00; lda #$80; sta $220B; rti
        Bytes code(5, 0xEA);
        code[0] = 0x58;
        std::ranges::copy(loop, &code[1]);
        code.insert(code.end(), {0xE6, 0x00, 0xA9, 0x80, 0x8D, 0x0B, 0x22, 0x40});
        start_at(0x9000, code);
        set_shadow_word(SA1_IRQ_VECTOR, 0x9005);
        write(0x220A, 0x80);
        turns(2);
        EXPECT_FALSE(SA1.running);

        Memory.Rom[0x1800] = 0x80; // bra *, for the console
        Memory.Rom[0x1801] = 0xFE;
        MvxSetPCBase(0x9800);
        CPU.Cycles = 0;
        CPU.NextEventKind = EVENT_HBLANK_START;
        CPU.NextEventCycle = 2000;
        execute_instruction();
        EXPECT_GE(CPU.Cycles, 2000) << "skipped";

        signal_sa1(SA1_SIGNAL_IRQ);
        EXPECT_TRUE(SA1.running);
        turns(3);
        EXPECT_EQ(read(0x3000), 1);
        EXPECT_FALSE(SA1.running) << "asleep again";
    }
}

// With its line up but the interrupt masked, it goes round for as long as that lasts; a branch
// to itself that is not taken goes on.
TEST_F(Sa1Processor, GoesRoundWhileItsIrqIsMasked)
{
    start_at(0x9000, {0x80, 0xFE});
    write(0x220A, 0x80);
    signal_sa1(SA1_SIGNAL_IRQ);
    turns(2);
    EXPECT_TRUE(SA1.running);

    start_at(0x9000, {0x80, 0x00, 0xF0, 0xFE, 0xE6, 0x00, 0xDB}); // bra; beq, not taken; inc $00
    turns(2);
    EXPECT_TRUE(SA1.running);
    EXPECT_EQ(read(0x3000), 1);
}

// The console's stack words wake it too, whichever of their bytes is the one it waits for.
TEST_F(Sa1Processor, SleepsUntilTheConsolePushesOntoItsByte)
{
    for (const uint16_t top : {0x304B, 0x304A}) {
        start_at(0x93F1, {0xA5, 0x4A, 0xF0, 0xFC, 0x85, 0x00, 0xDB}, "ZBPJ");
        run();
        ASSERT_FALSE(SA1.running);
        fill(0x7E0100, {0xF4, 0x07, 0x07}); // pea $0707
        ICPU.P &= ~STATUS_EMULATION;
        MvxUnpackStatus();
        ICPU.S = top;
        ICPU.PB = 0x7E;
        MvxSetPCBase(0x7E0100);
        execute_instruction();

        SCOPED_TRACE(top);
        EXPECT_EQ(read_word(top - 1), 0x0707);
        EXPECT_TRUE(SA1.running);
    }
}

// A call and a pushed word, on a stack inside one block and on one across two.
TEST_F(Sa1Processor, KeepsStackWordsWhereTheirBytesGo)
{
    for (const uint16_t top : {0x31F0, 0x7000, 0x6003}) {
        // clc; xce; rep #$30; jsr $9010; stp / $9010: pea $ABCD; pla; sta $3100; rts
        Bytes code(0x18, 0xEA); // nop
        std::ranges::copy(Bytes{0x18, 0xFB, 0xC2, 0x30, 0x20, 0x10, 0x90, 0xDB}, code.begin());
        std::ranges::copy(Bytes{0xF4, 0xCD, 0xAB, 0x68, 0x8D, 0x00, 0x31, 0x60}, &code[0x10]);
        start_at(0x9000, code);
        MvxSA1SetBWRAMMemMap(0);
        SA1.S = top;
        for (int turn = 0; turn < 4; ++turn)
            MvxSA1MainLoop();

        SCOPED_TRACE(top);
        EXPECT_EQ(SA1.event_flags, STOPPED_FLAG);
        EXPECT_EQ(SA1.S, top);
        EXPECT_EQ(MvxSA1GetWord(0x3100), 0xABCD);
        const Bytes stack{0xCD, 0xAB, 0x06, 0x90};
        for (unsigned n = 0; n < stack.size(); ++n)
            EXPECT_EQ(MvxSA1GetByte(top - 3 + n), stack[n]) << n;
    }
}

// The program comes to the end of a bank of ROM, running or by a jump within the last block, and
// takes an operand and the next instruction from the bank's start.
TEST_F(Sa1Processor, RunsOnAcrossTheEndOfItsBank)
{
    for (const bool jumping : {false, true}) {
        start_at(0x9000, {0x5C, 0xF0, 0xFF, 0xC0}); // jml $C0FFF0, in the first megabyte
        std::fill_n(&Memory.Rom[0xFFF0], 14, 0xEA); // nop
        if (jumping)
            std::ranges::copy(Bytes{0x4C, 0xFE, 0xFF}, &Memory.Rom[0xFFF0]); // jmp $FFFE
        std::ranges::copy(Bytes{0xAD, 0x00}, &Memory.Rom[0xFFFE]);           // lda $3100
        std::ranges::copy(Bytes{0x31, 0x85, 0x10, 0xDB}, Memory.Rom);        // sta $10; stp
        shadow(SA1_IRAM + 0x100) = 0x77;
        for (int turn = 0; turn < 8; ++turn)
            MvxSA1MainLoop();
        SCOPED_TRACE(jumping);
        EXPECT_EQ(read(0x3010), 0x77);
        EXPECT_EQ(SA1.event_flags, STOPPED_FLAG);
    }
}

// Near the end of the bank the program leaves emulation mode and widens A; the wrapping operand
// of the next instruction is read at the new width.
TEST_F(Sa1Processor, ChangesItsWidthsNearTheEndOfItsBank)
{
    start_at(0x9000, {0x5C, 0xF8, 0xFF, 0xC0}); // jml $C0FFF8
    // clc; xce; rep #$20; nop; nop; lda #$1234, whose last byte is the bank's first
    std::ranges::copy(Bytes{0x18, 0xFB, 0xC2, 0x20, 0xEA, 0xEA, 0xA9, 0x34}, &Memory.Rom[0xFFF8]);
    std::ranges::copy(Bytes{0x12, 0x85, 0x10, 0xDB}, Memory.Rom); // sta $10; stp
    for (int turn = 0; turn < 4; ++turn)
        MvxSA1MainLoop();
    EXPECT_EQ(read(0x3010), 0x34);
    EXPECT_EQ(read(0x3011), 0x12);
    EXPECT_EQ(SA1.event_flags, STOPPED_FLAG);
}

// The direct page lies in the BW-RAM window, which the program moves.
TEST_F(Sa1Processor, FindsItsDirectPageWhereTheMapPutsIt)
{
    // lda #$60; xba; lda #0; tcd; lda $10; lda #1; sta $2225; lda $10; sta $3000; stp
    start_at(0x9000, {0xA9, 0x60, 0xEB, 0xA9, 0x00, 0x5B, 0xA5, 0x10, 0xA9, 0x01, 0x8D, 0x25, 0x22,
                      0xA5, 0x10, 0x8D, 0x00, 0x30, 0xDB});
    std::fill_n(Memory.SaveRam, SAVE_RAM_SIZE, 0);
    Memory.SaveRam[0x0010] = 0x11;
    Memory.SaveRam[0x2010] = 0x22;
    for (int turn = 0; turn < 6; ++turn)
        MvxSA1MainLoop();
    EXPECT_EQ(read(0x3000), 0x22);
    EXPECT_EQ(SA1.event_flags, STOPPED_FLAG);
}

// The program switches the megabyte of its own bank, and the next fetch, at the same address, comes
// from the new one; unless the switch leaves the system banks alone, so that the jump after it
// stays in the old one.
TEST_F(Sa1Processor, FetchesItsNextInstructionFromTheRomBanksThatItSwitchesTo)
{
    struct Case {
        uint8_t value;
        uint8_t increments_0, increments_1;
    };
    for (const auto &[value, increments_0, increments_1] : {Case{0x01, 0, 0}, Case{0x81, 1, 0}}) {
        // lda #value; sta $2220; jmp $9010
        start_at(0x9000, {0xA9, value, 0x8D, 0x20, 0x22, 0x4C, 0x10, 0x90}, "TEST", 0x200000);
        Memory.Rom[0x1010] = 0xDB;                                         // stp
        std::ranges::copy(Bytes{0xE6, 0x00, 0xDB}, &Memory.Rom[0x101005]); // inc $00; stp
        std::ranges::copy(Bytes{0xE6, 0x01, 0xDB}, &Memory.Rom[0x101010]); // inc $01; stp
        turns(3);
        SCOPED_TRACE(value);
        EXPECT_EQ(read(0x3000), increments_0);
        EXPECT_EQ(read(0x3001), increments_1);
        EXPECT_EQ(SA1.event_flags, STOPPED_FLAG);
    }
}

// The program loops by branches alone while the console changes the memory under it: it goes on
// in what the map shows now. A switch of the system banks without bit 7 leaves them alone.
TEST_F(Sa1Processor, GoesOnInWhatItsMapShowsAfterTheConsoleChangesIt)
{
    struct Case {
        uint16_t reg;
        uint8_t value;
        uint32_t address;
        bool bwram;
        uint32_t before, after; // where the loop lies in ROM or BW-RAM
        bool moves;
    };
    const Case cases[] = {
        {0x2220, 0x81, 0x00A000, false, 0x002000, 0x102000, true},
        {0x2221, 0x82, 0x20A000, false, 0x102000, 0x202000, true},
        {0x2222, 0x03, 0xE0A000, false, 0x20A000, 0x30A000, true},
        {0x2225, 0x01, 0x006000, true, 0x0000, 0x2000, true},
        {0x2220, 0x01, 0x00A000, false, 0x002000, 0x102000, false},
    };
    for (const Case &c : cases) {
        start_far(c.address);
        std::fill_n(Memory.SaveRam, SAVE_RAM_SIZE, 0);
        uint8_t *memory = c.bwram ? Memory.SaveRam : Memory.Rom;
        std::ranges::copy(Bytes{0xE6, 0x00, 0x80, 0xFC}, &memory[c.before]); // inc $00; bra
        std::ranges::copy(Bytes{0xE6, 0x01, 0x80, 0xFC}, &memory[c.after]);  // inc $01; bra
        turns(4);
        const uint8_t counted = read(0x3000);
        write(c.reg, c.value);
        turns(4);

        SCOPED_TRACE(testing::Message() << std::hex << c.reg << " " << int(c.value));
        ASSERT_GT(counted, 0);
        EXPECT_EQ(read(0x3000) == counted, c.moves);
        EXPECT_EQ(read(0x3001) > 0, c.moves);
    }
}

// The program changes its own map: its BW-RAM window under code that it runs from there, and, at
// the end of a bank, the ROM of the bank whose start it goes on at.
TEST_F(Sa1Processor, GoesOnInWhatItsMapShowsAfterItChangesIt)
{
    struct Case {
        uint32_t address;
        bool bwram;
        uint32_t code, before, after;
        Bytes program;
    };
    const Case cases[] = {
        // lda #1; sta $2225
        {0x006000, true, 0x0000, 0x0005, 0x2005, {0xA9, 0x01, 0x8D, 0x25, 0x22}},
        // lda #1; nop; sta $2220, which ends the bank
        {0xC0FFFA, false, 0xFFFA, 0x000000, 0x100000, {0xA9, 0x01, 0xEA, 0x8D, 0x20, 0x22}},
    };
    for (const Case &c : cases) {
        start_far(c.address);
        std::fill_n(Memory.SaveRam, SAVE_RAM_SIZE, 0);
        uint8_t *memory = c.bwram ? Memory.SaveRam : Memory.Rom;
        std::ranges::copy(c.program, &memory[c.code]);
        std::ranges::copy(Bytes{0xE6, 0x00, 0xDB}, &memory[c.before]); // inc $00; stp
        std::ranges::copy(Bytes{0xE6, 0x01, 0xDB}, &memory[c.after]);  // inc $01; stp
        turns(3);

        SCOPED_TRACE(testing::Message() << std::hex << c.address);
        EXPECT_EQ(read(0x3000), 0);
        EXPECT_EQ(read(0x3001), 1);
        EXPECT_EQ(SA1.event_flags, STOPPED_FLAG);
    }
}

// Bits 4 and 6 of $2209 put the SA-1's NMI and IRQ vectors in bank 0 in place of the ROM's, for
// every read of the console there, and for its interrupts.
TEST_F(Sa1Processor, CanReplaceTheConsolesVectors)
{
    start_at(0x9000, {0xDB});
    const auto rom_word = [](uint32_t offset) {
        return Memory.Rom[offset] | Memory.Rom[offset + 1] << 8;
    };
    const uint16_t rom_nmi = rom_word(0x7FEA), rom_irq = rom_word(0x7FEE);
    ASSERT_NE(rom_nmi, 0x9123);
    fill(0x220C, {0x23, 0x91, 0x34, 0x92});
    const struct {
        uint8_t control;
        uint16_t nmi, irq;
    } cases[] = {
        {0x00, rom_nmi, rom_irq}, {0x10, 0x9123, rom_irq},  {0x40, rom_nmi, 0x9234},
        {0x50, 0x9123, 0x9234},   {0xA0, rom_nmi, rom_irq}, // the IRQ to the console and a bit of
                                                            // no use
    };
    for (const auto &[control, nmi, irq] : cases) {
        SCOPED_TRACE(int{control});
        write(0x2209, control);
        EXPECT_EQ(read_word(0x00FFEA), nmi);
        EXPECT_EQ(read_word(0x00FFEE), irq);
        EXPECT_EQ(read_word(0x80FFEE), rom_irq) << "bank 0 only";
        MvxOpcode_IRQ();
        EXPECT_EQ(CPU.PC, irq);
        MvxOpcode_NMI();
        EXPECT_EQ(CPU.PC, nmi);
    }
    write(0x2209, 0x40);
    write(0x2220, 0x81); // another megabyte in bank 0
    EXPECT_EQ(read_word(0x00FFEE), 0x9234);
    EXPECT_EQ(read(0x00FFEC), Memory.Rom[0x107FEC]);
    write(0x220F, 0x93);
    EXPECT_EQ(read_word(0x00FFEE), 0x9334);
}

// The ROM's memory is every game's in turn: the block of the vectors is not the last game's.
TEST_F(Sa1Processor, ShowsTheConsolesVectorsInTheBankOfTheGameNowLoaded)
{
    start_at(0x9000, {0xDB});
    write(0x2209, 0x40);
    ASSERT_EQ(read(0x00F000), Memory.Rom[0x7000]);
    Memory.Rom[0x7000] ^= 0xFF; // as another game that a reset starts
    MvxSA1Init();
    write(0x2209, 0x40);
    EXPECT_EQ(read(0x00F000), Memory.Rom[0x7000]);
}

TEST_F(Sa1Processor, SeesBwramAsBytesAndAsPixels)
{
    start_at(0x9000, {0xDB});
    std::fill_n(Memory.SaveRam, SAVE_RAM_SIZE, 0);
    MvxSA1SetBWRAMMemMap(3);
    MvxSA1SetWord(0x1234, 0x806010);
    EXPECT_EQ(read_word(0x406010), 0x1234);

    MvxSA1SetBWRAMMemMap(0x80 | 0x4C); // 152 KiB, which wraps to the same place
    EXPECT_EQ(MvxSA1GetWord(0x006021), 0x0203);

    SA1.bitmap_bpp = 2;
    MvxSA1SetByte(0xFF, 0x600005);
    EXPECT_EQ(read(0x400001), 0x0C);
}

} // namespace
} // namespace snes
