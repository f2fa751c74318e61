#include "cores/gba/cpu/block_scan.h"

#include "cores/gba/cpu/code_fetches.h"
#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/cpu/opcodes.h"
#include "cores/gba/system/gamepak.h"

#include <optional>

namespace gba {
namespace {

scanned_block block;

struct control_flow {
    std::optional<uint32_t> target; // of a direct branch or a software interrupt
    bool leaves = false;            // the next instruction is not reached from here
};

control_flow arm_flow(uint32_t opcode, uint32_t pc)
{
    const bool always = arm::condition(opcode) >= CONDITION_ALWAYS;
    if (arm::is_branch(opcode))
        return {arm::branch_target(opcode, pc), always};
    if (arm::is_swi(opcode) && swi_enters_bios(arm::swi_number(opcode)))
        return {SWI_VECTOR, always};

    const bool names_pc =
        !bit(opcode, 27) && field(opcode, 12, 4) == REG_PC && !arm::is_msr(opcode);
    return {std::nullopt, always && (arm::loads_list_into_pc(opcode) || names_pc)};
}

// BX, a load of a list into the PC, and ADD or MOV into it.
bool is_thumb_indirect_branch(uint32_t opcode)
{
    return opcode >> 8 == 0x47 || thumb::loads_list_into_pc(opcode) || (opcode & 0xFD87) == 0x4487;
}

control_flow thumb_flow(uint32_t opcode, uint32_t previous, uint32_t pc)
{
    using namespace thumb;
    if (is_conditional_branch(opcode))
        return {conditional_branch_target(opcode, pc), false};
    if (is_branch(opcode))
        return {branch_target(opcode, pc), true};
    if (is_swi(opcode) && swi_enters_bios(swi_number(opcode)))
        return {SWI_VECTOR, true};
    if (is_call_second_half(opcode) && is_call_first_half(previous))
        return {call_rough_target(previous, pc - 2) + call_fine_offset(opcode), true};
    return {std::nullopt, is_call_second_half(opcode) || is_thumb_indirect_branch(opcode)};
}

// Fetches the next instruction into the block.
control_flow append_instruction()
{
    const uint32_t index = block.count++;
    const uint32_t pc = block.address_of(index);
    block.opcodes[index] = fetch_opcode(pc, block.start, block.set);
    if (block.set == instruction_set::arm)
        return arm_flow(block.opcodes[index], pc);
    return thumb_flow(block.opcodes[index], index > 0 ? block.opcodes[index - 1] : 0, pc);
}

// A block stops where its memory ends or repeats, and before the last 16 bytes of a work RAM.
bool is_boundary(uint32_t address)
{
    switch (region_of(block.start)) {
    case REGION_BIOS:
        return address == BIOS_SIZE;
    case REGION_EWRAM:
        return address % EWRAM_SIZE == 0 || address == region_start(REGION_EWRAM) + EWRAM_SIZE - 16;
    case REGION_IWRAM:
        return address % IWRAM_SIZE == 0 || address == region_start(REGION_IWRAM) + IWRAM_SIZE - 16;
    case REGION_VRAM:
        return address % READ_PAGE_SIZE == 0;
    default:
        return address % REGION_SIZE == 0;
    }
}

bool must_cut(uint32_t exits)
{
    return exits == MAX_EXITS || block.count == MAX_BLOCK_SIZE ||
           is_boundary(block.start + block.size());
}

// Code in ROM goes on after a branch when an earlier one leads there. Code in RAM never does, so
// that overlapping blocks share their end and can be forgotten together.
bool ends_after_branch()
{
    return is_ram_address(block.start) || block.count == MAX_BLOCK_SIZE ||
           !block.labels[block.count];
}

void find_end()
{
    uint32_t exits = 0;
    do {
        const control_flow flow = append_instruction();
        if (flow.target) {
            ++exits;
            const uint32_t target = block.index_of(*flow.target);
            if (target < MAX_BLOCK_SIZE)
                block.labels[target] = true;
            if (target < block.count)
                block.loop_starts[target] = true;
        }
        block.is_closed = flow.leaves && ends_after_branch();
    } while (!block.is_closed && !must_cut(exits));
    block.has_exits = exits > 0;
}

// ---- Thumb flags

constexpr flag_status NO_FLAGS = {};
constexpr flag_status LOGICAL = {FLAGS_NZ, FLAGS_NZ, FLAGS_NONE};
constexpr flag_status SHIFT = {FLAGS_NZC, FLAGS_NZC, FLAGS_NONE};
constexpr flag_status REGISTER_SHIFT = {FLAGS_NZC, FLAGS_NZ, FLAGS_NONE}; // by 0 it keeps C
constexpr flag_status ARITHMETIC = {FLAGS_ALL, FLAGS_ALL, FLAGS_NONE};
constexpr flag_status WITH_CARRY = {FLAGS_ALL, FLAGS_ALL, FLAG_C};
constexpr flag_status BRANCH = {FLAGS_NONE, FLAGS_NONE, FLAGS_ALL};
constexpr flag_status MULTIPLY = SHIFT; // C as its last step leaves it

constexpr flag_status register_operation_status[16] = {
    LOGICAL,        LOGICAL,    REGISTER_SHIFT, REGISTER_SHIFT, // AND EOR LSL LSR
    REGISTER_SHIFT, WITH_CARRY, WITH_CARRY,     REGISTER_SHIFT, // ASR ADC SBC ROR
    LOGICAL,        ARITHMETIC, ARITHMETIC,     ARITHMETIC,     // TST NEG CMP CMN
    LOGICAL,        MULTIPLY,   LOGICAL,        LOGICAL,        // ORR MUL BIC MVN
};

} // namespace

flag_status thumb_flag_status(uint32_t opcode)
{
    const uint32_t top = opcode >> 8;
    if (top < 0x18)
        return opcode >> 6 == 0 ? LOGICAL : SHIFT; // LSL by 0 is a move
    if (top < 0x40)
        return top >> 3 == 0b00100 ? LOGICAL : ARITHMETIC; // MOV, or ADD, SUB and CMP
    if (top < 0x44)
        return register_operation_status[field(opcode, 6, 4)];
    if (top == 0x45)
        return ARITHMETIC; // CMP of high registers
    return top >= 0xD0 || is_thumb_indirect_branch(opcode) ? BRANCH : NO_FLAGS;
}

namespace {

void find_wanted_flags()
{
    uint32_t live = FLAGS_ALL;
    for (uint32_t index = block.count; index-- > 0;) {
        const flag_status status = thumb_flag_status(block.opcodes[index]);
        block.wanted_flags[index] = status.computes & live;
        live = (live & ~status.kills) | status.reads;
    }
}

} // namespace

const scanned_block &scan_block(uint32_t start, instruction_set set)
{
    block.set = set;
    block.start = start;
    block.count = 0;
    block.labels.reset();
    block.loop_starts.reset();
    find_end();
    if (set == instruction_set::thumb)
        find_wanted_flags();
    return block;
}

} // namespace gba
