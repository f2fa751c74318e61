// A console with a SuperFX cartridge, and the chip's opcodes for writing its programs.
#pragma once

#include "support/snes_console.h"

namespace test {

// Opcodes from TO on take a register or a constant in their low nibble.
// clang-format off
enum GsuOpcode : uint8_t {
    STOP = 0x00, NOP = 0x01, CACHE = 0x02, LSR = 0x03, ROL = 0x04, BRA = 0x05, BNE = 0x08,
    LOOP = 0x3C, ALT1 = 0x3D, ALT2 = 0x3E, ALT3 = 0x3F, PLOT = 0x4C, SWAP = 0x4D, COLOR = 0x4E, NOT = 0x4F,
    MERGE = 0x70, SBK = 0x90, SEX = 0x95, ASR = 0x96, ROR = 0x97, LOB = 0x9E, FMULT = 0x9F,
    HIB = 0xC0, GETC = 0xDF, GETB = 0xEF,
    TO = 0x10, WITH = 0x20, STW = 0x30, LDW = 0x40, ADD = 0x50, SUB = 0x60, AND = 0x70,
    MULT = 0x80, LINK = 0x90, JMP = 0x90, IBT = 0xA0, FROM = 0xB0, OR = 0xC0, INC = 0xD0,
    DEC = 0xE0, IWT = 0xF0,
};
// clang-format on

class SuperFx : public SnesConsole {
protected:
    static constexpr uint32_t SFR = 0x3030, PBR = 0x3034, CFGR = 0x3037, SCBR = 0x3038;
    static constexpr uint32_t CLSR = 0x3039, SCMR = 0x303A, CBR = 0x303E;
    static constexpr uint8_t GO = 0x20;          // in SFR
    static constexpr uint8_t OWNS_MEMORY = 0x18; // in SCMR
    static constexpr uint32_t RAM = 0x700000;
    static constexpr uint32_t PROGRAM = 0x71F000;

    void load_chip(const std::string &title = "TEST", uint32_t size = 0x80000)
    {
        load({.size = size, .title = title, .chip_type = 0x15});
        write(SCMR, OWNS_MEMORY);
    }

    static uint16_t reg(unsigned n) { return read_word(0x3000 + 2 * n); }
    static void set_reg(unsigned n, uint16_t value)
    {
        write(0x3000 + 2 * n, value & 0xFF);
        write(0x3001 + 2 * n, value >> 8);
    }

    static bool running() { return read(SFR) & GO; }

    static void start_at(uint32_t address)
    {
        write(PBR, address >> 16);
        set_reg(15, address & 0xFFFF);
    }

    // Runs a program from the chip's RAM, with STOP after it.
    static void execute(Bytes program)
    {
        program.insert(program.end(), {STOP, NOP});
        fill(PROGRAM, program);
        start_at(PROGRAM);
    }
};

} // namespace test
