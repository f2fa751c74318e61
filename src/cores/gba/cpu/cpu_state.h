// The ARM7TDMI's registers, its modes and the entry into an interrupt.
//
// While translated code runs, r0-r14 and the flags live in host registers. The runtime stores them
// here before it calls anything that looks at them, and loads them again afterwards.
#pragma once

#include "cores/gba/system/io_registers.h"

#include <cstdint>

namespace gba {

// The slots of `reg` beyond r0-r12. Those without a name are unused, but are part of a state.
enum : uint32_t {
    REG_SP = 13,
    REG_LR = 14,
    REG_PC = 15, // the address of the next instruction
    REG_CPSR = 20,
    CPU_MODE = 29,
    CPU_HALT_STATE = 30,
    CHANGED_PC_STATUS = 31, // 1 when REG_PC changed behind the back of the running code
    REG_SLOT_COUNT = 64,
};

// Register banks; user and system mode share one.
enum : uint32_t {
    MODE_USER,
    MODE_IRQ,
    MODE_FIQ,
    MODE_SUPERVISOR,
    MODE_ABORT,
    MODE_UNDEFINED,
    MODE_INVALID,
    MODE_COUNT,
};

enum : uint32_t {
    CPU_ACTIVE,
    CPU_HALT,
    CPU_STOP,
};

constexpr uint32_t PSR_MODE = 0x1F;
constexpr uint32_t PSR_THUMB = 0x20;
constexpr uint32_t PSR_FIQ_DISABLE = 0x40;
constexpr uint32_t PSR_IRQ_DISABLE = 0x80;
constexpr uint32_t PSR_FLAGS = 0xF0000000;

// The mode bits of a status register.
constexpr uint32_t PSR_USER = 0x10;
constexpr uint32_t PSR_FIQ = 0x11;
constexpr uint32_t PSR_IRQ = 0x12;
constexpr uint32_t PSR_SUPERVISOR = 0x13;
constexpr uint32_t PSR_ABORT = 0x17;
constexpr uint32_t PSR_UNDEFINED = 0x1B;
constexpr uint32_t PSR_SYSTEM = 0x1F;

constexpr uint32_t SWI_VECTOR = 0x08;
constexpr uint32_t IRQ_VECTOR = 0x18;

// The low 256 MiB of the guest's address space, in pages of 32 KiB.
constexpr uint32_t READ_PAGE_COUNT = 8192;

// One record, because the memory routines reach both members from the address of `reg`.
struct cpu_context_record {
    uint8_t *memory_map_read[READ_PAGE_COUNT]; // null: not directly readable
    uint32_t reg[REG_SLOT_COUNT];
};

extern "C" {
extern cpu_context_record cpu_context;
extern uint32_t spsr[MODE_COUNT];
}

inline constexpr auto &memory_map_read = cpu_context.memory_map_read;
inline constexpr auto &reg = cpu_context.reg;

inline bool in_thumb_state()
{
    return reg[REG_CPSR] & PSR_THUMB;
}

// The bank that the mode bits of a status register select.
uint32_t cpu_mode_of(uint32_t psr);

// Switches the register banks. The CPSR is the caller's business.
void set_cpu_mode(uint32_t mode);

// Where r0-r14 of user mode are kept while the current mode is what it is.
uint32_t &user_register(uint32_t number);

// Whether IE and IF share a bit. That is enough to end a halt.
inline bool is_requested()
{
    return (io16(REG_IE) & io16(REG_IF)) != 0;
}

// Whether an enabled interrupt is requested and the CPSR lets it in.
inline bool interrupt_is_due()
{
    return is_requested() && (io16(REG_IME) & 1) && !(reg[REG_CPSR] & PSR_IRQ_DISABLE);
}

// Saves the CPSR and the return address and switches to IRQ mode. The caller jumps to the vector.
void enter_irq_mode(uint32_t next_instruction);

// Requests the IRQ_* bits. An interrupt that is taken sets REG_PC and wakes a stopped processor;
// a halted one wakes for any request that IE enables.
void raise_interrupt(uint32_t bits);

// Takes the interrupt that the processor sees due now, where IME may have been cleared too lately
// for it to see that: REG_PC goes to the vector, and a stopped processor wakes.
void enter_interrupt();

// Takes an interrupt that a write of IE or IF has let in, as the processor does before its next
// instruction. True when one was due; REG_PC then holds where to go on.
inline bool take_interrupt_if_due()
{
    if (!interrupt_is_due())
        return false;
    raise_interrupt(0);
    return true;
}

void init_cpu(bool boot_from_bios);

void cpu_write_mem_savestate();
void cpu_read_mem_savestate();
bool cpu_state_is_possible();

} // namespace gba
