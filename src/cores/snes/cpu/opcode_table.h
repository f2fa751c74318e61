// The 65c816's opcode map: builds, at compile time, a table of 256 handlers for each combination
// of accumulator width `M`, index width `X` and stack behaviour.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <type_traits>
#include <utility>

#include "cores/snes/cpu/control_instructions.h"

namespace snes::cpu {

constexpr size_t OPCODE_COUNT = 256;
using OpcodeMap = std::array<OpcodeHandler, OPCODE_COUNT>;

// The opcode of an instruction in one addressing mode.
template <typename Mode> struct On {
    int opcode;
};

template <typename Instruction, typename... Modes>
constexpr void place(OpcodeMap &map, On<Modes>... forms)
{
    ((map[forms.opcode] = Instruction::template run<Modes>), ...);
}

// The eight accumulator instructions share their modes; the top three bits tell them apart.
template <typename Instruction> constexpr void place_in_all_modes(OpcodeMap &map, int base)
{
    place<Instruction>(map, On<DirectIndexedIndirect>{base + 0x01}, On<StackRelative>{base + 0x03},
                       On<Direct>{base + 0x05}, On<DirectIndirectLong>{base + 0x07},
                       On<Absolute>{base + 0x0D}, On<AbsoluteLong>{base + 0x0F},
                       On<DirectIndirectIndexed>{base + 0x11}, On<DirectIndirect>{base + 0x12},
                       On<StackRelativeIndirectIndexed>{base + 0x13}, On<DirectX>{base + 0x15},
                       On<DirectIndirectIndexedLong>{base + 0x17}, On<AbsoluteY>{base + 0x19},
                       On<AbsoluteX>{base + 0x1D}, On<AbsoluteLongIndexedX>{base + 0x1F});
}

template <typename Instruction, typename ImmediateMode = Immediate>
constexpr void place_reading(OpcodeMap &map, int base)
{
    place_in_all_modes<Instruction>(map, base);
    place<Instruction>(map, On<ImmediateMode>{base + 0x09});
}

template <typename Cpu, typename M, M operation(M)>
constexpr void place_modifying(OpcodeMap &map, int base, int on_accumulator)
{
    place<Modify<Cpu, M, operation>>(map, On<Direct>{base + 0x06}, On<Absolute>{base + 0x0E},
                                     On<DirectX>{base + 0x16}, On<AbsoluteX>{base + 0x1E});
    map[on_accumulator] = op_modify_register<Cpu, M, Reg::A, operation>;
}

// The immediate mode of ADC and SBC. It reads through the bus, where the console's processor may
// find a side effect; a context whose host memory has none fetches the operand as any other.
template <typename Cpu> constexpr bool has_plain_operands = requires
{
    Cpu::plain_host_memory;
};

template <typename Cpu, typename M>
using AddendFor = std::conditional_t<has_plain_operands<Cpu>, Immediate, ImmediateOnBus<M>>;

template <typename Cpu, typename M> constexpr void place_accumulator_instructions(OpcodeMap &map)
{
    place_reading<Read<Cpu, M, logical_or<Cpu, M>>>(map, 0x00);                    // ORA
    place_reading<Read<Cpu, M, logical_and<Cpu, M>>>(map, 0x20);                   // AND
    place_reading<Read<Cpu, M, exclusive_or<Cpu, M>>>(map, 0x40);                  // EOR
    place_reading<Read<Cpu, M, add<Cpu, M, false>>, AddendFor<Cpu, M>>(map, 0x60); // ADC
    place_in_all_modes<Store<Cpu, M, value_of<Cpu, Reg::A>>>(map, 0x80);           // STA
    place_reading<Read<Cpu, M, load<Cpu, M, Reg::A>>>(map, 0xA0);                  // LDA
    place_reading<Read<Cpu, M, compare<Cpu, M, Reg::A>>>(map, 0xC0);               // CMP
    place_reading<Read<Cpu, M, add<Cpu, M, true>>, AddendFor<Cpu, M>>(map, 0xE0);  // SBC

    place_modifying<Cpu, M, shift_left<Cpu, M, false>>(map, 0x00, 0x0A);  // ASL
    place_modifying<Cpu, M, shift_left<Cpu, M, true>>(map, 0x20, 0x2A);   // ROL
    place_modifying<Cpu, M, shift_right<Cpu, M, false>>(map, 0x40, 0x4A); // LSR
    place_modifying<Cpu, M, shift_right<Cpu, M, true>>(map, 0x60, 0x6A);  // ROR
    place_modifying<Cpu, M, count<Cpu, M, -1>>(map, 0xC0, 0x3A);          // DEC
    place_modifying<Cpu, M, count<Cpu, M, +1>>(map, 0xE0, 0x1A);          // INC

    using Tsb = Modify<Cpu, M, test_and_set<Cpu, M>>;
    using Trb = Modify<Cpu, M, test_and_reset<Cpu, M>>;
    using Bit = Read<Cpu, M, test_memory_bits<Cpu, M>>;
    using BitImmediate = Read<Cpu, M, test_bits<Cpu, M>>;
    using Stz = Store<Cpu, M, zero_value>;
    place<Tsb>(map, On<Direct>{0x04}, On<Absolute>{0x0C});
    place<Trb>(map, On<Direct>{0x14}, On<Absolute>{0x1C});
    place<Bit>(map, On<Direct>{0x24}, On<DirectX>{0x34}, On<Absolute>{0x2C}, On<AbsoluteX>{0x3C});
    place<BitImmediate>(map, On<Immediate>{0x89});
    place<Stz>(map, On<Direct>{0x64}, On<DirectX>{0x74}, On<Absolute>{0x9C}, On<AbsoluteX>{0x9E});

    map[0x8A] = op_transfer<Cpu, M, Reg::X, Reg::A>;
    map[0x98] = op_transfer<Cpu, M, Reg::Y, Reg::A>;
}

template <typename Cpu, typename X> constexpr void place_index_instructions(OpcodeMap &map)
{
    using Ldx = Read<Cpu, X, load<Cpu, X, Reg::X>>;
    using Ldy = Read<Cpu, X, load<Cpu, X, Reg::Y>>;
    using Stx = Store<Cpu, X, value_of<Cpu, Reg::X>>;
    using Sty = Store<Cpu, X, value_of<Cpu, Reg::Y>>;
    using Cpx = Read<Cpu, X, compare<Cpu, X, Reg::X>>;
    using Cpy = Read<Cpu, X, compare<Cpu, X, Reg::Y>>;
    place<Ldx>(map, On<Immediate>{0xA2}, On<Direct>{0xA6}, On<DirectY>{0xB6}, On<Absolute>{0xAE},
               On<AbsoluteY>{0xBE});
    place<Ldy>(map, On<Immediate>{0xA0}, On<Direct>{0xA4}, On<DirectX>{0xB4}, On<Absolute>{0xAC},
               On<AbsoluteX>{0xBC});
    place<Stx>(map, On<Direct>{0x86}, On<DirectY>{0x96}, On<Absolute>{0x8E});
    place<Sty>(map, On<Direct>{0x84}, On<DirectX>{0x94}, On<Absolute>{0x8C});
    place<Cpx>(map, On<Immediate>{0xE0}, On<Direct>{0xE4}, On<Absolute>{0xEC});
    place<Cpy>(map, On<Immediate>{0xC0}, On<Direct>{0xC4}, On<Absolute>{0xCC});

    map[0xE8] = op_modify_register<Cpu, X, Reg::X, count<Cpu, X, +1>>; // INX
    map[0xC8] = op_modify_register<Cpu, X, Reg::Y, count<Cpu, X, +1>>; // INY
    map[0xCA] = op_modify_register<Cpu, X, Reg::X, count<Cpu, X, -1>>; // DEX
    map[0x88] = op_modify_register<Cpu, X, Reg::Y, count<Cpu, X, -1>>; // DEY

    map[0xAA] = op_transfer<Cpu, X, Reg::A, Reg::X>;
    map[0xA8] = op_transfer<Cpu, X, Reg::A, Reg::Y>;
    map[0x9B] = op_transfer<Cpu, X, Reg::X, Reg::Y>;
    map[0xBB] = op_transfer<Cpu, X, Reg::Y, Reg::X>;
    map[0xBA] = op_transfer<Cpu, X, Reg::S, Reg::X>;

    map[0x54] = op_block_move<Cpu, X, +1>; // MVN
    map[0x44] = op_block_move<Cpu, X, -1>; // MVP
}

template <typename Cpu, typename M, typename X, Stack stack>
constexpr void place_stack_instructions(OpcodeMap &map)
{
    map[0x48] = op_push<Cpu, stack, M, value_of<Cpu, Reg::A>>;
    map[0xDA] = op_push<Cpu, stack, X, value_of<Cpu, Reg::X>>;
    map[0x5A] = op_push<Cpu, stack, X, value_of<Cpu, Reg::Y>>;
    map[0x0B] = op_push<Cpu, stack, uint16_t, value_of<Cpu, Reg::D>>;
    map[0x8B] = op_push<Cpu, stack, uint8_t, data_bank<Cpu>>;
    map[0x4B] = op_push<Cpu, stack, uint8_t, program_bank<Cpu>>;
    map[0x08] = op_push<Cpu, stack, uint8_t, packed_status<Cpu>>;
    map[0xF4] = op_pea<Cpu, stack>;
    map[0xD4] = op_pei<Cpu, stack>;
    map[0x62] = op_per<Cpu, stack>;

    map[0x68] = op_pull<Cpu, stack, M, Reg::A>;
    map[0xFA] = op_pull<Cpu, stack, X, Reg::X>;
    map[0x7A] = op_pull<Cpu, stack, X, Reg::Y>;
    map[0x2B] = op_pld<Cpu, stack>;
    map[0xAB] = op_plb<Cpu, stack>;
    map[0x28] = op_plp<Cpu, stack>;

    map[0x20] = op_jsr<Cpu, stack>;
    map[0xFC] = op_jsr_indexed<Cpu, stack>;
    map[0x22] = op_jsl<Cpu, stack>;
    map[0x60] = op_rts<Cpu, stack>;
    map[0x6B] = op_rtl<Cpu, stack>;
    map[0x40] = op_rti<Cpu, stack>;
}

template <typename Cpu> constexpr void place_flow_instructions(OpcodeMap &map)
{
    map[0x10] = op_branch<Cpu, STATUS_NEGATIVE, false>; // BPL
    map[0x30] = op_branch<Cpu, STATUS_NEGATIVE, true>;  // BMI
    map[0x50] = op_branch<Cpu, STATUS_OVERFLOW, false>; // BVC
    map[0x70] = op_branch<Cpu, STATUS_OVERFLOW, true>;  // BVS
    map[0x90] = op_branch<Cpu, STATUS_CARRY, false>;    // BCC
    map[0xB0] = op_branch<Cpu, STATUS_CARRY, true>;     // BCS
    map[0xD0] = op_branch<Cpu, STATUS_ZERO, false>;     // BNE
    map[0xF0] = op_branch<Cpu, STATUS_ZERO, true>;      // BEQ
    map[0x80] = op_bra<Cpu>;
    map[0x82] = op_brl<Cpu>;

    map[0x4C] = op_jmp<Cpu>;
    map[0x5C] = op_jml<Cpu>;
    map[0x6C] = op_jmp_indirect<Cpu>;
    map[0xDC] = op_jml_indirect<Cpu>;
    map[0x7C] = op_jmp_indexed<Cpu>;

    map[0x00] = op_brk<Cpu>;
    map[0x02] = op_cop<Cpu>;
    map[0xCB] = op_wai<Cpu>;
    map[0xDB] = op_stp<Cpu>;
    map[0xEA] = op_nop<Cpu>;
    map[0x42] = op_wdm<Cpu>;
}

template <typename Cpu> constexpr void place_register_instructions(OpcodeMap &map)
{
    map[0x18] = op_flag<Cpu, STATUS_CARRY, false>;       // CLC
    map[0x38] = op_flag<Cpu, STATUS_CARRY, true>;        // SEC
    map[0x58] = op_flag<Cpu, STATUS_IRQ_DISABLE, false>; // CLI
    map[0x78] = op_flag<Cpu, STATUS_IRQ_DISABLE, true>;  // SEI
    map[0xD8] = op_flag<Cpu, STATUS_DECIMAL, false>;     // CLD
    map[0xF8] = op_flag<Cpu, STATUS_DECIMAL, true>;      // SED
    map[0xB8] = op_flag<Cpu, STATUS_OVERFLOW, false>;    // CLV
    map[0xC2] = op_change_status<Cpu, false>;            // REP
    map[0xE2] = op_change_status<Cpu, true>;             // SEP
    map[0xFB] = op_xce<Cpu>;

    map[0x5B] = op_transfer<Cpu, uint16_t, Reg::A, Reg::D>;
    map[0x7B] = op_transfer<Cpu, uint16_t, Reg::D, Reg::A>;
    map[0x3B] = op_transfer<Cpu, uint16_t, Reg::S, Reg::A>;
    map[0x1B] = op_transfer_to_stack<Cpu, Reg::A>;
    map[0x9A] = op_transfer_to_stack<Cpu, Reg::X>;
    map[0xEB] = op_xba<Cpu>;
}

template <typename Cpu, typename M, typename X, Stack stack = Stack::Free>
constexpr OpcodeMap opcode_map()
{
    OpcodeMap map{};
    place_accumulator_instructions<Cpu, M>(map);
    place_index_instructions<Cpu, X>(map);
    place_stack_instructions<Cpu, M, X, stack>(map);
    place_flow_instructions<Cpu>(map);
    place_register_instructions<Cpu>(map);
    return map;
}

template <typename Cpu, typename M, typename X, Stack stack = Stack::Free>
constexpr OpcodeMap MAP = opcode_map<Cpu, M, X, stack>();

// A context whose opcode fetch is charged by the handler itself, `charge_opcode()` before anything
// else, gets handlers that do so. Then the compiler joins that charge to the first of the
// instruction's own, where the loop that calls them could not.
template <typename Cpu> constexpr bool charges_opcode = requires
{
    Cpu::charge_opcode();
};

template <typename Cpu, const OpcodeMap &map, size_t opcode> [[gnu::flatten]] void charged_handler()
{
    Cpu::charge_opcode();
    map[opcode]();
}

template <typename Cpu, const OpcodeMap &map, size_t... opcodes>
constexpr OpcodeMap charging(std::index_sequence<opcodes...>)
{
    return {&charged_handler<Cpu, map, opcodes>...};
}

template <typename Cpu, const OpcodeMap &map>
constexpr OpcodeMap CHARGING_MAP = charging<Cpu, map>(std::make_index_sequence<256>());

// The handlers for one combination of E, M and X.
template <typename Cpu, typename M, typename X, Stack stack = Stack::Free>
constexpr const OpcodeMap &map_of()
{
    if constexpr (charges_opcode<Cpu>)
        return CHARGING_MAP<Cpu, MAP<Cpu, M, X, stack>>;
    else
        return MAP<Cpu, M, X, stack>;
}

// A context's handlers for every mode, one table of 256 after another in the order of
// table_mode(): native with M and X of 16 bits, with X of 8, with M of 8, with both of 8, and
// emulation. The native modes are the order of M and X among the status bits.
constexpr size_t TABLE_MODES = 5;
using TableSet = std::array<OpcodeHandler, TABLE_MODES * OPCODE_COUNT>;

template <typename Cpu> constexpr TableSet table_set()
{
    constexpr Stack emulation = Cpu::has_page_one_stack ? Stack::PageOne : Stack::Free;
    const OpcodeMap *maps[TABLE_MODES] = {
        &map_of<Cpu, uint16_t, uint16_t>(), &map_of<Cpu, uint16_t, uint8_t>(),
        &map_of<Cpu, uint8_t, uint16_t>(), &map_of<Cpu, uint8_t, uint8_t>(),
        &map_of<Cpu, uint8_t, uint8_t, emulation>()};
    TableSet set{};
    for (size_t mode = 0; mode < TABLE_MODES; ++mode)
        std::copy(maps[mode]->begin(), maps[mode]->end(), set.begin() + mode * OPCODE_COUNT);
    return set;
}

template <typename Cpu> constexpr TableSet TABLES = table_set<Cpu>();

template <typename Cpu> size_t table_mode()
{
    static_assert(STATUS_MEMORY_8BIT == 2 * STATUS_INDEX_8BIT);
    constexpr int M_AND_X = std::countr_zero(unsigned{STATUS_INDEX_8BIT});
    if (in_emulation<Cpu>())
        return TABLE_MODES - 1;
    return Cpu::regs.P >> M_AND_X & 3;
}

// A context may choose its table itself, `choose_table()`, as where it has more than one set.
template <typename Cpu> void select_table()
{
    if constexpr (requires { Cpu::choose_table(); })
        Cpu::choose_table();
    else
        Cpu::opcodes = TABLES<Cpu>.data() + table_mode<Cpu>() * OPCODE_COUNT;
}

} // namespace snes::cpu
