// Both 65c816s on a flat 16 MiB of RAM, with their registers behind one plain record.
#pragma once

#include <cstdlib>
#include <memory>
#include <ostream>

#include "cores/snes/chips/sa1_bus.h"
#include "cores/snes/cpu/cpu.h"
#include "cores/snes/cpu/sa1_cpu.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/settings.h"
#include "support/snes_console.h"

namespace snes {

// The low byte is P, in which 0x30 makes the accumulator and the index registers 8 bits wide. Bit
// 8 carries E, which P has no room for.
constexpr int NATIVE_16 = 0x000;
constexpr int NATIVE_8 = 0x030;
constexpr int EMULATION = 0x130;

struct Registers {
    int pc = 0x028000; // with its bank
    int p = NATIVE_8;  // with E in bit 8
    int a = 0, x = 0, y = 0, d = 0, s = 0x01F0, db = 0;

    bool operator==(const Registers &) const = default;
    friend std::ostream &operator<<(std::ostream &out, const Registers &r)
    {
        return out << std::hex << "pc=" << r.pc << " p=" << r.p << " a=" << r.a << " x=" << r.x
                   << " y=" << r.y << " d=" << r.d << " s=" << r.s << " db=" << r.db;
    }
};

enum class Chip {
    Console,
    Sa1
};

class FlatMachine : public test::SnesConsole {
protected:
    void SetUp() override
    {
        SnesConsole::SetUp();
        // An entry points at the start of its bank, not of its block, so the offset that goes with
        // it is the full 16-bit address.
        for (uint32_t block = 0; block < BLOCK_COUNT; ++block)
            Memory.BlockRead[block] = block_entry(&ram[block / BLOCKS_PER_BANK * BANK_SIZE]);
        SA1.read_map = SA1.write_map = Memory.BlockWrite = Memory.BlockRead;
        refresh_sa1_view();
        Memory.BlockCycles.fill(SLOW_CYCLE);
    }

    // Both processors receive the registers; the chip only decides which one step() runs and get()
    // reports.
    void set(const Registers &r, Chip chip = Chip::Console)
    {
        const auto copy = [&r](auto &to) {
            std::tie(to.P, to.A, to.X, to.Y, to.D, to.S, to.DB) =
                std::tie(r.p, r.a, r.x, r.y, r.d, r.s, r.db);
            to.PB = r.pc >> 16;
        };
        copy(ICPU);
        copy(SA1);
        // These hold the bank registers already shifted and have to agree with PB and DB.
        ICPU.ProgramBankBase = SA1.pb_shifted = r.pc & 0xFF0000;
        ICPU.DataBankBase = SA1.db_shifted = r.db << 16;
        // Splits P into the separate flags that the instructions use, so P must be set by now.
        MvxUnpackStatus();
        MvxSA1UnpackStatus();
        MvxSetPCBase(r.pc);
        derive_sa1_view(r.pc & 0xFFFF);
        // Cleared at the end, so that the count covers the instruction alone.
        CPU.Cycles = 0;
        current = chip;
    }

    Registers get() const
    {
        const auto copy = [](const auto &from, int pc) {
            return Registers{
                from.PB << 16 | pc, from.P, from.A, from.X, from.Y, from.D, from.S, from.DB};
        };
        // P is stale after an instruction until the flags are packed back into it.
        MvxPackStatus();
        MvxSA1PackStatus();
        return current == Chip::Console ? copy(ICPU, CPU.PC) : copy(SA1, sa1_pc());
    }

    Registers step()
    {
        current == Chip::Console ? execute_instruction() : execute_sa1_instruction();
        return get();
    }

    // Runs one instruction, which wraps within its bank.
    Registers execute(const Registers &r, const test::Bytes &code, Chip chip = Chip::Console)
    {
        // From 0x02FFFE the third byte goes to 0x020000. The code stays in RAM after the run.
        for (size_t i = 0; i < code.size(); ++i)
            ram[(r.pc & 0xFF0000) | ((r.pc + i) & 0xFFFF)] = code[i];
        set(r, chip);
        return step();
    }

    // Zeroed, and indexed by the plain 24-bit address.
    std::unique_ptr<uint8_t[], decltype(&std::free)> ram{
        static_cast<uint8_t *>(std::calloc(BLOCK_COUNT, BLOCK_SIZE)), std::free};
    Chip current = Chip::Console;
};

} // namespace snes
