// Thumb instructions, decoded format by format. Undefined encodings do nothing.
#include "cores/gba/cpu/arithmetic.h"
#include "cores/gba/cpu/branches.h"
#include "cores/gba/cpu/opcodes.h"
#include "cores/gba/cpu/transfers.h"

namespace gba {

using namespace mips32;

namespace {

constexpr host_reg stack_pointer = arm_to_mips_reg[REG_SP];
constexpr host_reg link_register = arm_to_mips_reg[REG_LR];

// The fields that the formats have in common.
struct instruction {
    uint32_t opcode;
    uint32_t flags; // those that later code may look at

    uint32_t rd() const { return field(opcode, 0, 3); }
    uint32_t upper_rd() const { return field(opcode, 8, 3); } // beside an 8-bit constant

    host_reg result() const { return arm_to_mips_reg[rd()]; }
    host_reg upper_result() const { return arm_to_mips_reg[upper_rd()]; }
    host_reg source() const { return arm_to_mips_reg[field(opcode, 3, 3)]; }
    host_reg third() const { return arm_to_mips_reg[field(opcode, 6, 3)]; }

    uint32_t constant5() const { return field(opcode, 6, 5); }
    uint32_t constant8() const { return field(opcode, 0, 8); }
    bool loads() const { return bit(opcode, 11); }
};

// Thumb's r15 is the instruction's address plus 4, which may fall in the middle of a word. At
// 0x08000102 it is 0x08000106, and the address used is 0x08000104.
uint32_t word_aligned_r15(const translation &block)
{
    return block.r15() & ~3u;
}

// ---- Arithmetic

void finish_shift(translation &block, instruction op, host_reg shifted)
{
    emit_move(block, op.result(), shifted);
    emit_sign_and_zero(block, op.result(), op.flags);
}

// The kind is 0 to 2 here: opcodes where it would be 3 have a top byte of 0x18 to 0x1F, which the
// table gives to add_or_subtract. The amount is passed on as encoded, 0 included.
void shift_by_constant(translation &block, instruction op)
{
    const auto kind = static_cast<shift_kind>(field(op.opcode, 11, 2));
    // The shift itself is asked for the carry alone. N and Z come from the result afterwards, in
    // finish_shift.
    finish_shift(block, op,
                 emit_shift_by_constant(block, kind, op.result(), op.source(), op.constant5(),
                                        op.flags & FLAG_C));
}

void add_or_subtract(translation &block, instruction op)
{
    // Bits 6 to 8 are a register or a constant up to 7, as bit 10 says: 0x1848 is r0 = r1 + r1,
    // and 0x1C48 is r0 = r1 + 1.
    const operand second =
        bit(op.opcode, 10) ? operand::constant(field(op.opcode, 6, 3)) : operand(op.third());
    emit_alu(block, bit(op.opcode, 9) ? alu_operation::sub : alu_operation::add, op.result(),
             op.source(), second, op.flags);
}

void operate_with_constant(translation &block, instruction op)
{
    using enum alu_operation;
    // The order is that of the encoding, so it must not change: 0x3801 has 3 in bits 11 and 12 and
    // subtracts 1 from r0.
    constexpr alu_operation operations[] = {mov, cmp, add, sub};
    emit_alu(block, operations[field(op.opcode, 11, 2)], op.upper_result(), op.upper_result(),
             operand::constant(op.constant8()), op.flags);
}

void operate_with_register(translation &block, instruction op)
{
    // The codes at which Thumb departs from ARM's numbering of the data operations. Where Thumb
    // has LSL, for instance, ARM has SUB.
    enum {
        LSL = 2,
        LSR = 3,
        ASR = 4,
        ROR = 7,
        NEG = 9,
        MUL = 13
    };
    const auto shift = [&](shift_kind kind) {
        ++block.pending_cycles; // reading the amount
        finish_shift(
            block, op,
            emit_shift_by_register(block, kind, op.result(), op.source(), op.flags & FLAG_C));
    };

    switch (const uint32_t code = field(op.opcode, 6, 4)) {
    case LSL:
        return shift(shift_kind::lsl);
    case LSR:
        return shift(shift_kind::lsr);
    case ASR:
        return shift(shift_kind::asr);
    case ROR:
        return shift(shift_kind::ror);
    case NEG:
        // As 0 - Rs, it leaves the carry of a subtraction: set for Rs = 0, where nothing is
        // borrowed, and clear for any other value.
        return emit_alu(block, alu_operation::sub, op.result(), zero, op.source(), op.flags);
    case MUL:
        // Rd is both multiplier and result, so the carry and the cycles have to be worked out
        // before mul overwrites it. The carry costs code of its own and is left out when nothing
        // looks at it.
        if (op.flags & FLAG_C)
            emit_multiply_carry(block, field(op.opcode, 3, 3), op.rd(), true);
        emit_multiply_cycles(block, op.result(), true, 0); // Rd is the multiplier
        block.emit.mul(op.result(), op.result(), op.source());
        return emit_sign_and_zero(block, op.result(), op.flags);
    // The code is passed on as it is: 0x4308 has 12 in bits 6 to 9, which is ORR in both sets.
    default: // the others have their ARM codes
        return emit_alu(block, static_cast<alu_operation>(code), op.result(), op.result(),
                        op.source(), op.flags);
    }
}

void operate_with_high_register(translation &block, instruction op)
{
    using enum alu_operation;
    // Three entries are enough, as the fourth code is BX, with a top byte of 0x47 and a format of
    // its own.
    constexpr alu_operation operations[] = {add, cmp, mov};
    const alu_operation operation = operations[field(op.opcode, 8, 2)];
    // The top bit of Rd lies apart from the other three, while that of the source adjoins its
    // field. 0x4687 gives 7 + 8 = 15 and a source of 0, which is MOV r15, r0.
    const uint32_t rd = op.rd() + (bit(op.opcode, 7) ? 8 : 0);

    // Either operand may be r15, which no host register holds, so each has a scratch register of
    // its own to build it in. ADD r15, r15 needs both.
    const host_reg second = read_register(block, field(op.opcode, 3, 4), a0);
    const host_reg first = operation == mov ? zero : read_register(block, rd, a1);
    emit_alu(block, operation, arm_to_mips_reg[rd], first, second, op.flags);
    // A result for r15 lands in a0, its entry in arm_to_mips_reg, which is where the branch
    // expects its target. CMP writes no register and so goes on to the next instruction.
    if (rd == REG_PC && operation != cmp)
        emit_taken_branch(block);
}

void address_from_pc(translation &block, instruction op)
{
    emit_address(block, op.upper_result(), word_aligned_r15(block) + op.constant8() * 4);
}

void address_from_sp(translation &block, instruction op)
{
    block.emit.addiu(op.upper_result(), stack_pointer, op.constant8() * 4);
}

void adjust_sp(translation &block, instruction op)
{
    // The offset is a sign in bit 7 and a count of words, not two's complement: 0xB082 lowers the
    // stack pointer by 8.
    const uint32_t distance = field(op.opcode, 0, 7) * 4;
    block.emit.addiu(stack_pointer, stack_pointer, bit(op.opcode, 7) ? -distance : distance);
}

// ---- Transfers

void load_literal(translation &block, instruction op)
{
    emit_address(block, a0, word_aligned_r15(block) + op.constant8() * 4);
    // Marked as a load of code, it goes without the corrections that emit_load makes for an
    // address known only at run time, and its cycles may stay pending.
    emit_load(block, execute_load_u32, op.upper_rd(), load_source::code);
}

void transfer_with_register_offset(translation &block, instruction op)
{
    constexpr uint32_t STORE_COUNT = 3;
    // Indexed by bits 9 to 11. The stores have to stay in front, since STORE_COUNT alone tells
    // them from the loads.
    constexpr routine *accesses[] = {
        execute_store_u32, execute_store_u16, execute_store_u8, execute_load_s8,
        execute_load_u32,  execute_load_u16,  execute_load_u8,  execute_load_s16,
    };
    const uint32_t kind = field(op.opcode, 9, 3);
    // The address is complete in a0 before anything is loaded, so Rd may be one of the two
    // registers that form it.
    block.emit.addu(a0, op.source(), op.third());
    if (kind < STORE_COUNT)
        emit_store(block, accesses[kind], op.rd());
    else
        emit_load(block, accesses[kind], op.rd());
}

// The constant counts units of the access size, so its greatest value, 31, reaches 124 bytes for
// words, 62 for halfwords and 31 for bytes.
template <uint32_t size, routine *load_access, routine *store_access>
void transfer_with_constant_offset(translation &block, instruction op)
{
    block.emit.addiu(a0, op.source(), op.constant5() * size);
    if (op.loads())
        emit_load(block, load_access, op.rd());
    else
        emit_store(block, store_access, op.rd());
}

void transfer_on_stack(translation &block, instruction op)
{
    block.emit.addiu(a0, stack_pointer, op.constant8() * 4);
    if (op.loads())
        emit_load(block, execute_load_u32, op.upper_rd());
    else
        emit_store(block, execute_store_u32, op.upper_rd());
}

// Ascending transfers start at the base, and descending ones step below it first, so that POP
// undoes PUSH. With r15 at a base of 0x03007F00, a PUSH of three registers fills 0x03007EF4 to
// 0x03007EFC and leaves the base at 0x03007EF4. Bit 11 tells loads from stores in all the formats
// that come here.
void transfer_list(translation &block, instruction op, uint32_t base, uint32_t extra, bool ascends)
{
    emit_block_transfer(block, {
                                   .base = base,
                                   .list = op.constant8() | extra,
                                   .loads = op.loads(),
                                   .ascends = ascends,
                                   .steps_first = !ascends,
                                   .writes_back = true,
                               });
}

void push(translation &block, instruction op)
{
    // Bit 8 adds LR to the low registers: 0xB510 gives the list 0x4010, r4 and r14.
    transfer_list(block, op, REG_SP, field(op.opcode, 8, 1) << REG_LR, false);
}

void pop(translation &block, instruction op)
{
    transfer_list(block, op, REG_SP, field(op.opcode, 8, 1) << REG_PC, true);
    // r15 has the highest number and so is loaded last, which leaves the target in a0 for the
    // branch. An empty list counts too, as emit_block_transfer turns it into r15 alone.
    if (thumb::loads_list_into_pc(op.opcode))
        emit_taken_branch(block);
}

void transfer_multiple(translation &block, instruction op)
{
    transfer_list(block, op, op.upper_rd(), 0, true);
    // The encoding has no bit for r15, so only an LDMIA of an empty list, such as 0xC900,
    // branches. An STMIA of one stores r15 and goes on.
    if (thumb::loads_list_into_pc(op.opcode))
        emit_taken_branch(block);
}

// ---- Branches

void branch_and_exchange(translation &block, instruction op)
{
    // The routine takes the instruction set from bit 0 of a0. BX r15 therefore enters ARM code, as
    // the value read for r15 is even.
    emit_move(block, a0, read_register(block, field(op.opcode, 3, 4), a0));
    emit_indirect_branch(block, mips_taken_branch_dual);
}

void conditional_branch(translation &block, instruction op)
{
    // The branch is emitted between the two calls, so that a failed condition passes over it.
    // 0xD0FE has an offset of -2 halfwords, which cancels the 4 of r15: it branches to itself.
    uint32_t *skip = begin_condition(block, field(op.opcode, 8, 4));
    emit_direct_branch(block, thumb::conditional_branch_target(op.opcode, block.pc()),
                       instruction_set::thumb);
    end_condition(block, skip);
}

void branch(translation &block, instruction op)
{
    emit_direct_branch(block, thumb::branch_target(op.opcode, block.pc()), instruction_set::thumb);
}

// Whether the instruction at `index` ends a BL that cannot be entered in the middle.
bool ends_whole_call(const scanned_block &source, uint32_t index)
{
    // Both halves ask this about the same index, that of the second, and have to get the same
    // answer: the first leaves LR unset only if the second does not read it. A label on the second
    // half means that it can be reached without the first. The bounds also cover a first half that
    // ends the block.
    return index > 0 && index < source.count && !source.labels[index] &&
           thumb::is_call_first_half(source.opcodes[index - 1]) &&
           thumb::is_call_second_half(source.opcodes[index]);
}

void call_first_half(translation &block, instruction op)
{
    if (!ends_whole_call(block.source, block.index + 1))
        emit_address(block, link_register, thumb::call_rough_target(op.opcode, block.pc()));
}

void call_second_half(translation &block, instruction op)
{
    const uint32_t offset = thumb::call_fine_offset(op.opcode);
    const bool is_whole = ends_whole_call(block.source, block.index);
    // The target has to be taken from LR before the return address replaces it.
    if (!is_whole)
        block.emit.addiu(a0, link_register, offset);
    // Bit 0 marks the return address as Thumb, for a BX that returns through it.
    emit_address(block, link_register, block.next_pc() | 1);
    if (!is_whole)
        return emit_taken_branch(block);

    // The rough target counts from the first half, 2 bytes back. For 0xF000 and 0xF802 at
    // 0x08000100 it is 0x08000104; the offset of 4 makes it 0x08000108, and LR gets 0x08000105.
    const uint32_t first_half = block.source.opcodes[block.index - 1];
    emit_direct_branch(block, thumb::call_rough_target(first_half, block.pc() - 2) + offset,
                       instruction_set::thumb);
}

void software_interrupt(translation &block, instruction op)
{
    emit_swi(block, thumb::swi_number(op.opcode));
}

// By the range of the opcode's top byte.
constexpr struct {
    // Both ends are inclusive and no two ranges overlap, so the order of the rows does not matter.
    uint8_t first;
    uint8_t last;
    void (*translate)(translation &block, instruction op);
} formats[] = {
    {0x00, 0x17, shift_by_constant},
    {0x18, 0x1F, add_or_subtract},
    {0x20, 0x3F, operate_with_constant},
    {0x40, 0x43, operate_with_register},
    {0x44, 0x46, operate_with_high_register},
    {0x47, 0x47, branch_and_exchange},
    {0x48, 0x4F, load_literal},
    {0x50, 0x5F, transfer_with_register_offset},
    {0x60, 0x6F, transfer_with_constant_offset<4, execute_load_u32, execute_store_u32>},
    {0x70, 0x7F, transfer_with_constant_offset<1, execute_load_u8, execute_store_u8>},
    {0x80, 0x8F, transfer_with_constant_offset<2, execute_load_u16, execute_store_u16>},
    {0x90, 0x9F, transfer_on_stack},
    {0xA0, 0xA7, address_from_pc},
    {0xA8, 0xAF, address_from_sp},
    {0xB0, 0xB0, adjust_sp},
    {0xB4, 0xB5, push},
    {0xBC, 0xBD, pop},
    {0xC0, 0xCF, transfer_multiple},
    {0xD0, 0xDD, conditional_branch},
    {0xDF, 0xDF, software_interrupt},
    {0xE0, 0xE7, branch},
    {0xF0, 0xF7, call_first_half},
    {0xF8, 0xFF, call_second_half},
};

} // namespace

// Takes the instruction at block.index and hands it to the first format whose range holds its top
// byte: 0xB510 goes to push by 0xB5. A top byte in a gap, such as 0xDE or 0xE8, matches no row,
// and no code is emitted for it.
void translate_thumb_instruction(translation &block)
{
    const instruction op = {block.source.opcodes[block.index],
                            block.source.wanted_flags[block.index]};
    const uint32_t top = op.opcode >> 8;
    for (const auto &format : formats) {
        if (top >= format.first && top <= format.last)
            return format.translate(block, op);
    }
}

} // namespace gba
