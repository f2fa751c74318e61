// ARM instructions, decoded class by class. Undefined and coprocessor encodings do nothing.
#include "cores/gba/cpu/arithmetic.h"
#include "cores/gba/cpu/branches.h"
#include "cores/gba/cpu/opcodes.h"
#include "cores/gba/cpu/transfers.h"

namespace gba {

using namespace mips32;

namespace {

// The fields that the classes have in common.
struct instruction {
    uint32_t opcode;

    uint32_t rn() const { return field(opcode, 16, 4); }
    uint32_t rd() const { return field(opcode, 12, 4); }
    uint32_t rs() const { return field(opcode, 8, 4); }
    uint32_t rm() const { return field(opcode, 0, 4); }

    bool has_immediate() const { return bit(opcode, 25); } // in a single transfer: the opposite
    bool sets_flags() const { return bit(opcode, 20); }
    // The same bits mean different things to different classes: 20 to 22 are read here for status,
    // data and multiply instructions, and below for transfers. A translator must use the names of
    // its own class.
    bool uses_spsr() const { return bit(opcode, 22); }
    bool accumulates() const { return bit(opcode, 21); }

    bool steps_first() const { return bit(opcode, 24); }
    bool ascends() const { return bit(opcode, 23); }
    bool moves_byte() const { return bit(opcode, 22); }
    bool writes_back() const { return bit(opcode, 21); }
    bool loads() const { return bit(opcode, 20); }

    shift_kind shift() const { return static_cast<shift_kind>(field(opcode, 5, 2)); }
    bool shifts_by_register() const { return bit(opcode, 4); }
    uint32_t rotation() const { return field(opcode, 8, 4) * 2; }
    // A field of 0x4FF is 0xFF rotated right by 8, which gives 0xFF000000.
    uint32_t immediate() const { return std::rotr(field(opcode, 0, 8), rotation()); }
};

// ---- Data processing

host_reg shift_by_constant(translation &block, instruction op, host_reg result, bool sets_carry)
{
    // The result's register also serves as scratch for reading Rm. The caller must use the
    // register that is returned, as a shift by nothing leaves the value where it was.
    const host_reg value = read_register(block, op.rm(), result);
    return emit_shift_by_constant(block, op.shift(), result, value, field(op.opcode, 7, 5),
                                  sets_carry);
}

bool second_shifts_by_register(instruction op)
{
    // Multiplies and halfword transfers also have bit 4 set with bit 25 clear, but the table takes
    // them out before data processing is reached.
    return !op.has_immediate() && op.shifts_by_register();
}

// A shift by a constant goes to `result`.
operand second_operand(translation &block, instruction op, host_reg result, bool sets_carry)
{
    if (op.has_immediate()) {
        // A rotated constant puts its top bit into C; one without rotation leaves C as it was.
        if (sets_carry && op.rotation() != 0)
            block.emit.li(c_flag, op.immediate() >> 31);
        return operand::constant(op.immediate());
    }
    if (!second_shifts_by_register(op))
        return shift_by_constant(block, op, result, sets_carry);

    // Reading the amount takes a cycle, in which r15 moves on.
    ++block.pending_cycles;
    // The value goes by way of a0 and the amount by way of a1, because the shift overwrites a1
    // with the low byte of the amount before it reads the value.
    const host_reg value = read_register(block, op.rm(), a0, block.r15() + 4);
    const host_reg amount = read_register(block, op.rs(), a1);
    return emit_shift_by_register(block, op.shift(), value, amount, sets_carry);
}

// The target is in a0.
void branch_after_write_to_pc(translation &block, bool returns_from_exception)
{
    if (!returns_from_exception)
        return emit_taken_branch(block);
    // Here the saved status is restored first, and what the routine returns in v0 becomes the
    // target of the branch.
    emit_call_without_arguments(block, execute_spsr_restore);
    block.emit.move(a0, v0);
    emit_indirect_branch(block, mips_taken_branch_dual);
}

void data_processing(translation &block, instruction op)
{
    const auto operation = static_cast<alu_operation>(field(op.opcode, 21, 4));
    // The comparisons have no result, so r15 in the place of Rd does not make them a branch.
    const bool writes_pc = op.rd() == REG_PC && !is_comparison(operation);
    // With r15 as the result, the S bit asks for the saved status instead, so no flags are
    // computed from the result.
    const uint32_t flags = op.sets_flags() && !writes_pc ? FLAGS_ALL : FLAGS_NONE;
    // For r15 this has to be a0, where branch_after_write_to_pc expects its target.
    const host_reg result = arm_to_mips_reg[op.rd()];

    // MOV does not use Rn, so its shift can go straight to the result. For others that could
    // destroy Rn before it is read: in ADD r1, r1, r2, LSL #2 the shifted r2 would replace r1. The
    // shifter sets C for logical operations only; arithmetic makes its own, and ADC, SBC and RSC
    // still need the old one.
    const operand second = second_operand(block, op, operation == alu_operation::mov ? result : a0,
                                          flags && is_logical(operation));
    // After the cycle that reads a shift's amount, r15 is one fetch further on for Rn too.
    const uint32_t r15 = block.r15() + (second_shifts_by_register(op) ? 4 : 0);
    // Rn is read after the shift, when a1 is free again, as a shifted operand ends in a0 or in a
    // guest register.
    emit_alu(block, operation, result, read_register(block, op.rn(), a1, r15), second, flags);
    if (writes_pc)
        branch_after_write_to_pc(block, op.sets_flags());
}

// ---- Multiplies. The result's register is in the place of Rn, and the addend's in that of Rd.

void multiply(translation &block, instruction op)
{
    // The carry needs Rm and Rs before the product may overwrite them. It also uses up a0 to a2,
    // so the operands are read for the multiply only afterwards.
    if (op.sets_flags())
        emit_multiply_carry(block, op.rm(), op.rs(), true);
    const host_reg result = arm_to_mips_reg[op.rn()];
    const host_reg left = read_register(block, op.rm(), a0);
    const host_reg right = read_register(block, op.rs(), a1);
    // The signed count of steps holds although only the low 32 bits are kept. An addend costs one
    // cycle more, which the bool adds as 1.
    emit_multiply_cycles(block, right, true, op.accumulates());
    if (op.accumulates()) {
        // The product goes to at first, because the result may be the addend's register too, as in
        // MLA r0, r1, r2, r0.
        block.emit.mul(at, left, right);
        block.emit.addu(result, at, read_register(block, op.rd(), a2));
    } else {
        block.emit.mul(result, left, right);
    }
    emit_sign_and_zero(block, result, op.sets_flags() ? FLAGS_NZ : FLAGS_NONE);
}

void multiply_long(translation &block, instruction op)
{
    emitter &emit = block.emit;
    const bool is_signed = bit(op.opcode, 22);
    if (op.sets_flags())
        emit_multiply_carry(block, op.rm(), op.rs(), is_signed);
    const host_reg high = arm_to_mips_reg[op.rn()];
    const host_reg low = arm_to_mips_reg[op.rd()];
    // The operands avoid at and v0, which the cycle count below uses up.
    const host_reg left = read_register(block, op.rm(), a1);
    const host_reg right = read_register(block, op.rs(), a2);
    emit_multiply_cycles(block, right, is_signed, 1 + op.accumulates());
    if (op.accumulates()) {
        // The old 64 bits are loaded into the host's accumulator before the multiply adds to them,
        // and both halves are read back only at the end, so the results may share registers with
        // the operands.
        emit.mtlo(low);
        emit.mthi(high);
        is_signed ? emit.madd(left, right) : emit.maddu(left, right);
    } else {
        is_signed ? emit.mult(left, right) : emit.multu(left, right);
    }
    emit.mflo(low);
    emit.mfhi(high);

    if (op.sets_flags()) {
        // Z has to cover all 64 bits, so it is taken from both halves together, while N is the top
        // bit of the high half alone. 0x100000000 has a low half of 0 but is not zero.
        emit.or_(at, low, high);
        emit_sign_and_zero(block, at, FLAG_Z);
        emit_sign_and_zero(block, high, FLAG_N);
    }
}

// ---- Transfers

// Puts the address in a0. The base is written back first, so a load into it wins.
void form_address(translation &block, instruction op, const operand &offset)
{
    // With r15 as base and a constant offset, the address is already known while translating, so
    // it needs no addition at run time, and r15 is not written back.
    if (op.rn() == REG_PC && op.steps_first() && offset.is_constant)
        return emit_address(block, a0, block.r15() + (op.ascends() ? offset.value : -offset.value));

    const alu_operation step = op.ascends() ? alu_operation::add : alu_operation::sub;
    const host_reg base = read_register(block, op.rn(), a0);
    // Stepping first, the access uses the new address, and the base changes only if asked.
    if (op.steps_first()) {
        emit_alu(block, step, a0, base, offset, FLAGS_NONE);
        if (op.writes_back())
            emit_move(block, base, a0);
    } else if (op.rn() != REG_PC) {
        // Stepping afterwards, the access gets the old base, and the base is always updated. With
        // r15 as base, only the address in a0 is needed.
        block.emit.move(a0, base);
        emit_alu(block, step, base, base, offset, FLAGS_NONE);
    }
}

// A constant offset from r15 finds a literal.
void load(translation &block, instruction op, routine *access, bool has_constant_offset)
{
    const bool reads_literal = op.rn() == REG_PC && has_constant_offset;
    emit_load(block, access, op.rd(), reads_literal ? load_source::code : load_source::anywhere);
    // A load into r15 is a jump, so the block has to leave through a branch.
    if (op.rd() == REG_PC)
        emit_taken_branch(block);
}

void single_transfer(translation &block, instruction op)
{
    // Bit 25 means the reverse of what it does in data processing: set, it selects a shifted
    // register.
    const bool has_register_offset = op.has_immediate();
    // A register offset with bit 4 set is no valid transfer, and emits nothing.
    if (has_register_offset && op.shifts_by_register())
        return;
    // The offset is shifted into a1, since a0 is needed for the base and the address. C is left
    // alone.
    form_address(block, op,
                 has_register_offset ? operand(shift_by_constant(block, op, a1, false))
                                     : operand::constant(field(op.opcode, 0, 12)));
    if (op.loads())
        load(block, op, op.moves_byte() ? execute_load_u8 : execute_load_u32, !has_register_offset);
    else
        emit_store(block, op.moves_byte() ? execute_store_u8 : execute_store_u32, op.rd());
}

void halfword_transfer(translation &block, instruction op)
{
    const bool is_signed = bit(op.opcode, 6);
    const bool is_halfword = bit(op.opcode, 5);
    const bool has_constant_offset = bit(op.opcode, 22);
    // The signed forms exist only as loads; with the load bit clear nothing is emitted.
    if (is_signed && !op.loads())
        return;

    // The constant is split around the type bits: 0xA in the place of Rs and 4 in that of Rm make
    // 0xA4.
    form_address(block, op,
                 has_constant_offset ? operand::constant(op.rs() << 4 | op.rm())
                                     : operand(read_register(block, op.rm(), a1)));
    // Bit 5 is not tested for stores and unsigned loads, because encodings with bits 5 and 6 both
    // clear were taken by earlier entries of the table.
    if (!op.loads())
        emit_store(block, execute_store_u16, op.rd());
    else if (!is_signed)
        load(block, op, execute_load_u16, has_constant_offset);
    else
        load(block, op, is_halfword ? execute_load_s16 : execute_load_s8, has_constant_offset);
}

// The store comes last of all, because it may not return. Each access is charged up to its cycle,
// as a single one is, and its routine charges what it takes beyond.
void swap(translation &block, instruction op)
{
    constexpr uint32_t ACCESS_CYCLES = 1, INTERNAL_CYCLES = 1;
    emitter &emit = block.emit;
    block.pending_cycles += ACCESS_CYCLES;
    emit_charge(block);
    emit_move(block, a0, read_register(block, op.rn(), a0));
    // The load routine takes r15 as its second argument.
    emit_address(block, a1, block.r15());
    emit_call(block, op.moves_byte() ? execute_load_u8 : execute_load_u32);

    block.pending_cycles += ACCESS_CYCLES;
    emit_charge(block);
    // The address is read from Rn again, as the call may have used up a0. Rn and Rm are both read
    // before Rd is written, so SWP r0, r0, [r1] stores the old r0.
    emit_move(block, a0, read_register(block, op.rn(), a0));
    emit_move(block, a1, read_register(block, op.rm(), a1));
    // With r15 as Rd the loaded value is dropped, and no branch follows.
    if (op.rd() != REG_PC)
        emit.move(arm_to_mips_reg[op.rd()], v0);
    emit_address(block, a2, block.next_pc());
    emit_call(block, op.moves_byte() ? execute_store_u8 : execute_store_u32);
    // This cycle stays pending, to be charged with what follows.
    block.pending_cycles += INTERNAL_CYCLES;
}

// With the S bit, a load of r15 returns from an exception, and anything else uses the user bank.
void multiple_transfer(translation &block, instruction op)
{
    const uint32_t list = field(op.opcode, 0, 16);
    const bool loads_pc = arm::loads_list_into_pc(op.opcode);
    // r15 is never written back as a base, whatever the encoding says.
    emit_block_transfer(block, {
                                   .base = op.rn(),
                                   .list = list,
                                   .loads = op.loads(),
                                   .ascends = op.ascends(),
                                   .steps_first = op.steps_first(),
                                   .writes_back = op.writes_back() && op.rn() != REG_PC,
                                   .uses_user_bank = op.uses_spsr() && !loads_pc,
                               });
    // The S bit has two meanings, and this is the other one: with r15 in the list it restores the
    // saved status along with the jump.
    if (loads_pc)
        branch_after_write_to_pc(block, op.uses_spsr());
}

// ---- Branches and status registers

void branch(translation &block, instruction op)
{
    const bool links = bit(op.opcode, 24);
    // The return address is set before the branch, since nothing emitted after a taken branch
    // would run.
    if (links)
        emit_address(block, arm_to_mips_reg[REG_LR], block.next_pc());
    emit_direct_branch(block, arm::branch_target(op.opcode, block.pc()), instruction_set::arm);
}

void branch_and_exchange(translation &block, instruction op)
{
    emit_move(block, a0, read_register(block, op.rm(), a0));
    emit_indirect_branch(block, mips_taken_branch_dual);
}

void read_status(translation &block, instruction op)
{
    emit_call_without_arguments(block, op.uses_spsr() ? execute_read_spsr : execute_read_cpsr);
    block.emit.move(arm_to_mips_reg[op.rd()], v0);
}

void write_status(translation &block, instruction op)
{
    // Each of bits 16 to 19 opens one byte of the status to the write: with 16 and 19 set, the
    // mask is 0xFF0000FF.
    uint32_t mask = 0;
    for (unsigned byte = 0; byte < 4; ++byte)
        mask |= bit(op.opcode, 16 + byte) ? 0xFFu << 8 * byte : 0;

    if (op.has_immediate())
        block.emit.li(a0, op.immediate());
    else
        emit_move(block, a0, read_register(block, op.rm(), a0));
    block.emit.li(a1, mask);
    if (op.uses_spsr())
        return emit_call(block, execute_store_spsr);
    // Only a write to the current status also gets the address of the next instruction, the same
    // third argument that the store in swap passes.
    emit_address(block, a2, block.next_pc());
    emit_call(block, execute_store_cpsr);
}

void software_interrupt(translation &block, instruction op)
{
    emit_swi(block, arm::swi_number(op.opcode));
}

// It has entries in the table so that such encodings do not fall through to a broader class below,
// like data processing.
void undefined(translation &, instruction) {}

// The first entry that matches holds.
constexpr struct {
    // The bits that the class fixes; the others are its operands. 0xE0010392 leaves 0x00000090
    // under the first mask, so it is a multiply. Narrow classes must stand above the wide ones
    // that contain them, or they would never be reached.
    uint32_t mask;
    uint32_t value;
    void (*translate)(translation &block, instruction op);
} instruction_classes[] = {
    {0x0FC000F0, 0x00000090, multiply},
    {0x0F8000F0, 0x00800090, multiply_long},
    {0x0FB000F0, 0x01000090, swap},
    {0x0E0000F0, 0x00000090, undefined},
    {0x0E000090, 0x00000090, halfword_transfer},
    // The comparisons without their S bit.
    {0x0FFFFFF0, 0x012FFF10, branch_and_exchange},
    {0x0FB000F0, 0x01000000, read_status},
    {0x0FB000F0, 0x01200000, write_status},
    {0x0FB00000, 0x03200000, write_status},
    {0x0D900000, 0x01000000, undefined},

    {0x0C000000, 0x00000000, data_processing},
    {0x0C000000, 0x04000000, single_transfer},
    {0x0E000000, 0x08000000, multiple_transfer},
    {0x0E000000, 0x0A000000, branch},
    {0x0F000000, 0x0F000000, software_interrupt},
};

void translate_unconditionally(translation &block, uint32_t opcode)
{
    // An opcode that matches no entry, such as a coprocessor instruction, runs off the end and
    // emits nothing.
    for (const auto &entry : instruction_classes) {
        if ((opcode & entry.mask) == entry.value)
            return entry.translate(block, {opcode});
    }
}

} // namespace

void translate_arm_instruction(translation &block)
{
    const uint32_t opcode = block.source.opcodes[block.index];
    // Conditions from CONDITION_ALWAYS up need no test, so the instruction is translated without a
    // skip around it.
    if (arm::condition(opcode) >= CONDITION_ALWAYS)
        return translate_unconditionally(block, opcode);

    // The skip is opened before the instruction's length is known, and has to be handed to
    // end_condition once its code is complete.
    uint32_t *skip = begin_condition(block, arm::condition(opcode));
    translate_unconditionally(block, opcode);
    end_condition(block, skip);
}

} // namespace gba
