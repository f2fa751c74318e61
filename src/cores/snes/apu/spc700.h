// The SPC700 interpreter. An instruction's whole cost is charged before it runs, and only its data
// accesses see the I/O registers: opcodes, operands, pointers and the stack are plain RAM, and
// there are no dummy reads. The calls that run it are declared in apu.h.
#pragma once

#include "cores/snes/apu/apu.h"

namespace snes {

enum SpcFlag : uint8_t {
    SPC_CARRY = 0x01,
    SPC_ZERO = 0x02,
    SPC_INTERRUPT = 0x04,
    SPC_HALF_CARRY = 0x08,
    SPC_BREAK = 0x10,
    SPC_DIRECT_PAGE = 0x20,
    SPC_OVERFLOW = 0x40,
    SPC_NEGATIVE = 0x80,
};

/// An opcode's handler and its whole cost in master cycles, without that of a taken branch.
struct SpcOpcode {
    void (*execute)();
    int32_t cycles;
};

extern std::array<SpcOpcode, 256> MvxApuOpcodes;

/// MvxAPURunPast, for the main loop to have in line: most of its catch-ups run one instruction,
/// which costs less than a call would. The main loop passes the RAM and the table as it keeps them.
inline void spc700_run_past(int32_t cycles, const uint8_t *ram = APU.ram.data(),
                            const SpcOpcode *opcodes = MvxApuOpcodes.data())
{
    do {
        IAPU.opcode_pc = IAPU.pc;
        const SpcOpcode &opcode = opcodes[ram[IAPU.pc++]];
        APU.cycle_count += opcode.cycles;
        opcode.execute();
    } while (APU.cycle_count <= cycles);
}

/// Clears the registers, jumps to the reset vector and scales the costs by `IAPU.cycle_unit`.
void reset_spc700();

/// The status word, assembled from the separately kept flags.
uint8_t MvxAPUPackStatus();

/// Sets all flags, and with them the direct page.
void MvxAPUUnpackStatus(uint8_t status);

/// Called after a taken branch: stops executing a loop that only polls a port or a counter.
void skip_idle_loop();

} // namespace snes
