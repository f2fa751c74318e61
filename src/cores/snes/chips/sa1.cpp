// The SA-1's registers: control and interrupts, the arithmetic unit and the bit reader.
#include "cores/snes/chips/sa1.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "cores/snes/chips/sa1_bus.h"
#include "cores/snes/chips/sa1_dma.h"
#include "cores/snes/cpu/sa1_cpu.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

// These are passed from either processor's control register to the other's status.
constexpr uint8_t MESSAGE_BITS = 0x0F;
constexpr uint8_t CONSOLE_SOURCES = SA1_SIGNAL_IRQ | SA1_SIGNAL_DMA;
constexpr uint8_t IRQ_SOURCES = SA1_SIGNAL_IRQ | SA1_SIGNAL_TIMER | SA1_SIGNAL_DMA;
// These masks go straight to MvxSetIRQ and MvxClearIRQ and are tested against CPU.IrqSources, so
// the chip's bits must equal the console's.
static_assert(SA1_SIGNAL_IRQ == IRQ_SOURCE_SA1 && SA1_SIGNAL_DMA == IRQ_SOURCE_SA1_DMA);

// ---- Control and interrupts

// The line is up for as long as an enabled source has not been acknowledged.
void update_irq_line()
{
    SA1.irq_line = shadow(SA1_STATUS) & shadow(SA1_IRQ_ENABLE) & IRQ_SOURCES;
    if (SA1.irq_line)
        SA1.event_flags |= IRQ_PENDING_FLAG;
    else
        SA1.event_flags &= ~IRQ_PENDING_FLAG;
    if (SA1.irq_line && SA1.asleep_until_irq && !SA1.halted_by_control) {
        SA1.asleep_until_irq = false;
        set_sa1_running(SA1.opcodes != nullptr);
    }
    // This follows the change of event_flags, from which it derives whether turns must look for an
    // interrupt.
    update_sa1_watch();
}

void MvxSA1Reset()
{
    shadow(SA1_WINDOW) = 0;
    shadow(SA1_IRAM_PAGES) = 0;
    MvxSA1SetBWRAMMemMap(0);
    // MvxSA1SetBWRAMMemMap returns early if its window is mapped already, and then the cleared
    // SA1_IRAM_PAGES would not reach the write map.
    apply_sa1_protection();
    start_sa1_processor();
}

// The two bits that hold the processor keep an interrupt from waking it, but do not stop it.
void write_control(uint8_t byte, uint8_t previous)
{
    // Set ahead of signal_sa1, whose update of the IRQ line reads it before waking the processor.
    SA1.halted_by_control = byte & (SA1_CONTROL_RESET | SA1_CONTROL_WAIT);
    // Only the fall of the reset bit starts the processor afresh: $20 then $00 does, $00 then $20
    // does not.
    if (previous & ~byte & SA1_CONTROL_RESET)
        MvxSA1Reset();
    signal_sa1(byte & (SA1_SIGNAL_IRQ | SA1_SIGNAL_NMI));
    if (byte & shadow(SA1_IRQ_ENABLE) & SA1_SIGNAL_IRQ)
        set_sa1_running(SA1.opcodes && !SA1.halted_by_control);
}

void interrupt_console(uint8_t sources)
{
    if (sources != 0)
        MvxSetIRQ(sources);
}

void acknowledge_for_console(uint8_t sources)
{
    shadow(SA1_CONSOLE_STATUS) &= ~sources;
    if (sources != 0)
        MvxClearIRQ(sources);
}

// ---- The arithmetic unit

constexpr uint8_t ALU_DIVIDE = 1;
constexpr uint8_t ALU_SUM = 2; // whatever the other bit says
constexpr int64_t SUM_OVERFLOW_BITS = 0x00FFFFFF'00000000;

void set_alu_mode(uint8_t byte)
{
    SA1.alu_mode = byte & (ALU_DIVIDE | ALU_SUM);
    // Selecting the sum again, even when it is the mode already, starts it from zero; the other
    // modes keep the old result until the next calculation.
    if (byte & ALU_SUM)
        SA1.alu_result = 0;
}

// The remainder above the quotient.
int32_t divide(int16_t dividend, uint16_t divisor)
{
    // Division by zero gives quotient 0 and the dividend as remainder. 100 by 7 gives 14 and 2,
    // packed as $0002000E.
    const uint16_t quotient = divisor != 0 ? dividend / divisor : 0;
    const uint16_t remainder = divisor != 0 ? dividend % divisor : dividend;
    return remainder << 16 | quotient;
}

void calculate()
{
    const int32_t product = SA1.alu_a * SA1.alu_b;
    if (SA1.alu_mode & ALU_SUM) {
        SA1.alu_result = static_cast<uint64_t>(SA1.alu_result) + product; // it may wrap
        SA1.alu_overflow |= (SA1.alu_result & SUM_OVERFLOW_BITS) != 0;
    } else {
        // alu_b is signed for products, but divide's parameter makes it unsigned: $FFFF divides as
        // 65535.
        SA1.alu_result = SA1.alu_mode == ALU_DIVIDE ? divide(SA1.alu_a, SA1.alu_b) : product;
    }
}

// ---- The bit reader

constexpr uint8_t BITS_STEP_ON_READ = 0x80;
constexpr unsigned WORD_BITS = 16;

// Moves on by `width` bits and latches the 16 that follow.
void MvxSA1ReadVariableLengthData(unsigned width)
{
    // The reader can be pointed at its own data register, where a read would start it again.
    static bool busy;
    if (busy)
        return;
    // From offset 12 a step of 7 gives position 19: the address moves on by one word, 2 bytes, and
    // the new offset is 3.
    const unsigned position = SA1.vbit_offset + width;
    const uint32_t address = shadow_address(SA1_BITS_ADDRESS) + position / WORD_BITS * 2;
    SA1.vbit_offset = position % WORD_BITS;

    busy = true;
    const uint32_t low = MvxSA1GetWord(address);
    const uint32_t high = MvxSA1GetWord(address + 2);
    busy = false;

    set_shadow_word(SA1_BITS_DATA, (high << WORD_BITS | low) >> SA1.vbit_offset);
    set_shadow_word(SA1_BITS_ADDRESS, address);
    shadow(SA1_BITS_ADDRESS + 2) = address >> 16;
}

void step_bit_reader()
{
    // The low four bits hold the width, where 0 stands for 16: $85 steps by 5, $80 by 16.
    const unsigned width = shadow(SA1_BITS_CONTROL) % WORD_BITS;
    MvxSA1ReadVariableLengthData(width != 0 ? width : WORD_BITS);
}

uint8_t read_bits_high_byte()
{
    // Taken before the step, which latches new data over it. Reading the low byte does not step,
    // so a program that wants both bytes must read that one first.
    const uint8_t byte = shadow(SA1_BITS_DATA + 1);
    if (shadow(SA1_BITS_CONTROL) & BITS_STEP_ON_READ)
        step_bit_reader();
    return byte;
}

// ---- Writes, each of a byte that has been stored already

void write_interrupt_register(uint8_t byte, uint8_t previous, uint16_t address)
{
    switch (address) {
    case SA1_CONTROL:
        return write_control(byte, previous);
    case SA1_CONSOLE_IRQ_ENABLE:
        // Enabling a source that is already flagged interrupts at once, but only for bits newly
        // set: with $80 flagged, going from $00 to $A0 raises $80, and writing $A0 again raises
        // nothing.
        return interrupt_console(byte & ~previous & shadow(SA1_CONSOLE_STATUS) & CONSOLE_SOURCES);
    case SA1_CONSOLE_IRQ_CLEAR:
        return acknowledge_for_console(byte & CONSOLE_SOURCES);
    case SA1_CONSOLE_CONTROL:
        show_console_vectors();
        return signal_console(byte & SA1_SIGNAL_IRQ);
    case SA1_CONSOLE_NMI_VECTOR:
    case SA1_CONSOLE_NMI_VECTOR + 1:
    case SA1_CONSOLE_IRQ_VECTOR:
    case SA1_CONSOLE_IRQ_VECTOR + 1:
        return show_console_vectors();
    case SA1_IRQ_CLEAR:
        // The mask keeps the message bits whatever is written: $FF clears the upper four bits
        // only.
        shadow(SA1_STATUS) &= ~byte | MESSAGE_BITS;
        [[fallthrough]];
    case SA1_IRQ_ENABLE:
        return update_irq_line();
    }
}

void write_mapping_register(uint8_t byte, uint16_t address)
{
    if (address < SA1_CONSOLE_WINDOW)
        MvxSetSA1MemMap(address - SA1_ROM_BANKS, byte);
    else if (address == SA1_CONSOLE_WINDOW)
        set_console_bwram_window(byte);
    else if (address == SA1_WINDOW)
        MvxSA1SetBWRAMMemMap(byte);
    else if (address <= SA1_IRAM_PAGES)
        apply_sa1_protection();
}

bool belongs_to_sa1(uint16_t address)
{
    return address == SA1_BWRAM_ENABLE || address == SA1_IRAM_PAGES;
}

bool is_protection_register(uint16_t address)
{
    return address >= SA1_CONSOLE_BWRAM_ENABLE && address <= SA1_IRAM_PAGES;
}

void write_arithmetic_register(uint8_t byte, uint16_t address)
{
    switch (address) {
    case SA1_ALU_CONTROL:
        return set_alu_mode(byte);
    case SA1_ALU_A:
    case SA1_ALU_A + 1:
        SA1.alu_a = shadow_word(SA1_ALU_A);
        return;
    case SA1_ALU_B:
        SA1.alu_b = shadow_word(SA1_ALU_B);
        return;
    // The high byte starts the calculation, so the low byte has to be there by then. Rewriting the
    // low byte alone calculates nothing.
    case SA1_ALU_B + 1:
        SA1.alu_b = shadow_word(SA1_ALU_B);
        return calculate();
    case SA1_BITS_CONTROL:
        return step_bit_reader();
    case SA1_BITS_ADDRESS:
    case SA1_BITS_ADDRESS + 1:
    case SA1_BITS_ADDRESS + 2:
        // A step of 0 latches from bit 0 of the new address, after each address byte, so the data
        // is right once the last is written.
        SA1.vbit_offset = 0;
        return MvxSA1ReadVariableLengthData(0);
    }
}

// Stores the byte, then acts on it.
void write_register(uint8_t byte, uint16_t address)
{
    // The handlers read whole words and masks back from the shadow, so the byte goes in first; the
    // old one shows which bits have changed.
    const uint8_t previous = std::exchange(shadow(address), byte);
    if (address >= SA1_ALU_CONTROL)
        write_arithmetic_register(byte, address);
    else if (address >= SA1_DMA_CONTROL)
        write_sa1_dma_register(byte, address);
    else if (address >= SA1_ROM_BANKS)
        write_mapping_register(byte, address);
    else if (address < SA1_TIMER_RESTART) // there are no timers: their registers only hold bytes
        write_interrupt_register(byte, previous, address);
}

} // namespace

// Does in one go what two byte writes would. The address must be SA1_ALU_A or SA1_ALU_B, as
// anything else is taken for the latter.
void set_sa1_operand(uint16_t word, uint16_t address)
{
    set_shadow_word(address, word);
    if (address == SA1_ALU_A) {
        SA1.alu_a = word;
    } else {
        SA1.alu_b = word;
        calculate();
    }
}

void signal_sa1(uint8_t sources)
{
    shadow(SA1_STATUS) |= sources;
    update_irq_line();
}

void signal_console(uint8_t sources)
{
    shadow(SA1_CONSOLE_STATUS) |= sources;
    interrupt_console(sources & shadow(SA1_CONSOLE_IRQ_ENABLE));
}

uint8_t MvxGetSA1(uint16_t address)
{
    if (address >= SA1_ALU_RESULT && address < SA1_ALU_RESULT_END)
        return sa1_result_from(address);
    switch (address) {
    case SA1_CONSOLE_STATUS:
        // The interrupt bits come from the console's live state; the rest, messages and vector
        // choices, come from SA1_CONSOLE_CONTROL.
        return (CPU.IrqSources & CONSOLE_SOURCES) |
               (shadow(SA1_CONSOLE_CONTROL) & ~CONSOLE_SOURCES);
    case SA1_STATUS:
        return (shadow(SA1_STATUS) & ~MESSAGE_BITS) | (shadow(SA1_CONTROL) & MESSAGE_BITS);
    case SA1_BITS_DATA + 1:
        return read_bits_high_byte();
    default:
        return shadow(address);
    }
}

void MvxSetSA1(uint8_t byte, uint16_t address)
{
    if (address < SA1_CONTROL || address >= SA1_CONSOLE_STATUS)
        return;
    if (!is_protection_register(address) || !belongs_to_sa1(address))
        write_register(byte, address);
}

void sa1_write_register(uint8_t byte, uint16_t address)
{
    if (address < SA1_CONTROL || address >= SA1_CONSOLE_STATUS)
        return;
    if (!is_protection_register(address) || belongs_to_sa1(address))
        write_register(byte, address);
}

void MvxSA1Init()
{
    SA1.opcodes = nullptr;
    SA1.event_flags = 0;
    forget_console_vectors();
    SA1.irq_line = SA1.in_wai = SA1.halted_by_control = SA1.asleep_until_irq = false;
    SA1.owed_cycles = 0;
    set_sa1_running(false);
    SA1.alu_a = SA1.alu_b = 0;
    SA1.alu_mode = 0;
    SA1.alu_result = 0;
    SA1.alu_overflow = false;
    update_sa1_watch();
    refresh_sa1_view(); // the map has been built again

    std::fill(&shadow(SA1_CONTROL), &shadow(SA1_REGISTERS_END), 0);
    // The first write by the console that clears this bit is then the fall that write_control
    // waits for.
    shadow(SA1_CONTROL) = SA1_CONTROL_RESET;
    std::iota(&shadow(SA1_ROM_BANKS), &shadow(SA1_CONSOLE_WINDOW), 0);
    // The low four bits are capped at 10, and $100 shifted left by 10 protects 256 KiB, the
    // largest area, while both enable registers are 0.
    shadow(SA1_PROTECTED_AREA) = 0xFF;
    apply_sa1_bitmap_format();
    // Resets of other cartridges come through here too, and both calls change the console's own
    // memory map.
    if (Settings.Sa1) {
        apply_sa1_protection();
        show_console_vectors();
    }
}

} // namespace snes
