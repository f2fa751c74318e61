// The SuperFX's own record, and the steps that its instructions share. Only the chip's files
// include this; the console's side is superfx.h.
//
// The chip fetches one byte ahead. When a handler starts, R15 is the address after its opcode and
// `pipe` holds the byte from there, so that byte runs even if the handler jumps.
#pragma once

#include <array>
#include <cstdint>

#include "cores/snes/chips/superfx.h"

namespace snes {

// The registers with a job of their own.
enum GsuRegister : unsigned {
    GSU_PLOT_X = 1,
    GSU_PLOT_Y = 2,
    GSU_PRODUCT_LOW = 4,
    GSU_MULTIPLIER = 6,
    GSU_MERGE_HIGH = 7,
    GSU_MERGE_LOW = 8,
    GSU_LINK = 11,
    GSU_LOOP_COUNT = 12,
    GSU_LOOP_START = 13,
    GSU_ROM_ADDRESS = 14,
    GSU_PC = 15,
    GSU_REGISTER_COUNT = 16,
};

enum GsuStatus : uint32_t {
    SFR_ZERO = 1 << 1,
    SFR_CARRY = 1 << 2,
    SFR_SIGN = 1 << 3,
    SFR_OVERFLOW = 1 << 4,
    SFR_GO = FX_SFR_LOW_GO,
    SFR_ALT1 = 1 << 8,
    SFR_ALT2 = 1 << 9,
    SFR_WITH = 1 << 12,
    SFR_IRQ = FX_SFR_HIGH_IRQ << 8,
};

enum GsuPrefix : uint8_t {
    PREFIX_ALT1 = 1 << 0,
    PREFIX_ALT2 = 1 << 1,
    PREFIX_ALT3 = PREFIX_ALT1 | PREFIX_ALT2,
    PREFIX_WITH = 1 << 2,
    PREFIX_OPERANDS = 1 << 3, // a TO, FROM or WITH has chosen `sourceReg` or `destReg`
    PREFIX_COMBINATIONS = 1 << 4,
};

constexpr uint8_t GSU_STOP = 0x00;
constexpr uint8_t GSU_NOP = 0x01;
constexpr uint8_t GSU_LOOP = 0x3C;
constexpr uint8_t GSU_PLOT = 0x4C;
constexpr uint32_t GSU_SIGN_BIT = 0x8000;
constexpr uint32_t GSU_CACHE_LINE_SIZE = 16;
constexpr uint32_t GSU_RAM_BANKS = 4;
constexpr uint32_t GSU_SCREEN_TILES = 32;  // across, and at most as many down
constexpr uint32_t GSU_SCREEN_LINES = 256; // and pixels across

struct GsuState {
    std::array<uint16_t, GSU_REGISTER_COUNT> regs{};
    uint16_t *sourceReg = nullptr; // both R0 unless PREFIX_OPERANDS is set
    uint16_t *destReg = nullptr;
    uint8_t pipe = GSU_NOP;      // one load fetches this and the next, as the handler's index
    uint8_t prefixes = 0;        // of GsuPrefix: 0 when nothing is pending
    uint8_t romBuffer = 0;       // the byte that R14 points at
    uint16_t lastRamAddress = 0; // where SBK stores
    uint32_t pairedSteps = 0; // instructions that ran after the first of a step, for the run loop
    bool runaway = false; // the program has outlasted an unlimited run, and has not stopped since

    // While the chip runs, SFR is kept in pieces, the flags as the results that decide them.
    uint32_t statusReg = 0; // the bits that have no field below
    uint32_t signValue = 0; // in GSU_SIGN_BIT
    uint16_t zeroValue = 0;
    uint32_t carryValue = 0;    // 0 or 1
    uint32_t overflowValue = 0; // in GSU_SIGN_BIT

    uint8_t programBankReg = 0;
    uint8_t romBankReg = 0;
    uint8_t ramBankReg = 0;
    const uint8_t *programBankPtr = nullptr;
    const uint8_t *romBankPtr = nullptr;
    uint8_t *ramBankPtr = nullptr;

    // Code is never fetched from the cache; it only decides where a program may start.
    uint16_t cacheBaseReg = 0;
    uint32_t cacheLineFlags = 0; // the lines that the console has filled
    bool cacheActive = false;

    uint8_t colorReg = 0;
    uint8_t plotOptionReg = 0;
    uint32_t colorMode = 0;
    uint32_t screenBase = 0; // this and the tables are offsets into `ram`
    uint32_t realScreenHeight = 0;
    uint32_t screenHeight = 0; // all 256 lines while sprites are drawn
    // By the pixel's y and x: with both, the pixel's row of bytes, before it wraps. A line below
    // the screen has the top bit set.
    std::array<uint32_t, GSU_SCREEN_LINES> screenLineOffset{};
    std::array<uint32_t, GSU_SCREEN_LINES> screenColumnOffset{};
    uint32_t prevColorMode = 0; // what the tables were built for
    uint32_t prevScreenHeight = 0;
    bool scbrDirty = true;

    uint8_t *registerWindow = nullptr;
    uint8_t *ram = nullptr; // SAVE_RAM_SIZE bytes
    std::array<uint8_t *, GSU_RAM_BANKS> ramBankTable{};
    std::array<const uint8_t *, FX_BANK_MASK + 1> romBankTable{};

    uint8_t &window(FxRegister address) { return registerWindow[address - FX_WINDOW]; }

    bool sign() const { return signValue & GSU_SIGN_BIT; }
    bool zero() const { return zeroValue == 0; }
    bool overflow() const { return overflowValue & GSU_SIGN_BIT; }
};

// The instructions, by fx_handler_index. A handler is given the record because
// an argument is cheaper to reach than a global on MIPS.
using FxHandler = void (*)(GsuState &gsu);
using FxOpcodeTable = std::array<FxHandler, PREFIX_COMBINATIONS << 8>;
extern FxOpcodeTable fx_apfOpcodeTable;

// The same, but where no prefix is pending WITH runs an ADD or SUB of a register after it, TO a
// MERGE (and to R14, a GETC or GETB after that), and LOOP a PLOT, as part of its own step, and
// counts the instructions after the first in `pairedSteps`. A step may then run up to three
// instructions. As each starts and ends with nothing pending, it has no prefixes to clear.
extern FxOpcodeTable fx_pairedOpcodeTable;

// Each depth has its own step for LOOP and a PLOT in its delay slot, put into the paired table
// with the depth's PLOT.
void fx_loop(GsuState &gsu);

// LOOP's count and flags; returns where the program goes on.
inline uint16_t fx_loop_target(GsuState &gsu)
{
    const uint16_t count = --gsu.regs[GSU_LOOP_COUNT];
    gsu.signValue = gsu.zeroValue = count;
    if (count != 0) [[likely]]
        return gsu.regs[GSU_LOOP_START];
    return gsu.regs[GSU_PC] + 1;
}

constexpr uint32_t fx_handler_index(uint32_t prefixes, uint32_t opcode)
{
    return prefixes << 8 | opcode;
}

inline void fx_select_program_bank(GsuState &gsu, unsigned bank)
{
    gsu.programBankReg = bank & FX_BANK_MASK;
    gsu.programBankPtr = gsu.romBankTable[gsu.programBankReg];
}

inline void fx_select_rom_bank(GsuState &gsu, unsigned bank)
{
    gsu.romBankReg = bank & FX_BANK_MASK;
    gsu.romBankPtr = gsu.romBankTable[gsu.romBankReg];
}

inline void fx_select_ram_bank(GsuState &gsu, unsigned bank)
{
    gsu.ramBankReg = bank % GSU_RAM_BANKS;
    gsu.ramBankPtr = gsu.ramBankTable[gsu.ramBankReg];
}

inline void fx_fill_rom_buffer(GsuState &gsu)
{
    gsu.romBuffer = gsu.romBankPtr[gsu.regs[GSU_ROM_ADDRESS]];
}

inline void fx_reset_prefixes(GsuState &gsu)
{
    gsu.prefixes = 0;
    gsu.sourceReg = gsu.destReg = gsu.regs.data();
}

// Ends an instruction that does not jump.
inline void fx_next(GsuState &gsu)
{
    ++gsu.regs[GSU_PC];
    fx_reset_prefixes(gsu);
}

// Fetches the byte at `pc` for the instruction that runs after the pipe's in the same step, as
// the run loop would, and counts that instruction.
inline void fx_step_to(GsuState &gsu, uint16_t pc)
{
    gsu.pipe = gsu.programBankPtr[pc];
    gsu.regs[GSU_PC] = pc;
    ++gsu.pairedSteps;
}

} // namespace snes
