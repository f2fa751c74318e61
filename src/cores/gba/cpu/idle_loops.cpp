#include "cores/gba/cpu/idle_loops.h"

#include "cores/gba/system/bus.h"

#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/cpu/opcodes.h"
#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/system/gamepak.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/timers.h"
#include "cores/gba/system/timing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>

namespace gba {

bool skip_idle_loops = true;
uint32_t idle_loop_skips, timer_wait_skips;

namespace {

constexpr uint32_t MAX_LOOP_LENGTH = 8; // instructions, the branch back included
constexpr uint32_t LOOP_SLOT_BITS = 10;

idle_loop loops[1 << LOOP_SLOT_BITS];

uint32_t slot_of(uint32_t key)
{
    return (key * 0x9E3779B1u) >> (32 - LOOP_SLOT_BITS);
}

// Registers are bits 0-15 of a set, the flags bits 16-19.
constexpr uint32_t register_bit(uint32_t number)
{
    return 1u << number;
}

constexpr uint32_t flag_bits(uint32_t flags)
{
    return flags << 16;
}

using known_values = std::array<std::optional<uint32_t>, 16>;

// What one instruction of a loop does. Anything that is not described here is not allowed.
struct effect {
    bool allowed = false;
    uint32_t reads = 0;
    uint32_t writes = 0;             // for certain
    uint32_t may_write = 0;          // besides
    std::optional<uint32_t> target;  // of a branch
    std::optional<uint32_t> written; // the value that the destination receives, when it is known

    bool loads = false;
    uint32_t destination = 0;
    std::optional<uint32_t> address; // of a load relative to the PC
    uint32_t base = 0;
    uint32_t index = NO_INDEX;
    uint32_t shift = 0;
    int32_t offset = 0;
    uint32_t size = 0;
};

effect computes(uint32_t destination, uint32_t reads)
{
    return {.allowed = true,
            .reads = reads,
            .writes = register_bit(destination),
            .destination = destination};
}

// A comparison, whose flags its caller adds.
effect compares(uint32_t reads)
{
    return {.allowed = true, .reads = reads};
}

effect loads(uint32_t destination, uint32_t size, uint32_t base, int32_t offset,
             uint32_t index = NO_INDEX, uint32_t shift = 0)
{
    effect e = computes(destination, register_bit(base));
    if (index != NO_INDEX)
        e.reads |= register_bit(index);
    e.loads = true;
    e.base = base, e.index = index, e.shift = shift, e.offset = offset, e.size = size;
    return e;
}

effect loads_at(uint32_t destination, uint32_t size, uint32_t address)
{
    effect e = computes(destination, 0);
    e.loads = true;
    e.address = address;
    e.size = size;
    return e;
}

// The flags that each condition tests, from EQ to LE; "always" tests none.
constexpr uint8_t condition_flags[16] = {
    FLAG_Z,          FLAG_Z,          FLAG_C,    FLAG_C,          FLAG_N,
    FLAG_N,          FLAG_V,          FLAG_V,    FLAG_C | FLAG_Z, FLAG_C | FLAG_Z,
    FLAG_N | FLAG_V, FLAG_N | FLAG_V, FLAGS_ALL, FLAGS_ALL,
};

effect branches(uint32_t target, uint32_t condition)
{
    return {.allowed = true, .reads = flag_bits(condition_flags[condition]), .target = target};
}

// ---- Thumb

// The registers of the ALU operations; their flags come from thumb_flag_status().
effect thumb_register_operation(uint32_t opcode)
{
    enum {
        TST = 8,
        NEG,
        CMP,
        CMN,
        MVN = 15
    };
    const uint32_t rd = field(opcode, 0, 3);
    const uint32_t source = register_bit(field(opcode, 3, 3));
    switch (field(opcode, 6, 4)) {
    case TST:
    case CMP:
    case CMN:
        return compares(register_bit(rd) | source);
    case NEG:
    case MVN:
        return computes(rd, source);
    default:
        return computes(rd, register_bit(rd) | source);
    }
}

// What a Thumb instruction does with registers and memory; its flags come from thumb_effect().
effect thumb_operands(uint32_t opcode, uint32_t pc, const known_values &known)
{
    const uint32_t low = field(opcode, 0, 3);
    const uint32_t middle = field(opcode, 3, 3);
    const uint32_t high = field(opcode, 6, 3);
    const uint32_t upper = field(opcode, 8, 3); // the register of the formats with 8-bit values
    const uint32_t literal_base = (pc + 4) & ~3u;

    if (opcode < 0x1800) {
        const uint32_t amount = field(opcode, 6, 5);
        effect e = computes(low, register_bit(middle));
        if (known[middle] && opcode >> 11 == 0)
            e.written = *known[middle] << amount;
        else if (known[middle] && opcode >> 11 == 1 && amount > 0)
            e.written = *known[middle] >> amount;
        return e;
    }
    if (opcode < 0x2000) {
        const bool immediate = bit(opcode, 10);
        return computes(low, register_bit(middle) | (immediate ? 0 : register_bit(high)));
    }
    if (opcode < 0x4000) {
        switch (field(opcode, 11, 2)) {
        case 0: {
            effect e = computes(upper, 0);
            e.written = field(opcode, 0, 8);
            return e;
        }
        case 1:
            return compares(register_bit(upper));
        default:
            return computes(upper, register_bit(upper));
        }
    }
    if (opcode < 0x4400)
        return thumb_register_operation(opcode);
    if (opcode < 0x4800) {
        const uint32_t rd = low | bit(opcode, 7) << 3;
        const uint32_t rs = field(opcode, 3, 4);
        const uint32_t operation = field(opcode, 8, 2);
        if (operation == 1)
            return compares(register_bit(rd) | register_bit(rs));
        if (operation == 3 || rd == REG_PC)
            return {};
        effect e = computes(rd, register_bit(rs) | (operation == 0 ? register_bit(rd) : 0));
        if (operation == 2)
            e.written = rs == REG_PC ? std::optional(pc + 4) : known[rs];
        return e;
    }
    if (opcode < 0x5000)
        return loads_at(upper, 4, literal_base + field(opcode, 0, 8) * 4);
    if (opcode < 0x6000) {
        constexpr uint8_t sizes[8] = {0, 0, 0, 1, 4, 2, 1, 2}; // stores first, then LDRSB to LDRSH
        const uint32_t size = sizes[field(opcode, 9, 3)];
        return size ? loads(low, size, middle, 0, high) : effect{};
    }
    if (opcode < 0x8000) {
        const uint32_t size = bit(opcode, 12) ? 1 : 4;
        return bit(opcode, 11) ? loads(low, size, middle, field(opcode, 6, 5) * size) : effect{};
    }
    if (opcode < 0x9000)
        return bit(opcode, 11) ? loads(low, 2, middle, field(opcode, 6, 5) * 2) : effect{};
    if (opcode < 0xA000)
        return bit(opcode, 11) ? loads(upper, 4, REG_SP, field(opcode, 0, 8) * 4) : effect{};
    if (opcode < 0xB000) {
        const uint32_t offset = field(opcode, 0, 8) * 4;
        if (bit(opcode, 11))
            return computes(upper, register_bit(REG_SP));
        effect e = computes(upper, 0);
        e.written = literal_base + offset;
        return e;
    }
    if (thumb::is_conditional_branch(opcode))
        return branches(thumb::conditional_branch_target(opcode, pc), field(opcode, 8, 4));
    if (thumb::is_branch(opcode))
        return branches(thumb::branch_target(opcode, pc), CONDITION_ALWAYS);
    return {};
}

effect thumb_effect(uint32_t opcode, uint32_t pc, const known_values &known)
{
    effect e = thumb_operands(opcode, pc, known);
    if (!e.target) { // a branch reads the flags of its condition
        const flag_status flags = thumb_flag_status(opcode);
        e.reads |= flag_bits(flags.reads);
        e.writes |= flag_bits(flags.kills);
        e.may_write |= flag_bits(flags.computes & ~flags.kills);
    }
    return e;
}

// ---- ARM

bool is_arithmetic(uint32_t operation)
{
    return (operation >= 2 && operation <= 7) || operation == 10 || operation == 11;
}

effect arm_data_processing(uint32_t opcode, uint32_t pc, const known_values &known)
{
    enum {
        ADC = 5,
        SBC = 6,
        RSC = 7,
        TST = 8,
        CMN = 11,
        MOV = 13,
        MVN = 15
    };
    const uint32_t operation = field(opcode, 21, 4);
    const bool sets_flags = bit(opcode, 20);
    const uint32_t rd = field(opcode, 12, 4);
    const uint32_t rn = field(opcode, 16, 4);
    const bool is_test = operation >= TST && operation <= CMN;
    if (rd == REG_PC || arm::is_msr(opcode) || (is_test && !sets_flags))
        return {};

    effect e = {.allowed = true, .destination = rd};
    std::optional<uint32_t> operand;
    bool shifter_carry = false;
    if (bit(opcode, 25)) {
        const uint32_t rotation = field(opcode, 8, 4) * 2;
        operand = std::rotr(field(opcode, 0, 8), static_cast<int>(rotation));
        shifter_carry = rotation != 0;
    } else {
        const uint32_t rm = field(opcode, 0, 4);
        const uint32_t type = field(opcode, 5, 2);
        const uint32_t amount = field(opcode, 7, 5);
        e.reads |= register_bit(rm);
        if (bit(opcode, 4)) {
            const uint32_t rs = field(opcode, 8, 4);
            if (rm == REG_PC || rs == REG_PC)
                return {};
            e.reads |= register_bit(rs);
            shifter_carry = true;
        } else {
            const std::optional<uint32_t> value = rm == REG_PC ? std::optional(pc + 8) : known[rm];
            if (type == 0 && value)
                operand = *value << amount;
            if (type == 3 && amount == 0)
                e.reads |= flag_bits(FLAG_C); // a rotation through the carry
            shifter_carry = type != 0 || amount != 0;
        }
    }
    if (operation != MOV && operation != MVN)
        e.reads |= register_bit(rn);
    if (operation >= ADC && operation <= RSC)
        e.reads |= flag_bits(FLAG_C);
    if (!is_test)
        e.writes |= register_bit(rd);
    if (sets_flags) {
        e.writes |= flag_bits(is_arithmetic(operation) ? FLAGS_ALL : FLAGS_NZ);
        e.may_write |= shifter_carry ? flag_bits(FLAG_C) : 0;
    }
    if (operation == MOV)
        e.written = operand;
    return e;
}

// LDR and LDRB with an offset that leaves the base alone.
effect arm_single_load(uint32_t opcode, uint32_t pc)
{
    const uint32_t rn = field(opcode, 16, 4);
    const uint32_t rd = field(opcode, 12, 4);
    const bool adds = bit(opcode, 23);
    const uint32_t size = bit(opcode, 22) ? 1 : 4;
    if (!bit(opcode, 20) || !bit(opcode, 24) || bit(opcode, 21) || rd == REG_PC)
        return {};
    if (!bit(opcode, 25)) {
        const int32_t offset = static_cast<int32_t>(field(opcode, 0, 12)) * (adds ? 1 : -1);
        return rn == REG_PC ? loads_at(rd, size, pc + 8 + offset) : loads(rd, size, rn, offset);
    }
    const uint32_t rm = field(opcode, 0, 4);
    if (bit(opcode, 4) || field(opcode, 5, 2) != 0 || !adds || rn == REG_PC || rm == REG_PC)
        return {};
    return loads(rd, size, rn, 0, rm, field(opcode, 7, 5));
}

// LDRH, LDRSB and LDRSH, the same way.
effect arm_halfword_load(uint32_t opcode, uint32_t pc)
{
    const uint32_t rn = field(opcode, 16, 4);
    const uint32_t rd = field(opcode, 12, 4);
    const bool adds = bit(opcode, 23);
    const uint32_t size = field(opcode, 5, 2) == 2 ? 1 : 2;
    if (!bit(opcode, 20) || !bit(opcode, 24) || bit(opcode, 21) || rd == REG_PC)
        return {};
    if (bit(opcode, 22)) {
        const auto offset = static_cast<int32_t>(field(opcode, 8, 4) << 4 | field(opcode, 0, 4));
        const int32_t signed_offset = adds ? offset : -offset;
        return rn == REG_PC ? loads_at(rd, size, pc + 8 + signed_offset)
                            : loads(rd, size, rn, signed_offset);
    }
    const uint32_t rm = field(opcode, 0, 4);
    if (!adds || rn == REG_PC || rm == REG_PC)
        return {};
    return loads(rd, size, rn, 0, rm);
}

effect arm_effect(uint32_t opcode, uint32_t pc, const known_values &known)
{
    const bool always = arm::condition(opcode) >= CONDITION_ALWAYS;
    if (arm::is_branch(opcode))
        return bit(opcode, 24) ? effect{}
                               : branches(arm::branch_target(opcode, pc), arm::condition(opcode));
    if (!always)
        return {};
    switch (field(opcode, 26, 2)) {
    case 0:
        if ((opcode & 0x0E000090) != 0x00000090)
            return arm_data_processing(opcode, pc, known);
        // Multiplies and swaps have no size.
        return field(opcode, 5, 2) != 0 ? arm_halfword_load(opcode, pc) : effect{};
    case 1:
        return bit(opcode, 25) && bit(opcode, 4) ? effect{} : arm_single_load(opcode, pc);
    default:
        return {};
    }
}

// What the loop may read at an address that is not in its registers. Code in RAM may have its
// literals changed without being translated again, so only those in the cartridge are constants.
std::optional<uint32_t> constant_at(uint32_t address, uint32_t size)
{
    if (!is_rom_address(address) || region_of(address) == REGION_EEPROM || size != 4 ||
        address % 4 != 0)
        return std::nullopt;
    return load<uint32_t>(gamepak_page_at(address), address % READ_PAGE_SIZE);
}

// The I/O halfwords that change between events, or when they are read: the sound unit and its
// FIFOs, the timers' counters and the serial port.
constexpr uint32_t SERIAL_DATA = 0x120; // the serial port's registers are these to REG_KEYINPUT,
constexpr uint32_t SERIAL_END = 0x160;  // and REG_RCNT to here

constexpr std::array<bool, IO_REGISTER_FILE_SIZE / 2> quiet_io = [] {
    constexpr struct {
        uint32_t from, to;
    } noisy[] = {
        {REG_SOUND1CNT_L, REG_DMA0SAD},
        {REG_TM0CNT_L, REG_TM0CNT_L + TIMER_COUNT * TIMER_STRIDE},
        {SERIAL_DATA, REG_KEYINPUT},
        {REG_RCNT, SERIAL_END},
    };
    std::array<bool, IO_REGISTER_FILE_SIZE / 2> quiet{};
    quiet.fill(true);
    for (const auto &range : noisy)
        for (uint32_t offset = range.from; offset < range.to; offset += 2)
            quiet[offset / 2] = false;
    return quiet;
}();

} // namespace

namespace {

// Also for the skip, which calls nothing, so that it saves few registers.
[[gnu::always_inline]] inline bool reads_quietly(uint32_t address, uint32_t size)
{
    switch (region_of(address)) {
    case REGION_BIOS:
        return address < BIOS_SIZE;
    case REGION_EWRAM:
    case REGION_IWRAM:
    case REGION_PALETTE:
    case REGION_VRAM:
    case REGION_OAM:
        return true;
    case REGION_IO: {
        const uint32_t offset = address % REGION_SIZE & ~(size - 1);
        return offset < IO_REGISTER_FILE_SIZE && quiet_io[offset / 2] &&
               quiet_io[(offset + size - 1) / 2];
    }
    default:
        return is_rom_address(address) && region_of(address) != REGION_EEPROM;
    }
}

} // namespace

bool is_quiet_read(uint32_t address, uint32_t size)
{
    return reads_quietly(address, size);
}

std::optional<uint32_t> timer_counter_at(uint32_t address, uint32_t size)
{
    const uint32_t offset = address % REGION_SIZE & ~(size - 1);
    if (region_of(address) != REGION_IO || !is_timer_register(offset) || offset % TIMER_STRIDE >= 2)
        return std::nullopt;
    return (offset - REG_TM0CNT_L) / TIMER_STRIDE;
}

namespace {

// Whether a quiet read at an address known when translating gives the same at every turn: the
// cartridge and the BIOS hold still. RAM and the registers change at events, as the display's do
// at each, and the skip looks at them as at reads through registers.
bool reads_fixed_memory(uint32_t address, uint32_t size)
{
    return is_quiet_read(address, size) &&
           (is_rom_address(address) || region_of(address) == REGION_BIOS);
}

} // namespace

std::optional<idle_loop> find_idle_loop(const scanned_block &block, uint32_t first, uint32_t branch)
{
    if (branch < first || branch >= block.count || branch - first >= MAX_LOOP_LENGTH)
        return std::nullopt;
    const uint32_t start = block.address_of(first);
    const uint32_t end = block.address_of(branch);
    idle_loop loop = {.key = idle_loop_key(start, block.set)};

    known_values known;
    uint32_t known_cycles = 0; // of the loads so far whose addresses are known
    uint32_t live_in = 0;      // read before the iteration writes it
    uint32_t written = 0;      // by the iteration so far, for certain
    uint32_t may_written = 0;  // by the iteration, at all
    for (uint32_t index = first; index <= branch; ++index) {
        const uint32_t pc = block.address_of(index);
        const effect e = block.set == instruction_set::thumb
                             ? thumb_effect(block.opcodes[index], pc, known)
                             : arm_effect(block.opcodes[index], pc, known);
        if (!e.allowed)
            return std::nullopt;
        // Only the last instruction goes back; any other branch leaves the loop, conditionally.
        if (e.target && (index == branch ? *e.target != start
                                         : !e.reads || (*e.target >= start && *e.target <= end)))
            return std::nullopt;
        live_in |= e.reads & ~written & ~register_bit(REG_PC);

        std::optional<uint32_t> written_value = e.written;
        if (e.loads) {
            std::optional<uint32_t> address = e.address;
            const bool has_index = e.index != NO_INDEX;
            if (!address && known[e.base] && (!has_index || known[e.index]))
                address = *known[e.base] + (has_index ? *known[e.index] << e.shift : 0) + e.offset;
            const auto instruction = static_cast<uint16_t>(index);
            const auto known_before = static_cast<uint16_t>(known_cycles);
            if (address && reads_fixed_memory(*address, e.size)) {
                written_value = constant_at(*address, e.size);
                known_cycles += access_cost(*address, e.size, ACCESS_NONSEQUENTIAL) - 1;
            } else if (address) {
                if ((!is_quiet_read(*address, e.size) && !timer_counter_at(*address, e.size)) ||
                    loop.read_count == MAX_IDLE_LOOP_READS)
                    return std::nullopt;
                loop.reads[loop.read_count++] = {.base = NO_BASE,
                                                 .index = NO_INDEX,
                                                 .size = static_cast<uint8_t>(e.size),
                                                 .offset = static_cast<int32_t>(*address),
                                                 .instruction = instruction,
                                                 .known_cycles_before = known_before};
            } else {
                const uint32_t sources =
                    register_bit(e.base) | (has_index ? register_bit(e.index) : 0);
                if (sources & written || loop.read_count == MAX_IDLE_LOOP_READS)
                    return std::nullopt;
                loop.reads[loop.read_count++] = {
                    .base = static_cast<uint8_t>(e.base),
                    .index = static_cast<uint8_t>(e.index),
                    .shift = static_cast<uint8_t>(e.shift),
                    .size = static_cast<uint8_t>(e.size),
                    .offset = e.offset,
                    .instruction = instruction,
                    .known_cycles_before = known_before,
                };
            }
        }
        if (e.writes & register_bit(e.destination))
            known[e.destination] = written_value;
        written |= e.writes;
        may_written |= e.writes | e.may_write;
    }
    // What an iteration takes from the one before has to stay as it was.
    if (live_in & may_written)
        return std::nullopt;
    loop.known_access_cycles = known_cycles;
    return loop;
}

idle_loop &remember_idle_loop(const idle_loop &loop)
{
    return loops[slot_of(loop.key)] = loop;
}

namespace {

// A read of a timer's counter, and what the iteration that has just ended saw there.
struct counter_read {
    uint32_t number;
    uint32_t cycle;
    uint16_t value;
};

uint32_t address_of(const idle_loop_read &read)
{
    const uint32_t base = read.base == NO_BASE ? 0 : reg[read.base];
    const uint32_t index = read.index == NO_INDEX ? 0 : reg[read.index] << read.shift;
    return base + index + read.offset;
}

// What skip_idle_loop() found of a loop's reads: for each in turn, four bits, of which the top one
// is set for a read of a timer's counter and the others give the timer. Bit 31 is set when a read
// is not a halfword or less of a counter, bit 29 when one takes VCOUNT, DISPSTAT, IE or IF, which
// show the display at the read's cycle, and bit 30 when one takes more of those than VCOUNT or IE
// alone: what H-blank's start changes too.
constexpr uint32_t COUNTER_READ_BITS = 4;
constexpr uint32_t READS_COUNTER = 8;
constexpr uint32_t READS_MORE_THAN_COUNTERS = 1u << 31;
constexpr uint32_t READS_HBLANK = 1u << 30;
constexpr uint32_t READS_DISPLAY = 1u << 29;
constexpr uint32_t READS_OF_COUNTERS = (1u << MAX_IDLE_LOOP_READS * COUNTER_READ_BITS) - 1;
static_assert(READS_OF_COUNTERS < READS_DISPLAY);

// For a read: READS_DISPLAY, with READS_HBLANK where it sees that, or 0.
uint32_t reads_display(uint32_t address, uint32_t size)
{
    const uint32_t offset = address % REGION_SIZE;
    const uint32_t word = offset / 4; // of every access within the word
    if (region_of(address) != REGION_IO || (word != REG_DISPSTAT / 4 && word != REG_IE / 4))
        return 0;
    return size < 4 && (offset == REG_VCOUNT || offset == REG_IE) ? READS_DISPLAY
                                                                  : READS_DISPLAY | READS_HBLANK;
}

// For each of the loop's reads, the cycles of the loop's own reads up to it and its own, by the
// regions that they reach now.
using read_costs = uint32_t[MAX_IDLE_LOOP_READS];

// The cycles that an access takes beyond the first, which the translator counts in the loop.
uint32_t extra_cycles(uint32_t address, uint32_t size)
{
    return access_cost(address, size, ACCESS_NONSEQUENTIAL) - 1;
}

// The iterations go on while the budget lasts, and the last one overdraws it.
uint32_t iterations_in(int32_t budget, uint32_t period)
{
    return static_cast<uint32_t>(budget) / period + 1;
}

// Of the iterations that the budget lets run, those that a skip may charge where a FIFO asks at
// its next sample: all but the last, which runs past the slice's end, where a refill that the
// slice's end takes may have taken the bus by its reads. That one runs in code, whose reads see
// the refill (take_refills_passed). Whether the last is spared so; the caller looks only at loops
// that read something.
[[gnu::noinline]] bool refill_spares_last(uint32_t period)
{
    return timer_may_refill_by(timing_loop.execute_cycles + period);
}

// Ends the used-up slice as the loop's branch back does, before the loop's next iteration.
void end_slice_at_loop_start(uint32_t key)
{
    reg[REG_PC] = key & ~static_cast<uint32_t>(instruction_set::thumb);
    timing_loop.slice_cycles_left = static_cast<int32_t>(update_gba());
}

// skip_idle_loop() for a loop that reads a timer's counter, and nothing that is not quiet, or that
// reads nothing at all.
[[gnu::noinline]] uint32_t skip_counting_loop(idle_loop &loop, int32_t budget, int32_t used,
                                              int32_t cycles_per_iteration, uint32_t reads,
                                              const read_costs &costs)
{
    counter_read counters[MAX_IDLE_LOOP_READS];
    uint32_t counter_count = 0;
    for (uint32_t number = 0; number < loop.read_count; ++number) {
        const uint32_t found = reads >> number * COUNTER_READ_BITS;
        const idle_loop_read &read = loop.reads[number];
        // It sees its own access.
        if (found & READS_COUNTER)
            counters[counter_count++] = {.number = found % TIMER_COUNT,
                                         .cycle =
                                             read.cycle + read.known_cycles_before + costs[number]};
    }

    const auto period = static_cast<uint32_t>(cycles_per_iteration);
    bool is_next_slice = false;
    for (;;) {
        // The next iterations read where this one did, a whole number of them later: those that
        // come before a counter moves see what this one saw. In a new slice, the first iteration
        // does what the last one did when the counters show what they showed.
        const uint32_t whole_slice = iterations_in(budget, period);
        uint32_t iterations = whole_slice;
        for (counter_read &read : std::span(counters, counter_count)) {
            const uint32_t last_read = static_cast<uint32_t>(used) - period + read.cycle;
            const uint32_t still = cycles_to_next_tick(read.number, last_read);
            if (still != UINT32_MAX)
                iterations = std::min(iterations, (still - 1) / period);
            const uint16_t value = counter_at(read.number, last_read);
            if (is_next_slice && value != read.value)
                return 0;
            read.value = value;
        }
        timing_loop.slice_cycles_left = budget;
        if (iterations == 0)
            return 0;
        ++idle_loop_skips;
        timer_wait_skips += iterations < whole_slice;
        timing_loop.slice_cycles_left = budget - static_cast<int32_t>(iterations * period);
        if (iterations < whole_slice || (reads & READS_MORE_THAN_COUNTERS))
            return 0;

        // The slice ends within the last iteration charged, and the loop reads nothing but
        // counters, if anything. It ends here, as at the branch back, and the next iteration
        // begins where that one ended, past the next slice's start.
        end_slice_at_loop_start(loop.key);
        if (reg[CHANGED_PC_STATUS] != 0)
            return 1;
        // An iteration that would run past this slice's end too is run, from the loop's start, as
        // is every one in a slice that steps.
        budget = timing_loop.slice_cycles_left - cycles_per_iteration;
        if (budget < 0 || timing_loop.slice_steps)
            return 1;
        used = static_cast<int32_t>(timing_loop.execute_cycles) - budget;
        is_next_slice = true;
    }
}

} // namespace

namespace {

[[gnu::always_inline]] inline uint32_t skip(idle_loop *remembered, uint32_t key,
                                            int32_t cycles_per_iteration)
{
    idle_loop &loop = *remembered;
    const int32_t budget = timing_loop.slice_cycles_left;
    if (budget < 0 || loop.key != key || loop.is_noisy)
        return 0;
    // An iteration costs a cycle at least. One that began before the processor went on in this
    // slice may have read what an event changed; the test waits for what the reads take beyond
    // their first cycles.
    const int32_t used = static_cast<int32_t>(timing_loop.execute_cycles) - budget;
    cycles_per_iteration += static_cast<int32_t>(loop.known_access_cycles);
    if (used - timing_loop.slice_held_cycles < cycles_per_iteration)
        return 0;
    uint32_t reads = 0;
    read_costs costs;
    uint32_t read_cycles = 0;
    uint32_t last_display_read = 0; // its cycle of the iteration plus one, or 0 for none
    for (uint32_t number = 0; number < loop.read_count; ++number) {
        const idle_loop_read &read = loop.reads[number];
        const uint32_t address = address_of(read);
        if (const std::optional<uint32_t> timer_number = timer_counter_at(address, read.size)) {
            reads |= (READS_COUNTER | *timer_number) << number * COUNTER_READ_BITS;
            reads |= read.size > 2 ? READS_MORE_THAN_COUNTERS : 0;
            // The I/O registers take a cycle in every width.
        } else if (reads_quietly(address, read.size)) {
            reads |= READS_MORE_THAN_COUNTERS;
            read_cycles += extra_cycles(address, read.size);
            if (const uint32_t kind = reads_display(address, read.size)) {
                last_display_read = read.cycle + read.known_cycles_before + read_cycles + 1;
                reads |= kind;
            }
        } else {
            loop.is_noisy = 1;
            return 0;
        }
        costs[number] = read_cycles;
    }
    // The routines of the loads have charged them in the iteration that has run.
    cycles_per_iteration += static_cast<int32_t>(read_cycles);
    if (used - timing_loop.slice_held_cycles < cycles_per_iteration)
        return 0;
    const auto period = static_cast<uint32_t>(cycles_per_iteration);
    const uint32_t whole_slice = iterations_in(budget, period);
    // A loop that reads a counter goes on into the next slices, each of which would need a look.
    const bool spares_last =
        any_fifo_may_ask() && loop.read_count > 0 && refill_spares_last(period);
    if (spares_last && (whole_slice == 1 || (reads & READS_OF_COUNTERS)))
        return 0;
    uint32_t iterations = whole_slice - spares_last;
    // The display's registers may show other values later in the slice: the iterations go on in
    // code from the first that would read another. One that reads a counter too is skipped only
    // where they do not.
    if (last_display_read) {
        const int32_t read_at =
            used - cycles_per_iteration + static_cast<int32_t>(last_display_read) - 1;
        iterations =
            display_reads_unchanged(read_at, period, iterations, (reads & READS_HBLANK) != 0);
        if (iterations == 0 || (iterations < whole_slice && (reads & READS_OF_COUNTERS)))
            return 0;
    }
    if (loop.read_count == 0 || (reads & READS_OF_COUNTERS))
        return skip_counting_loop(loop, budget, used, cycles_per_iteration, reads, costs);
    ++idle_loop_skips;
    timing_loop.slice_cycles_left = budget - static_cast<int32_t>(iterations * period);
    return 0;
}

} // namespace

extern "C" uint32_t skip_idle_loop(idle_loop *remembered, uint32_t key,
                                   int32_t cycles_per_iteration)
{
    return skip(remembered, key, cycles_per_iteration);
}

extern "C" uint32_t skip_idle_loop_to_slice_end(idle_loop *remembered, uint32_t key,
                                                int32_t cycles_per_iteration)
{
    if (skip(remembered, key, cycles_per_iteration) != 0)
        return 1;
    if (timing_loop.slice_cycles_left >= 0)
        return 0;
    // The translated code goes on into the next iteration where the branch back would.
    end_slice_at_loop_start(key);
    return reg[CHANGED_PC_STATUS] != 0 || timing_loop.slice_steps != 0 ||
           timing_loop.slice_cycles_left < 0;
}

} // namespace gba
