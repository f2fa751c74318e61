// The console's 65c816: its registers and what the main loop calls of the interpreter.
// The program counter and the cycle counter are in system/cpu_state.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cores/snes/cpu/status.h"
#include "cores/snes/system/cpu_state.h"

namespace snes {

struct MainCpuRegisters {
    const OpcodeHandler *OpcodeTable = nullptr; // the 256 handlers for the current E, M and X
    uint16_t A = 0;
    uint16_t X = 0;
    uint16_t Y = 0;
    uint16_t D = 0;
    uint16_t S = 0;
    uint16_t P = 0; // N, V, Z and C are stale here until MvxPackStatus
    uint8_t PB = 0;
    uint8_t DB = 0;
    uint32_t ProgramBankBase = 0; // PB << 16
    uint32_t DataBankBase = 0;    // DB << 16

    uint8_t CarryFlag = 0;    // 0 or 1
    uint8_t ZeroTest = 0;     // Z is set when this is 0
    uint8_t NegativeTest = 0; // N is bit 7
    uint8_t OverflowFlag = 0; // 0 or 1

    uint32_t FrameCount = 0;
    uint32_t LineCount = 0;
};

inline MainCpuRegisters ICPU;

// Resets CPU and the registers, and starts at the reset vector. The memory map must stand.
void MvxResetCPU();

// Brings N, V, Z and C in P up to date.
void MvxPackStatus();

// The reverse, after P was set from outside; also holds the registers to what the mode lets the
// processor hold (the stack in page one in emulation mode, no high byte in 8-bit index registers)
// and picks the handler table.
void MvxUnpackStatus();

// Interrupt entries. The caller decides that one is due and ends a WAI first.
void MvxOpcode_IRQ();
void MvxOpcode_NMI();

// Where the next instruction's opcode lies.
inline const uint8_t *next_opcode()
{
    return CPU.PCBase + CPU.PC;
}

// Chooses the handlers that keep where an instruction's cycles pass the next event, for HDMA to
// find where the processor stopped, or those that do not look, which are quicker. Every handler
// is built both ways; the choice follows the next event, which decides whether HDMA can come
// between an instruction's cycles, and holds from the next instruction on.
inline void watch_for_hdma(bool watching)
{
    constexpr std::ptrdiff_t SET_SIZE = 5 * 256; // the handlers of a set: one table for each mode
    if (watching != CPU.WatchingForHdma) [[unlikely]] {
        CPU.WatchingForHdma = watching;
        ICPU.OpcodeTable += watching ? SET_SIZE : -SET_SIZE;
    }
}

// Where the processor stopped for HDMA at `moment`, which it met at `now`: between the fetches and
// internal operations that the instruction charged past the moment, at the first to begin at it
// or after it, whose length then goes into HdmaHeldCycle; else at the first of the whole fetches
// back from `now` to begin at the moment or after it. The handling of each event forgets those
// operations.
int32_t processor_stop_for_hdma(int32_t moment, int32_t now);

// The last fetches and internal operations that an instruction charged past the next event's
// moment, which HDMA may have come between: where they began, and their counts and the fetches'
// length, packed into `cycles` by FIELD_BITS. Met once the instruction is over, or at its next
// access to a device, HDMA works out from it where the processor stopped. An event's handling
// forgets it, in line, as it runs for every event. Only stores in the handlers: a call there
// would cost each one that charges.
struct ChargePastEvent {
    int32_t start;
    int32_t cycles; // 0 for none
};

constexpr int FIELD_BITS = 8;
inline ChargePastEvent last_charge_past_event{0, 0};

inline void forget_charge_past_event()
{
    last_charge_past_event.cycles = 0;
}

// The lengths of the processor's next two bus cycles. After an instruction: the next one's opcode
// fetch, then an internal operation where that has no operands, else an operand's fetch. During a
// write to a register: the same, but where it writes a word's first byte, the second byte's write
// and the next opcode's fetch.
struct NextBusCycles {
    int32_t next;
    int32_t after;
};
NextBusCycles bus_cycles_after_write();
NextBusCycles bus_cycles_after_instruction();

// The length of the bus cycle that writes the second byte of a word to a device, while the first
// is written; else 0.
inline int32_t SecondByteCycle = 0;

// Runs the next instruction, whose opcode lies at `opcode`.
inline void execute_opcode(const uint8_t *opcode)
{
    const OpcodeHandler handler = ICPU.OpcodeTable[*opcode];
    CPU.OpcodeStart = opcode;
    ++CPU.PC;
    handler(); // which charges for the opcode's fetch first
}

// Runs the next instruction where the program counter lies in registers or a chip: its opcode and
// operands are fetched through the bus, each at its moment, with all that such a read does.
void execute_from_device();

// Fetches and runs one instruction.
inline void execute_instruction()
{
    execute_opcode(next_opcode());
}

} // namespace snes
