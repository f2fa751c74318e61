// What both the scan and the translators have to recognise in an opcode.
#pragma once

#include "cores/gba/cpu/code_metadata.h"
#include "cores/gba/system/bits.h"

#include <cstdint>
#include <optional>

namespace gba {

constexpr uint32_t CONDITION_ALWAYS = 14; // 15 is taken for it too

// The BIOS's two divisions are translated in line, and numbers past its last call do nothing.
constexpr uint32_t SWI_DIV = 6;
constexpr uint32_t SWI_DIV_ARM = 7;
constexpr uint32_t SWI_COUNT = 43;

constexpr bool swi_enters_bios(uint32_t number)
{
    return number < SWI_COUNT && number != SWI_DIV && number != SWI_DIV_ARM;
}

namespace arm {

constexpr uint32_t condition(uint32_t opcode)
{
    return opcode >> 28;
}

constexpr bool is_branch(uint32_t opcode)
{
    return field(opcode, 25, 3) == 0b101;
}

constexpr uint32_t branch_target(uint32_t opcode, uint32_t pc)
{
    return pc + 8 + sign_extend(opcode, 24) * 4;
}

constexpr bool is_msr(uint32_t opcode)
{
    return (opcode & 0x0DB0F000) == 0x0120F000 && (bit(opcode, 25) || field(opcode, 4, 4) == 0);
}

constexpr bool is_swi(uint32_t opcode)
{
    return field(opcode, 24, 4) == 0xF;
}

// An LDM of a list with r15, or of an empty list, which loads r15 alone.
constexpr bool loads_list_into_pc(uint32_t opcode)
{
    return (opcode & 0x0E108000) == 0x08108000 || (opcode & 0x0E10FFFF) == 0x08100000;
}

// The BIOS reads the number from the same place in both instruction sets.
constexpr uint32_t swi_number(uint32_t opcode)
{
    return field(opcode, 16, 8);
}

} // namespace arm

namespace thumb {

constexpr bool is_conditional_branch(uint32_t opcode)
{
    return opcode >> 12 == 0xD && field(opcode, 8, 4) < CONDITION_ALWAYS;
}

constexpr uint32_t conditional_branch_target(uint32_t opcode, uint32_t pc)
{
    return pc + 4 + sign_extend(opcode, 8) * 2;
}

constexpr bool is_swi(uint32_t opcode)
{
    return opcode >> 8 == 0xDF;
}

constexpr uint32_t swi_number(uint32_t opcode)
{
    return field(opcode, 0, 8);
}

constexpr bool is_branch(uint32_t opcode)
{
    return opcode >> 11 == 0b11100;
}

constexpr uint32_t branch_target(uint32_t opcode, uint32_t pc)
{
    return pc + 4 + sign_extend(opcode, 11) * 2;
}

// BL is two instructions: the first puts a rough target in LR, the second adds to it and calls.
constexpr bool is_call_first_half(uint32_t opcode)
{
    return opcode >> 11 == 0b11110;
}

constexpr bool is_call_second_half(uint32_t opcode)
{
    return opcode >> 11 == 0b11111;
}

constexpr uint32_t call_rough_target(uint32_t first_half, uint32_t pc)
{
    return pc + 4 + sign_extend(first_half, 11) * 0x1000;
}

constexpr uint32_t call_fine_offset(uint32_t second_half)
{
    return field(second_half, 0, 11) * 2;
}

// POP with r15, or POP or LDMIA of an empty list, which loads r15 alone.
constexpr bool loads_list_into_pc(uint32_t opcode)
{
    return opcode >> 8 == 0xBD || opcode == 0xBC00 || (opcode & 0xF8FF) == 0xC800;
}

} // namespace thumb

// The target of a branch that is not a call, B with a condition or without, as code that loops or
// skips has it.
constexpr std::optional<uint32_t> local_branch_target(uint32_t opcode, uint32_t pc,
                                                      instruction_set set)
{
    if (set == instruction_set::arm)
        return arm::is_branch(opcode) && !bit(opcode, 24)
                   ? std::optional(arm::branch_target(opcode, pc))
                   : std::nullopt;
    if (thumb::is_conditional_branch(opcode))
        return thumb::conditional_branch_target(opcode, pc);
    if (thumb::is_branch(opcode))
        return thumb::branch_target(opcode, pc);
    return std::nullopt;
}

} // namespace gba
