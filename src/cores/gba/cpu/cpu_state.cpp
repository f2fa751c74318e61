#include "cores/gba/cpu/cpu_state.h"

#include "cores/gba/cpu/code_fetches.h"
#include "cores/gba/cpu/opcodes.h"
#include "cores/gba/system/bus.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/state_section.h"
#include "cores/gba/system/timing.h"

#include <algorithm>

namespace gba {

cpu_context_record cpu_context;
uint32_t spsr[MODE_COUNT];

namespace {

constexpr uint32_t FIRST_FIQ_REGISTER = 8;
constexpr uint32_t FIQ_REGISTER_COUNT = REG_SP - FIRST_FIQ_REGISTER;
constexpr size_t CPU_SECTION_SIZE = 476;

// What a mode keeps aside while it is not the current one. Only FIQ mode has r8-r12 of its own;
// the set that all the others share is kept in the user mode's row.
struct register_bank {
    uint32_t r8_to_r12[FIQ_REGISTER_COUNT];
    uint32_t sp;
    uint32_t lr;
};

register_bank reg_mode[MODE_COUNT];

void exchange_r8_to_r12(register_bank &leaving, const register_bank &entering)
{
    std::copy_n(&reg[FIRST_FIQ_REGISTER], FIQ_REGISTER_COUNT, leaving.r8_to_r12);
    std::copy_n(entering.r8_to_r12, FIQ_REGISTER_COUNT, &reg[FIRST_FIQ_REGISTER]);
}

// A software interrupt leaves interrupts enabled here, and a slice can end at its vector or after
// the branch there. The BIOS has not saved the way back yet, and a handler that called it too would
// overwrite that. The request waits for the BIOS's next write of the CPSR.
bool is_entering_bios_call()
{
    if (reg[CPU_MODE] != MODE_SUPERVISOR)
        return false;
    const auto vector = load<uint32_t>(bios, SWI_VECTOR);
    return reg[REG_PC] == SWI_VECTOR ||
           (arm::is_branch(vector) && reg[REG_PC] == arm::branch_target(vector, SWI_VECTOR));
}

template <typename Io> void transfer_cpu(Io &io)
{
    io.u32_array(reg);
    io.u32_array(std::span(spsr).first(MODE_INVALID));
    for (register_bank &bank : reg_mode) {
        io.u32_array(bank.r8_to_r12);
        io.u32(bank.sp);
        io.u32(bank.lr);
    }
}

} // namespace

uint32_t cpu_mode_of(uint32_t psr)
{
    switch (psr & PSR_MODE) {
    case PSR_USER:
    case PSR_SYSTEM:
        return MODE_USER;
    case PSR_IRQ:
        return MODE_IRQ;
    case PSR_FIQ:
        return MODE_FIQ;
    case PSR_SUPERVISOR:
        return MODE_SUPERVISOR;
    case PSR_ABORT:
        return MODE_ABORT;
    case PSR_UNDEFINED:
        return MODE_UNDEFINED;
    default:
        return MODE_INVALID;
    }
}

void set_cpu_mode(uint32_t mode)
{
    const uint32_t current = reg[CPU_MODE];
    if (mode == current)
        return;

    if (mode == MODE_FIQ)
        exchange_r8_to_r12(reg_mode[MODE_USER], reg_mode[MODE_FIQ]);
    else if (current == MODE_FIQ)
        exchange_r8_to_r12(reg_mode[MODE_FIQ], reg_mode[MODE_USER]);

    reg_mode[current].sp = reg[REG_SP];
    reg_mode[current].lr = reg[REG_LR];
    reg[REG_SP] = reg_mode[mode].sp;
    reg[REG_LR] = reg_mode[mode].lr;
    reg[CPU_MODE] = mode;
}

uint32_t &user_register(uint32_t number)
{
    register_bank &user = reg_mode[MODE_USER];
    if (number >= REG_SP && reg[CPU_MODE] != MODE_USER)
        return number == REG_SP ? user.sp : user.lr;
    if (number >= FIRST_FIQ_REGISTER && reg[CPU_MODE] == MODE_FIQ)
        return user.r8_to_r12[number - FIRST_FIQ_REGISTER];
    return reg[number];
}

namespace {

// The entry costs what a branch does: the fetch that it replaces, in the interrupted code's
// memory, and two at the vector. That fetch is nonsequential after an instruction that used the
// bus or took internal cycles; from the cartridge's prefetch buffer it takes a cycle.
uint32_t irq_entry_cycles(uint32_t next_instruction)
{
    constexpr uint32_t VECTOR_FETCHES = 2;
    if (region_of(next_instruction) >= REGION_COUNT ||
        (is_rom_address(next_instruction) && rom_prefetch_enabled))
        return 1 + VECTOR_FETCHES;
    const instruction_set set = in_thumb_state() ? instruction_set::thumb : instruction_set::arm;
    const uint32_t size = instruction_size(set);
    const bus_use last =
        bus_use_of(fetch_opcode(next_instruction - size, next_instruction, set), set);
    const bool starts_afresh = last.data_accesses > 0 || last.internal_cycles > 0;
    return access_cost(next_instruction, size,
                       starts_afresh ? ACCESS_NONSEQUENTIAL : ACCESS_SEQUENTIAL) +
           VECTOR_FETCHES;
}

} // namespace

void enter_irq_mode(uint32_t next_instruction)
{
    timing_loop.slice_cycles_left -= static_cast<int32_t>(irq_entry_cycles(next_instruction));
    spsr[MODE_IRQ] = reg[REG_CPSR];
    reg[REG_CPSR] = (reg[REG_CPSR] & PSR_FLAGS) | PSR_IRQ_DISABLE | PSR_FIQ_DISABLE | PSR_IRQ;
    set_cpu_mode(MODE_IRQ);
    reg[REG_LR] = next_instruction + 4; // handlers return by "subs pc, lr, #4"
}

void raise_interrupt(uint32_t bits)
{
    io16(REG_IF) |= bits;
    // Halt lasts only while no enabled request is waiting, whether it is taken or not; stop waits
    // for one that is taken.
    if (reg[CPU_HALT_STATE] == CPU_HALT && is_requested())
        reg[CPU_HALT_STATE] = CPU_ACTIVE;
    if (interrupt_is_due())
        enter_interrupt();
}

void enter_interrupt()
{
    if (is_entering_bios_call())
        return;
    enter_irq_mode(reg[REG_PC]);
    bios_read_protect = BIOS_PROTECT_AFTER_IRQ;
    reg[REG_PC] = IRQ_VECTOR;
    reg[CPU_HALT_STATE] = CPU_ACTIVE;
    reg[CHANGED_PC_STATUS] = 1;
}

void init_cpu(bool boot_from_bios)
{
    constexpr uint32_t USER_STACK = 0x03007F00;
    constexpr uint32_t IRQ_STACK = 0x03007FA0;
    constexpr uint32_t SUPERVISOR_STACK = 0x03007FE0;

    // Nothing of the last game stays: not its banked registers, nor its saved status registers.
    std::ranges::fill(reg, 0);
    std::ranges::fill(spsr, 0);
    std::ranges::fill(reg_mode, register_bank{});
    reg[REG_SP] = USER_STACK;
    reg[REG_PC] = boot_from_bios ? 0 : region_start(REGION_ROM);
    reg[REG_CPSR] = PSR_SYSTEM;
    reg[CPU_MODE] = MODE_USER;
    reg[CPU_HALT_STATE] = CPU_ACTIVE;

    reg_mode[MODE_USER].sp = USER_STACK;
    reg_mode[MODE_IRQ].sp = IRQ_STACK;
    reg_mode[MODE_FIQ].sp = IRQ_STACK;
    reg_mode[MODE_SUPERVISOR].sp = SUPERVISOR_STACK;
}

void cpu_write_mem_savestate()
{
    transfer_section(CPU_SECTION_SIZE, transfer_cpu<record_writer>);
}

void cpu_read_mem_savestate()
{
    transfer_section(CPU_SECTION_SIZE, transfer_cpu<record_reader>);
}

bool cpu_state_is_possible()
{
    // The bank in use is the one that the CPSR's mode names. Code runs anywhere.
    return reg[CPU_MODE] == cpu_mode_of(reg[REG_CPSR]) && reg[CPU_HALT_STATE] <= CPU_STOP;
}

} // namespace gba
