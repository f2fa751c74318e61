// The parts of the runtime routines that are too rare, or too involved, for assembly.
#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/cpu/runtime.h"
#include "cores/gba/system/backup.h"
#include "cores/gba/system/bus.h"
#include "cores/gba/system/dma.h"
#include "cores/gba/system/gamepak.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/timers.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace gba {
namespace {

constexpr uint32_t PSR_CONTROL_BYTE = 0xFF;

cpu_alert inner_word_alert; // the gravest of the block transfer under way

uint32_t merge(uint32_t old_value, uint32_t value, uint32_t mask)
{
    return (old_value & ~mask) | (value & mask);
}

// Adopts the mode of a newly written CPSR. True when that let an interrupt in. In line in both
// callers, one of which runs at every return from an interrupt.
[[gnu::always_inline]] inline bool switch_mode_and_interrupt(uint32_t next_instruction)
{
    set_cpu_mode(cpu_mode_of(reg[REG_CPSR]));
    if (!interrupt_is_due())
        return false;
    enter_irq_mode(next_instruction);
    return true;
}

// The BIOS lets the opcode be read only when it runs itself, which the bus judges by REG_PC.
uint32_t read_prefetched(uint32_t (*read)(uint32_t), uint32_t pc, uint32_t lane)
{
    reg[REG_PC] = pc;
    return read(pc + lane % (in_thumb_state() ? 2 : 4));
}

} // namespace

void execute_swi_body(uint32_t next_instruction)
{
    spsr[MODE_SUPERVISOR] = reg[REG_CPSR];
    // As every exception's entry, it masks interrupts: the BIOS unmasks them once it has saved
    // what a nested call would overwrite.
    reg[REG_CPSR] = merge(reg[REG_CPSR], PSR_SUPERVISOR | PSR_IRQ_DISABLE,
                          PSR_MODE | PSR_THUMB | PSR_IRQ_DISABLE);
    set_cpu_mode(MODE_SUPERVISOR);
    reg[REG_LR] = next_instruction;
}

uint32_t execute_read_spsr_body()
{
    return spsr[reg[CPU_MODE]];
}

void execute_store_spsr_body(uint32_t value, uint32_t mask)
{
    spsr[reg[CPU_MODE]] = merge(spsr[reg[CPU_MODE]], value, mask);
}

uint32_t execute_store_cpsr_body(uint32_t value, uint32_t mask, uint32_t next_instruction)
{
    reg[REG_CPSR] = merge(reg[REG_CPSR], value, mask);
    return (mask & PSR_CONTROL_BYTE) && switch_mode_and_interrupt(next_instruction) ? IRQ_VECTOR
                                                                                    : 0;
}

uint32_t execute_spsr_restore_body(uint32_t pc)
{
    if (reg[CPU_MODE] == MODE_USER)
        return pc;
    reg[REG_CPSR] = spsr[reg[CPU_MODE]];
    if (switch_mode_and_interrupt(pc))
        return IRQ_VECTOR;
    return in_thumb_state() ? pc | 1 : pc & ~3u;
}

uint32_t execute_read_user_register_body(uint32_t number)
{
    return user_register(number);
}

void execute_write_user_register_body(uint32_t value, uint32_t number)
{
    user_register(number) = value;
}

// A load that waited for a DMA finds what the transfer left on the bus, and any other the opcode
// that the processor fetched last.
uint32_t load_open_bus8(uint32_t address, uint32_t pc)
{
    uint32_t word;
    if (dma_left_on_bus(pc, word))
        return static_cast<uint8_t>(word >> address % 4 * 8);
    return read_prefetched(read_memory8, pc, address);
}

// A misaligned load of the open bus comes rotated, as one of memory does.
uint32_t load_open_bus16(uint32_t address, uint32_t pc)
{
    uint32_t word;
    const uint32_t value = dma_left_on_bus(pc, word)
                               ? static_cast<uint16_t>(word >> (address & 2) * 8)
                               : read_prefetched(read_memory16, pc, address & 2);
    return std::rotr(value, address % 2 * 8);
}

uint32_t load_open_bus32(uint32_t address, uint32_t pc)
{
    uint32_t value;
    if (!dma_left_on_bus(pc, value))
        value = in_thumb_state() ? read_prefetched(read_memory16, pc, 0) * 0x00010001
                                 : read_prefetched(read_memory32, pc, 0);
    return std::rotr(value, address % 4 * 8);
}

uint32_t load_io_beyond_registers8(uint32_t address, uint32_t pc)
{
    return is_memory_control(address) ? read_memory8(address) : load_open_bus8(address, pc);
}

uint32_t load_io_beyond_registers16(uint32_t address, uint32_t pc)
{
    return is_memory_control(address) ? read_memory16(address) : load_open_bus16(address, pc);
}

uint32_t load_io_beyond_registers16_signed(uint32_t address, uint32_t pc)
{
    if (is_memory_control(address))
        return read_memory16_signed(address);
    // At an odd address the processor loads a byte.
    return address % 2 ? static_cast<uint16_t>(sign_extend(load_open_bus8(address, pc), 8))
                       : load_open_bus16(address, pc);
}

uint32_t load_io_beyond_registers32(uint32_t address, uint32_t pc)
{
    return is_memory_control(address) ? read_memory32(address) : load_open_bus32(address, pc);
}

uint32_t load_eeprom()
{
    return read_eeprom();
}

uint32_t load_backup_byte(uint32_t address)
{
    return read_backup(address % BACKUP_WINDOW_SIZE);
}

const uint8_t *load_rom_page(uint32_t address)
{
    return gamepak_page_at(address);
}

uint32_t store_on_bus8(uint32_t address, uint32_t value)
{
    return write_memory8(address, static_cast<uint8_t>(value));
}

uint32_t store_on_bus16(uint32_t address, uint32_t value)
{
    return write_memory16(address, static_cast<uint16_t>(value));
}

uint32_t store_on_bus32(uint32_t address, uint32_t value)
{
    const cpu_alert alert = write_memory32(address, value);
    const cpu_alert earlier = std::exchange(inner_word_alert, CPU_ALERT_NONE);
    if (earlier == CPU_ALERT_NONE)
        return alert;
    if (earlier >= CPU_ALERT_IRQ) // the gravest, which may hide a request
        raise_interrupt(0);
    if (reg[CPU_HALT_STATE] != CPU_ACTIVE)
        return CPU_ALERT_HALT;
    return alert == CPU_ALERT_DMA || earlier == CPU_ALERT_DMA ? CPU_ALERT_DMA : CPU_ALERT_IRQ;
}

// Every register that can alert is followed by at least sixteen words of the I/O region, so the
// transfer's last word does go through store_on_bus32().
void store_inner_word_on_bus(uint32_t address, uint32_t value)
{
    const uint32_t cpsr = std::exchange(reg[REG_CPSR], reg[REG_CPSR] | PSR_IRQ_DISABLE);
    cpu_alert alert = write_memory32(address, value);
    reg[REG_CPSR] = cpsr;
    if (interrupt_is_due()) // let in by IE or IME, and taken after the last word
        alert = std::max(alert, CPU_ALERT_IRQ);
    inner_word_alert = std::max(inner_word_alert, alert);
}

} // namespace gba
