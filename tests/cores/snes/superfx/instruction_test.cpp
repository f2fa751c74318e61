/*
 * Runs short programs on the chip and compares the registers and flags they leave with expected
 * values. Most tests hand a table to `check`, which presets R0 to R14 and the flags, executes each
 * program from the chip's RAM and reads the results straight after, since the program has stopped
 * by then. The chip is loaded once for a table, not for each case, so its RAM and the banks that a
 * program chose carry over to the cases below it, and their order can matter.
 */
#include "superfx_console.h"

namespace test {
namespace {

enum Flag : uint8_t {
    Z = 0x02,
    CY = 0x04,
    S = 0x08,
    OV = 0x10,
    ALL_FLAGS = Z | CY | S | OV
};

using Registers = std::map<unsigned, uint16_t>;

struct Case {
    const char *name;
    Bytes program;
    Registers before; // the others are 0
    Registers after;  // the others are as before
    int flags_after = 0;
    int flags_before = 0;
};

class SuperFxInstructions : public SuperFx {
protected:
    void check(const std::vector<Case> &cases)
    {
        load_chip();
        // Works on a copy because both maps change: indexing `before` adds each missing register
        // as 0, and `merge` later moves entries out of it.
        for (Case c : cases) {
            SCOPED_TRACE(c.name);
            // R15 is left out, as writing it is what starts the chip; `execute` does that once the
            // program is in place.
            for (unsigned n = 0; n < 15; ++n)
                set_reg(n, c.before[n]);
            write(SFR, c.flags_before);
            execute(c.program);
            // `merge` doesn't replace a key that `after` has already, so the expected values win
            // and the rest come from `before`. For "adc", R0 stays 12 and R1 is taken over as 6.
            c.after.merge(c.before);
            for (unsigned n = 0; n < 15; ++n)
                EXPECT_EQ(reg(n), c.after[n]) << "R" << n;
            // The low byte of SFR is compared whole, so this also fails if GO is still set, that
            // is, if the program hasn't stopped.
            EXPECT_EQ(read(SFR), c.flags_after);
        }
    }
};

TEST_F(SuperFxInstructions, ComputeResultsAndFlags)
{
    // MERGE sets its flags by the high bits of both result bytes, so $1234 gives Z although it
    // isn't zero. FMULT and LMULT put the high word of a signed product in the destination: 7 *
    // $4000 is $1C000, so R0 gets 1, R4 gets $C000, and CY is bit 15 of the low word.
    check({
        {"add carries", {ADD + 1}, {{0, 0xFFFF}, {1, 1}}, {{0, 0}}, Z | CY},
        {"add overflows", {ALT2, ADD + 1}, {{0, 0x7FFF}}, {{0, 0x8000}}, S | OV},
        {"adc", {ALT1, ADD + 1}, {{0, 5}, {1, 6}}, {{0, 12}}, 0, CY},
        {"adc constant", {ALT3, ADD + 15}, {{0, 5}}, {{0, 21}}, 0, CY},
        {"sub borrows", {SUB + 1}, {{1, 1}}, {{0, 0xFFFF}}, S},
        {"sub overflows", {ALT2, SUB + 1}, {{0, 0x8000}}, {{0, 0x7FFF}}, CY | OV},
        {"sbc", {ALT1, SUB + 1}, {{0, 9}, {1, 4}}, {{0, 4}}, CY},
        {"cmp", {ALT3, SUB + 1}, {{0, 9}, {1, 9}}, {}, Z | CY},
        {"and", {AND + 1}, {{0, 0xF0F0}, {1, 0xFF00}}, {{0, 0xF000}}, S | CY | OV, ALL_FLAGS},
        {"bic", {ALT3, AND + 3}, {{0, 0xFF}}, {{0, 0xFC}}},
        {"or", {ALT2, OR + 9}, {{0, 0x101}}, {{0, 0x109}}},
        {"xor", {ALT1, OR + 2}, {{0, 0x1234}, {2, 0x1234}}, {{0, 0}}, Z},
        {"not", {NOT}, {{0, 0x00FF}}, {{0, 0xFF00}}, S},
        {"lsr", {LSR}, {{0, 0x8001}}, {{0, 0x4000}}, CY},
        {"asr", {ASR}, {{0, 0xFFFF}}, {}, S | CY},
        {"div2 of -1", {ALT1, ASR}, {{0, 0xFFFF}}, {{0, 0}}, Z | CY},
        {"div2", {ALT1, ASR}, {{0, 0xFFFC}}, {{0, 0xFFFE}}, S},
        {"rol", {ROL}, {{0, 0x8002}}, {{0, 5}}, CY, CY},
        {"ror", {ROR}, {{0, 4}}, {{0, 0x8002}}, S, CY},
        {"swap", {SWAP}, {{0, 0x1280}}, {{0, 0x8012}}, S},
        {"sex", {SEX}, {{0, 0x1280}}, {{0, 0xFF80}}, S},
        {"lob", {LOB}, {{0, 0x1280}}, {{0, 0x80}}, S},
        {"hib", {HIB}, {{0, 0x00FF}}, {{0, 0}}, Z},
        {"merge", {MERGE}, {{7, 0x12FF}, {8, 0x34FF}}, {{0, 0x1234}}, Z | CY},
        {"merge, high", {MERGE}, {{8, 0x8000}}, {{0, 0x80}}, ALL_FLAGS},
        {"merge to",
         {TO + 3, MERGE},
         {{0, 9}, {7, 0x12FF}, {8, 0x34FF}},
         {{0, 9}, {3, 0x1234}},
         Z | CY},
        {"merge after alt",
         {ALT1, TO + 3, MERGE, ADD + 0},
         {{0, 9}, {7, 0x1280}},
         {{0, 18}, {3, 0x1200}}},
        {"mult", {MULT + 1}, {{0, 0x55FE}, {1, 0x5503}}, {{0, 0xFFFA}}, S},
        {"umult", {ALT3, MULT + 3}, {{0, 0x55FE}}, {{0, 762}}},
        {"fmult", {FMULT}, {{0, 0xFFFD}, {6, 0x4000}}, {{0, 0xFFFF}}, S},
        {"lmult", {ALT1, FMULT}, {{0, 7}, {6, 0x4000}}, {{0, 1}, {4, 0xC000}}, CY},
        {"lmult to R4", {TO + 4, ALT1, FMULT}, {{0, 7}, {6, 0x4000}}, {{4, 1}}},
        {"inc", {TO + 1, INC + 3}, {{3, 0xFFFF}}, {{3, 0}}, Z},
        {"dec", {DEC + 3}, {}, {{3, 0xFFFF}}, S},
    });
}

TEST_F(SuperFxInstructions, PrefixesLastForOneInstruction)
{
    // A prefix is used up by the next ordinary instruction: in "from and to" the first ADD puts 5
    // + 2 in R2, the second is back on R0 and gives 0 + 2. TO or FROM straight after WITH is a
    // move instead, unless an ALT comes between: then TO is a prefix again, and ALT2 makes ADD 3
    // add the constant, 5 + 3 = 8.
    check({
        {"from and to", {FROM + 1, TO + 2, ADD + 3, ADD + 3}, {{1, 5}, {3, 2}}, {{0, 2}, {2, 7}}},
        {"with", {WITH + 1, ADD + 1}, {{1, 5}}, {{1, 10}}},
        {"move", {WITH + 1, TO + 2}, {{1, 0x8080}}, {{2, 0x8080}}},
        {"moves", {WITH + 1, FROM + 2}, {{2, 0x8080}}, {{1, 0x8080}}, S | OV},
        {"alt ends a move", {WITH + 1, ALT2, TO + 2, ADD + 3}, {{1, 5}}, {{2, 8}}},
        {"alt1 and alt2 add up", {ALT1, ALT2, SUB + 1}, {{0, 3}, {1, 2}}, {}, CY},
        {"a branch keeps them", {TO + 5, BRA, 1, ADD + 1}, {{1, 3}}, {{5, 3}}},
        // Also where the chip runs the next two or three instructions as one step.
        {"with after to",
         {TO + 5, WITH + 1, ADD + 2, ADD + 3},
         {{0, 4}, {1, 5}, {2, 1}, {3, 2}},
         {{0, 6}, {1, 6}}},
        {"with, and r15 as it is after the add", {WITH + 1, ADD + 15}, {}, {{1, 0xF002}}, S},
        {"merge after from",
         {FROM + 1, TO + 2, MERGE, ADD + 3},
         {{1, 5}, {3, 2}, {7, 0x1200}, {8, 0x3400}},
         {{0, 2}, {2, 0x1234}}},
    });
}

TEST_F(SuperFxInstructions, EveryJumpHasADelaySlot)
{
    // Each skips the DEC.
    check({
        {"bra", {BRA, 2, INC + 1, DEC + 2}, {}, {{1, 1}}},
        {"jmp", {JMP + 8, INC + 1, DEC + 2}, {{8, 0xF003}}, {{1, 1}}},
        {"iwt", {IWT + 15, 0x05, 0xF0, INC + 1, DEC + 2}, {}, {{1, 1}}},
        {"move", {WITH + 8, TO + 15, INC + 1, DEC + 2}, {{8, 0xF004}}, {{1, 1}}},
        {"add", {WITH + 15, ADD + 3, INC + 1, DEC + 2}, {{3, 2}}, {{1, 1}}},
        {"ljmp", {ALT1, JMP + 8, INC + 1, DEC + 2}, {{0, 0xF004}, {8, 0xF3}}, {{1, 1}}},
    });
    // Left by "ljmp", the last case above, so this must be read before the next `check` loads the
    // chip anew. The bank came from R8 as $F3, and its top bit is dropped.
    EXPECT_EQ(read(PBR), 0x73);
    // The long jump also moves the cache base to its target, $F004, rounded down to a multiple of
    // 16.
    EXPECT_EQ(read_word(CBR), 0xF000);
    // The ADD in the delay slot runs on the last turn too, so R0 is 1 + 2 + 3 + 4 = 10. A count of
    // 0 in R12 means 65,536 turns, after which R1 has wrapped round to 0 and the INC leaves Z set.
    check({
        {"loop", {INC + 1, LOOP, ADD + 1}, {{12, 4}, {13, 0xF000}}, {{0, 10}, {1, 4}, {12, 0}}},
        {"loop from 0", {LOOP, INC + 1}, {{13, 0xF000}}, {}, Z},
        {"link", {LINK + 4}, {}, {{11, 0xF005}}},
    });
}

TEST_F(SuperFxInstructions, BranchesFollowTheirConditions)
{
    load_chip();
    // Bit 0 isn't a flag, so steps of 2 up to $1E go through the 16 combinations.
    for (int flags = 0; flags <= ALL_FLAGS; flags += 2) {
        const bool z = flags & Z, cy = flags & CY, s = flags & S, ov = flags & OV;
        uint8_t opcode = BRA;
        // In opcode order from BRA ($05) to $0F; `opcode` moves on with each condition, so the two
        // must stay in step.
        for (const bool taken : {true, s == ov, s != ov, !z, z, !s, s, !cy, cy, !ov, ov}) {
            set_reg(1, 0);
            // Set again for each branch, because the INC of one that wasn't taken changes Z and S.
            write(SFR, flags);
            // The NOP fills the delay slot; a taken branch lands on the STOP behind the INC, so R1
            // stays 0.
            execute({opcode, 2, NOP, INC + 1});
            EXPECT_EQ(reg(1) == 0, taken) << int{opcode} << " with flags " << flags;
            ++opcode;
        }
    }
}

TEST_F(SuperFxInstructions, ReachTheRamAndTheRom)
{
    const Registers word_and_address = {{0, 0x1234}, {1, 0x201}};
    // The ROM cases build on each other. "romb keeps the buffer" selects bank 1 but still gets
    // $20, the byte fetched when R14 was set; "getbs" then reads the same address in bank 1 and
    // finds $A0, extended to $FFA0.
    check({
        {"constants", {IBT + 1, 0x80, IWT + 2, 0x34, 0x12}, {}, {{1, 0xFF80}, {2, 0x1234}}},
        {"an odd word is swapped", {STW + 1, ALT1, IWT + 2, 0, 2}, word_and_address, {{2, 0x3412}}},
        {"and swapped back", {STW + 1, TO + 2, LDW + 1}, word_and_address, {{2, 0x1234}}},
        {"bytes", {ALT1, STW + 1, ALT1, LDW + 1}, word_and_address, {{0, 0x34}}},
        {"sms and lm", {ALT2, IBT + 1, 0xFF, ALT1, IWT + 2, 0xFE, 1}, {{1, 77}}, {{2, 77}}},
        {"sm and lms", {ALT2, IWT + 15, 8, 0, ALT1, IBT + 2, 4}, {}, {{2, 0xF002}}},
        {"sbk", {TO + 2, LDW + 1, SBK, TO + 2, LDW + 1}, {{0, 99}, {1, 0x300}}, {{2, 99}}},
        {"ramb", {ALT2, GETC, STW + 1}, {{0, 0x4321}, {1, 0x400}}, {}},
        // The byte after the start of a block of the image holds bits 8-15 of its offset.
        {"getb", {INC + 14, GETB}, {{14, 0x9000}}, {{0, 0x10}, {14, 0x9001}}, S},
        {"getbh", {ALT1, GETB}, {{0, 0x1234}, {14, 0x2001}}, {{0, 0x2034}}},
        {"getbl", {ALT2, GETB}, {{0, 0x1234}, {14, 0x2001}}, {{0, 0x1220}}},
        {"romb keeps the buffer", {ALT3, GETC, GETB}, {{0, 1}, {14, 0x2001}}, {{0, 0x20}}},
        {"getbs", {ALT3, GETB}, {{14, 0x2001}}, {{0, 0xFFA0}}},
        {"a whole bank", {ALT3, GETC, INC + 14, GETB}, {{0, 0x43}, {14, 1}}, {{0, 3}, {14, 2}}},
        {"merge to r14, getb",
         {TO + 14, MERGE, GETB},
         {{7, 0x20FF}, {8, 0x0180}},
         {{0, 0x20}, {14, 0x2001}},
         Z | CY},
        // Drawn opaque in two planes from the high nibble, and read back.
        {"merge to r14, getc",
         {IBT, 5, ALT1, COLOR, TO + 14, MERGE, GETC, PLOT, DEC + 1, ALT1, PLOT},
         {{7, 0x3000}, {8, 0x0100}},
         {{0, 3}, {14, 0x3001}},
         Z | CY},
    });
    // Checks "ramb": bit 0 of R0 ($4321) selected the second 64 KiB of the RAM, so STW's address
    // $400 means $10400.
    EXPECT_EQ(read_word(RAM + 0x10400), 0x4321);
}

} // namespace
} // namespace test
