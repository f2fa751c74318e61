// The SA-1: a second 65c816 on the cartridge, with an arithmetic unit, a bit reader and DMA.
// This is its record and its register window. Its view of memory is in sa1_bus.h, its DMA in
// sa1_dma.h and its processor in cpu/sa1_cpu.h. It has no timers or NMI.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cores/snes/cpu/status.h"
#include "cores/snes/system/cpu_state.h"
#include "cores/snes/system/memory.h"

namespace snes {

// The registers keep their bytes in the register shadow, and so does the chip's own RAM.
enum Sa1Register : uint16_t {
    SA1_CONTROL = 0x2200,
    SA1_CONSOLE_IRQ_ENABLE = 0x2201,
    SA1_CONSOLE_IRQ_CLEAR = 0x2202,
    SA1_RESET_VECTOR = 0x2203,
    SA1_IRQ_VECTOR = 0x2207,
    SA1_CONSOLE_CONTROL = 0x2209,
    SA1_IRQ_ENABLE = 0x220A,
    SA1_IRQ_CLEAR = 0x220B,
    SA1_CONSOLE_NMI_VECTOR = 0x220C,
    SA1_CONSOLE_IRQ_VECTOR = 0x220E,
    SA1_TIMER_RESTART = 0x2211,
    SA1_H_TIMER = 0x2212,
    SA1_V_TIMER = 0x2214,
    SA1_ROM_BANKS = 0x2220, // four
    SA1_CONSOLE_WINDOW = 0x2224,
    SA1_WINDOW = 0x2225,
    // Write protection: the console writes the first, third and fourth, the SA-1 the others.
    SA1_CONSOLE_BWRAM_ENABLE = 0x2226,
    SA1_BWRAM_ENABLE = 0x2227,
    SA1_PROTECTED_AREA = 0x2228,
    SA1_CONSOLE_IRAM_PAGES = 0x2229,
    SA1_IRAM_PAGES = 0x222A,
    SA1_DMA_CONTROL = 0x2230,
    SA1_CONVERSION_CONTROL = 0x2231,
    SA1_DMA_SOURCE = 0x2232,
    SA1_DMA_DESTINATION = 0x2235,
    SA1_DMA_LENGTH = 0x2238,
    SA1_BITMAP_FORMAT = 0x223F,
    SA1_LAST_BITMAP_REGISTER = 0x224F,
    SA1_ALU_CONTROL = 0x2250,
    SA1_ALU_A = 0x2251,
    SA1_ALU_B = 0x2253,
    SA1_BITS_CONTROL = 0x2258,
    SA1_BITS_ADDRESS = 0x2259,

    // These can only be read.
    SA1_CONSOLE_STATUS = 0x2300,
    SA1_STATUS = 0x2301,
    SA1_ALU_RESULT = 0x2306,
    SA1_ALU_RESULT_END = 0x230B,
    SA1_BITS_DATA = 0x230C,

    SA1_LAST_WRITABLE = 0x23FE,
    SA1_REGISTERS_END = 0x2400,
    SA1_IRAM = 0x3000,
};

constexpr uint32_t SA1_IRAM_SIZE = 0x800;

// The interrupt sources, in both processors' control, enable, clear and status registers.
constexpr uint8_t SA1_SIGNAL_IRQ = 0x80; // from the other processor
constexpr uint8_t SA1_SIGNAL_TIMER = 0x40;
constexpr uint8_t SA1_SIGNAL_DMA = 0x20;
constexpr uint8_t SA1_SIGNAL_NMI = 0x10;

constexpr uint8_t SA1_CONTROL_RESET = 0x20;
constexpr uint8_t SA1_CONTROL_WAIT = 0x40;
constexpr uint8_t SA1_REPLACES_NMI_VECTOR = 0x10; // in SA1_CONSOLE_CONTROL
constexpr uint8_t SA1_REPLACES_IRQ_VECTOR = 0x40;
constexpr uint8_t SA1_BITMAP_2BPP = 0x80;

// A turn of three instructions of the SA-1 lasts about as long as an instruction of the console,
// some 24 cycles of the master clock: the SA-1's own clock is three times as fast.
constexpr int32_t SA1_TURN_CYCLES = 24;
constexpr int32_t MAX_OWED_CYCLES = 0x7FFF;

struct Sa1State {
    // The processor; the fields mean what their counterparts in CPU and ICPU do.
    const OpcodeHandler *opcodes = nullptr; // null until the console first starts the SA-1

    // What the processor keeps of its map, PB, the program counter and D, all derived together by
    // derive_sa1_view in sa1_bus.h, which every change of the map, every jump and every change of
    // D goes through.
    const uint8_t *pc_base = nullptr;
    const uint8_t *pc = nullptr; // the next byte, at pc_base plus the program counter
    // Near the end of the bank, where a fetch would have to wrap, instructions run through a
    // table that gives them a copy of their bytes; `opcodes` is then that table. This stays with
    // the bank while an instruction runs from the copy.
    const uint8_t *plain_end = nullptr; // pc_base + SA1_PLAIN_END
    // A turn that begins below this runs three instructions and looks at nothing else: it is
    // plain_end while the SA-1 runs and has nothing to watch, else null. See update_sa1_turn.
    const uint8_t *plain_turn_end = nullptr;
    // A branch to below this needs no further look: plain_end while no idle loop is known.
    const uint8_t *branch_end = nullptr;
    // The offsets of the program bank that share the program counter's block, so that a jump
    // within them derives nothing new. Empty outside host memory; short of SA1_PLAIN_END.
    uint32_t code_block_start = 0;
    uint32_t code_block_size = 0;
    // The host bytes of the direct page, or null where they are not plain memory (see
    // cpu/data_instructions.h).
    uint8_t *direct_page = nullptr;

    uint16_t A = 0, X = 0, Y = 0, D = 0, S = 0, P = 0;
    uint8_t PB = 0, DB = 0;
    uint32_t pb_shifted = 0;
    uint32_t db_shifted = 0;
    uint8_t carry = 0, zero = 0, negative = 0, overflow = 0;

    uint32_t event_flags = 0; // IRQ_PENDING_FLAG and STOPPED_FLAG
    bool running = false;     // never without `opcodes`; set through set_sa1_running
    bool watchful = false; // an interrupt is pending or an idle loop is known: see update_sa1_watch
    bool irq_line = false; // an enabled source has not been acknowledged
    bool in_wai = false;
    bool halted_by_control = false;
    // Asleep in a branch to itself or a WAI, which only an interrupt can end: `running` is false
    // until the IRQ line rises.
    bool asleep_until_irq = false;
    // Master cycles in which the console ran no instructions and the SA-1 has not had its turns.
    int32_t owed_cycles = 0;

    // For known titles the SA-1 sleeps in its idle loop until the console writes a wake byte.
    // The addresses are compared, never followed.
    const uint8_t *idle_loop_hint = nullptr;
    const uint8_t *idle_loop_address = nullptr; // the hint, until the first INC or DEC
    uint32_t idle_loop_count = 0;
    const uint8_t *wake_address_1 = nullptr;
    const uint8_t *wake_address_2 = nullptr;

    int16_t alu_a = 0;
    int16_t alu_b = 0;
    uint32_t alu_mode = 0;
    int64_t alu_result = 0;
    bool alu_overflow = false;
    uint8_t bitmap_bpp = 4;
    bool char_conv_active = false;
    uint8_t vbit_offset = 0;

    uint32_t bwram_window = 0; // where in SaveRam the SA-1's $6000-$7FFF begins
    BlockTable read_map{};
    BlockTable write_map{};
};

extern Sa1State SA1;

// Three instructions of at most four bytes from below this offset end within the bank.
constexpr uint16_t SA1_PLAIN_END = 0x10000 - 3 * 4;

// After a change of the program's bank memory, of `running`, `watchful` or the idle loop.
inline void update_sa1_turn()
{
    SA1.plain_turn_end = SA1.running && !SA1.watchful ? SA1.plain_end : nullptr;
    SA1.branch_end = SA1.idle_loop_address ? nullptr : SA1.plain_end;
}

inline void set_sa1_running(bool running)
{
    SA1.running = running;
    update_sa1_turn();
}

// The one rule for the end of the bank: an instruction that begins from SA1_PLAIN_END on runs
// through the table that wraps its fetches. Whatever puts the program counter there without a
// turn in between asks this, also while an instruction runs from its copy.
void look_at_sa1_bank_end();

// The program counter at an offset in the program bank.
inline void set_sa1_pc(uint16_t offset)
{
    SA1.pc = SA1.pc_base + offset;
}

inline uint16_t sa1_pc()
{
    return SA1.pc - SA1.pc_base;
}

// A turn looks at the interrupt and the idle loop only while either may matter. Whatever raises
// the one or sets the other calls this; what drops them leaves it to the next watchful turn.
inline void update_sa1_watch()
{
    SA1.watchful = (SA1.event_flags & IRQ_PENDING_FLAG) || SA1.idle_loop_address;
    update_sa1_turn();
}

// The registers, for both processors. Of the write protection's registers each processor writes
// its own only.
uint8_t MvxGetSA1(uint16_t address);
void MvxSetSA1(uint8_t byte, uint16_t address); // by the console
void sa1_write_register(uint8_t byte, uint16_t address);

// The arithmetic unit: a whole operand, of which SA1_ALU_B starts it, and the result's bytes from
// one of its registers on.
void set_sa1_operand(uint16_t word, uint16_t address);

inline uint32_t sa1_result_from(uint16_t address)
{
    return SA1.alu_result >> 8 * (address - SA1_ALU_RESULT);
}

// Flag sources in a processor's status register, and interrupt it if it has enabled them.
void signal_sa1(uint8_t sources);
void signal_console(uint8_t sources);

// Power-on: clears the registers and holds the processor in reset. Every machine reset calls it,
// for any cartridge, after it has given an SA-1 cartridge its load-time maps and windows back.
void MvxSA1Init();

// The record's share of a save state. ROM banks are stored as offsets into the image.
constexpr size_t SA1_STATE_SIZE = 32872;
void MvxSaveSA1State(std::span<uint8_t, SA1_STATE_SIZE> state);

// Loads onto a reset machine whose register shadow has been restored, and gives both processors
// the ROM banks and the windows that they had.
void MvxLoadSA1State(std::span<const uint8_t, SA1_STATE_SIZE> state);

} // namespace snes
