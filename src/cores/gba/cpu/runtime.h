// The contract between generated code and the hand-written routines of runtime.S and
// memory_routines.S, and what those routines call in turn.
//
// Generated code keeps r0-r14 and the flags in the host registers below. Every routine preserves
// them, unless changing them is its job. at, v0 and a0-a2 are scratch.
#pragma once

#include "cores/gba/cpu/mips_emitter.h"

#include <array>
#include <cstdint>

namespace gba {

// r15 is never held anywhere: it is read as a constant, and a value for it is built in a0.
inline constexpr mips32::host_reg arm_to_mips_reg[16] = {
    mips32::v1, mips32::a3, mips32::t0, mips32::t1, mips32::t2, mips32::t3, mips32::t4, mips32::t5,
    mips32::t6, mips32::t7, mips32::s2, mips32::t8, mips32::t9, mips32::gp, mips32::fp, mips32::a0,
};

constexpr mips32::host_reg cycles_left = mips32::s1; // of the slice; negative when it is used up
constexpr mips32::host_reg block_start = mips32::s3; // the guest address of the running block

// Each 0 or 1.
constexpr mips32::host_reg n_flag = mips32::s4;
constexpr mips32::host_reg z_flag = mips32::s5;
constexpr mips32::host_reg c_flag = mips32::s6;
constexpr mips32::host_reg v_flag = mips32::s7;

// Other hosts can translate, for the tests, but have no routines: their addresses are 0.
#ifdef __mips__
#define RUNTIME_ROUTINE
#else
#define RUNTIME_ROUTINE [[gnu::weak]]
#endif

extern "C" {

// Not callable from C++: the arguments are as the comments say.
using routine = void();

// Calls the function at v0 with a0-a2, the guest's registers and flags stored in `reg` around it.
// The result is in v0.
RUNTIME_ROUTINE routine call_host;

// Enters generated code at REG_PC, for good.
RUNTIME_ROUTINE void execute_arm_translate(uint32_t cycles);

// Goes on at REG_PC, with the guest's registers in place.
RUNTIME_ROUTINE routine lookup_pc;

// Ends the slice at the guest address a0. Returns with a0 kept, unless the PC was changed or the
// next slice steps (timing_loop.slice_steps).
RUNTIME_ROUTINE routine mips_update_gba;

// The head of a block that tests at every instruction: ends the slice before a0 and goes on at
// REG_PC.
RUNTIME_ROUTINE routine mips_step_end;

// Jumped to, with the target in a0.
RUNTIME_ROUTINE routine mips_indirect_branch_arm, mips_indirect_branch_thumb;

// The same for a taken branch, which first charges its refill, branch_refill_cycles (bus.h) of the
// target's region. For the dual one, bit 0 chooses Thumb.
RUNTIME_ROUTINE routine mips_taken_branch_arm, mips_taken_branch_thumb, mips_taken_branch_dual;

// For code that steps, which goes on stepping: as mips_taken_branch_* and mips_indirect_branch_*.
RUNTIME_ROUTINE routine mips_step_taken_branch_arm, mips_step_taken_branch_thumb,
    mips_step_taken_branch_dual, mips_step_indirect_branch_arm, mips_step_indirect_branch_thumb;

// Go to the target in a0, and turn their own call into a direct jump there.
RUNTIME_ROUTINE routine mips_link_arm, mips_link_thumb;

// These do as the functions of the same name with _body below: arguments from a0, result in v0.
RUNTIME_ROUTINE routine execute_swi, execute_read_cpsr, execute_read_spsr, execute_store_cpsr,
    execute_store_spsr, execute_spsr_restore, execute_read_user_register,
    execute_write_user_register, execute_multiply_carry;

// a0 is shifted by a1, which is below 256, and the carry is set.
RUNTIME_ROUTINE routine execute_lsl_flags_reg, execute_lsr_flags_reg, execute_asr_flags_reg;

// The memory routines serve one region each, and may rewrite their call when they get an address of
// another. The call is then made again, so its delay slot has to bear being run twice.

// Address in a0, the value of r15 in a1; the result is in v0.
RUNTIME_ROUTINE routine execute_load_u8, execute_load_s8, execute_load_u16, execute_load_s16,
    execute_load_u32;

// Address in a0, value in a1, the address of the next instruction in a2. They go on from there,
// without returning, when the store hits translated code, halts or causes an interrupt.
RUNTIME_ROUTINE routine execute_store_u8, execute_store_u16, execute_store_u32;

// For block transfers, the words at the address that the base gives, which the save memory sees
// whole: the first load, the loads after it, and the stores before the last. a1 and a2 are kept.
// The store always returns.
RUNTIME_ROUTINE routine execute_first_load32, execute_aligned_load32, execute_aligned_store32;

// ---- Called by the routines, with the registers and the flags stored in `reg`

// The entry for `address` in a block that tests the time before each instruction, in the CPSR's
// instruction set, translated if need be: in that of the block at `running`, which the plain code
// was running, if it holds the address. Leaves the block's start in stepped_block_start.
uint32_t stepped_block_at(uint32_t address, uint32_t running);
extern uint32_t stepped_block_start;

// Enters supervisor mode. The generated code goes to the vector by itself.
void execute_swi_body(uint32_t next_instruction);

uint32_t execute_read_spsr_body();
void execute_store_spsr_body(uint32_t value, uint32_t mask);

// Returns the IRQ vector when the write lets an interrupt in, and otherwise 0.
uint32_t execute_store_cpsr_body(uint32_t value, uint32_t mask, uint32_t next_instruction);

// The return from an exception. Gives the address to go on at, with bit 0 set for Thumb.
uint32_t execute_spsr_restore_body(uint32_t pc);

uint32_t execute_read_user_register_body(uint32_t number);
void execute_write_user_register_body(uint32_t value, uint32_t number);

// The carry flag that a multiply leaves, 0 or 1 (arithmetic.h).
uint32_t execute_multiply_carry_body(uint32_t multiplicand, uint32_t multiplier,
                                     uint32_t is_signed);

// Loads that no array serves. `pc` is the value of r15.
uint32_t load_open_bus8(uint32_t address, uint32_t pc);
uint32_t load_open_bus16(uint32_t address, uint32_t pc);
uint32_t load_open_bus32(uint32_t address, uint32_t pc);
// The memory control of the I/O region, or else open bus.
uint32_t load_io_beyond_registers8(uint32_t address, uint32_t pc);
uint32_t load_io_beyond_registers16(uint32_t address, uint32_t pc);
uint32_t load_io_beyond_registers16_signed(uint32_t address, uint32_t pc);
uint32_t load_io_beyond_registers32(uint32_t address, uint32_t pc);
uint32_t load_eeprom();
uint32_t load_backup_byte(uint32_t address);
const uint8_t *load_rom_page(uint32_t address);

// Stores to the I/O registers and the cartridge's chips. They return a cpu_alert.
uint32_t store_on_bus8(uint32_t address, uint32_t value);
uint32_t store_on_bus16(uint32_t address, uint32_t value);
uint32_t store_on_bus32(uint32_t address, uint32_t value);

// A word of a block transfer before its last. What it causes waits for store_on_bus32().
void store_inner_word_on_bus(uint32_t address, uint32_t value);

// Makes the instruction cache see freshly written code.
void Ombrel_MakeCodeVisible(void *code, uint32_t size);
}

} // namespace gba
