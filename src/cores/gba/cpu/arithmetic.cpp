/*
 * Emits the MIPS32 code for the shifts, data operations and multiplies of the emulated processor,
 * whose flags stand in host registers as 0 or 1. A second operand usually comes from one of the
 * two shift functions, which may already set C, and then goes to emit_alu. That splits logical
 * from arithmetic operations; the arithmetic ones set C and V from operands the result may be
 * about to overwrite, so much of the order here matters. N and Z come last, from the finished
 * result. Multiplies get their carry and their cycles from functions of their own.
 */
#include "cores/gba/cpu/arithmetic.h"

#include <bit>

namespace gba {

using namespace mips32;

namespace {

// What to do with each kind of second operand: a register, or a constant of 16 bits.
struct instruction_pair {
    void (emitter::*with_register)(host_reg, host_reg, host_reg);
    void (emitter::*with_constant)(host_reg, host_reg, uint32_t);
    // Tells whether a constant survives the widening from 16 bits that the instruction does; if
    // not, apply takes the register form.
    bool (*fits)(uint32_t);
};

// The logical instructions fill the upper half with zeros, so 0xFFFF fits and 0xFFFFFFFF does not.
constexpr instruction_pair AND = {&emitter::and_, &emitter::andi, fits_unsigned};
constexpr instruction_pair OR = {&emitter::or_, &emitter::ori, fits_unsigned};
constexpr instruction_pair XOR = {&emitter::xor_, &emitter::xori, fits_unsigned};
constexpr instruction_pair ADD = {&emitter::addu, &emitter::addiu, fits_signed};
// sltiu extends the sign of its constant and then compares without sign, so 0xFFFFFFFF fits as -1
// but 0x8000 does not.
constexpr instruction_pair BELOW = {&emitter::sltu, &emitter::sltiu, fits_signed};
constexpr instruction_pair LESS = {&emitter::slt, &emitter::slti, fits_signed};

host_reg in_register(emitter &emit, const operand &source)
{
    // The place of a constant is the zero register, so a 0 costs no instruction.
    if (!source.is_constant || source.value == 0)
        return source.place;
    // There is only a2 for this, so no more than one operand of an operation can be a loaded
    // constant at a time.
    emit.li(a2, source.value);
    return a2;
}

void apply(emitter &emit, const instruction_pair &pair, host_reg result, host_reg first,
           const operand &second)
{
    if (second.is_constant && pair.fits(second.value))
        (emit.*pair.with_constant)(result, first, second.value);
    else
        (emit.*pair.with_register)(result, first, in_register(emit, second));
}

operand inverted(emitter &emit, const operand &source, host_reg into)
{
    if (source.is_constant)
        return operand::constant(~source.value);
    emit.nor(into, source.place, zero);
    return into;
}

void assign(translation &block, host_reg result, const operand &source)
{
    if (source.is_constant)
        block.emit.li(result, source.value);
    else
        emit_move(block, result, source.place);
}

// ---- Each of these leaves N and Z to its caller, and returns the flags that are still to be set.

uint32_t emit_add(translation &block, host_reg result, host_reg first, const operand &second,
                  uint32_t flags)
{
    emitter &emit = block.emit;
    // Both flags compare the sum with the first operand, which must therefore outlive the
    // addition. When the result would replace it, the sum waits in v0.
    const host_reg sum = (flags & (FLAG_C | FLAG_V)) && result == first ? v0 : result;
    // The sign of the second operand is taken before the addition, because the result may go to
    // its register.
    if ((flags & FLAG_V) && !second.is_constant)
        emit.slt(v_flag, second.place, zero);
    apply(emit, ADD, sum, first, second);
    if (flags & FLAG_C)
        emit.sltu(c_flag, sum, first); // an unsigned sum wrapped when it is below an operand

    // Without overflow, a signed sum is below one operand exactly when the other is negative.
    if ((flags & FLAG_V) && !second.is_constant) {
        // 0x7FFFFFFF + 1 gives 0x80000000: the second operand is not negative, yet the sum is
        // below the first, so V becomes 0 ^ 1 = 1.
        emit.slt(at, sum, first);
        emit.xor_(v_flag, v_flag, at);
    } else if (flags & FLAG_V) {
        emit.slt(v_flag, sum, first);
        // The sign of a constant is known now, so the exclusive or shrinks to an inversion or to
        // nothing.
        if (static_cast<int32_t>(second.value) < 0)
            emit.xori(v_flag, v_flag, 1);
    }
    emit_move(block, result, sum);
    return flags;
}

uint32_t emit_subtract(translation &block, host_reg result, host_reg first, operand second,
                       uint32_t flags)
{
    emitter &emit = block.emit;
    // The comparisons take the constant itself and addiu takes its negative, so both must fit.
    // -0x8000 fits but 0x8000 does not, and so either of them goes to a register.
    if (second.is_constant && !(fits_signed(second.value) && fits_signed(-second.value)))
        second = in_register(emit, second);
    // C and V are compared before the difference is written, since the result may share a register
    // with either operand.
    if (flags & FLAG_C) {
        apply(emit, BELOW, c_flag, first, second);
        emit.xori(c_flag, c_flag, 1); // the carry is "no borrow"
    }
    if (flags & FLAG_V)
        apply(emit, LESS, v_flag, first, second);

    if (second.is_constant)
        emit.addiu(result, first, -second.value);
    else
        emit.subu(result, first, second.place);

    if (!(flags & FLAG_V))
        return flags;
    // Without overflow, the difference is negative exactly when the first operand is less.
    emit.srl(n_flag, result, 31);
    // 0x80000000 - 1 gives 0x7FFFFFFF: the first operand is less, but the sign is 0, so V is 1. N
    // is overwritten here even if nobody asked for it, and is taken out of the flags still to be
    // set.
    emit.xor_(v_flag, v_flag, n_flag);
    return flags & ~FLAG_N;
}

uint32_t emit_add_with_carry(translation &block, host_reg result, host_reg first, host_reg second,
                             uint32_t flags)
{
    emitter &emit = block.emit;
    emit.addu(at, first, second);
    if (!(flags & (FLAG_C | FLAG_V))) {
        emit.addu(result, at, c_flag);
        return flags;
    }
    // The sum stays in v0 until the end, because the flags still need both operands and the result
    // may be one of them.
    emit.addu(v0, at, c_flag);
    // This is the last use of the partial sum in at, which the next instruction replaces. The old
    // carry has been added by now, so its register is free.
    emit.sltu(c_flag, v0, at); // either of the two additions may wrap
    emit.sltu(at, at, first);
    emit.or_(c_flag, c_flag, at);
    emit.xor_(at, v0, first); // the sum's sign differs from that of both operands
    emit.xor_(v_flag, v0, second);
    emit.and_(v_flag, v_flag, at);
    emit.srl(v_flag, v_flag, 31);
    emit.move(result, v0);
    return flags;
}

// A subtraction with carry adds the complement.
uint32_t emit_arithmetic(translation &block, alu_operation operation, host_reg result,
                         host_reg first, const operand &second, uint32_t flags)
{
    emitter &emit = block.emit;
    switch (operation) {
    case alu_operation::add:
    case alu_operation::cmn:
        return emit_add(block, result, first, second, flags);
    case alu_operation::rsb:
        // The operands change places, so the first one, always a register, is now what gets
        // subtracted.
        return emit_subtract(block, result, in_register(emit, second), first, flags);
    case alu_operation::adc:
        return emit_add_with_carry(block, result, first, in_register(emit, second), flags);
    // 5 - 3 with C set becomes 5 + 0xFFFFFFFC + 1, which is 2 with a carry out, meaning no borrow.
    case alu_operation::sbc:
        return emit_add_with_carry(block, result, first,
                                   in_register(emit, inverted(emit, second, a2)), flags);
    case alu_operation::rsc:
        emit.nor(a1, first, zero);
        return emit_add_with_carry(block, result, a1, in_register(emit, second), flags);
    default:
        return emit_subtract(block, result, first, second, flags);
    }
}

void emit_logical(translation &block, alu_operation operation, host_reg result, host_reg first,
                  const operand &second)
{
    emitter &emit = block.emit;
    switch (operation) {
    case alu_operation::eor:
    case alu_operation::teq:
        return apply(emit, XOR, result, first, second);
    case alu_operation::orr:
        return apply(emit, OR, result, first, second);
    case alu_operation::bic:
        // The complement of a small constant is large: 0xFF becomes 0xFFFFFF00, which does not fit
        // andi and is loaded into a2.
        return apply(emit, AND, result, first, inverted(emit, second, at));
    case alu_operation::mov:
        return assign(block, result, second);
    case alu_operation::mvn:
        return assign(block, result, inverted(emit, second, result));
    default:
        return apply(emit, AND, result, first, second);
    }
}

// The most common comparison needs no subtraction.
void emit_compare_with_zero(translation &block, host_reg value, uint32_t flags)
{
    // Subtracting 0 never borrows and never overflows, so C is 1, V is 0, and N and Z are those of
    // the value itself.
    if (flags & FLAG_C)
        block.emit.li(c_flag, 1);
    if (flags & FLAG_V)
        block.emit.li(v_flag, 0);
    emit_sign_and_zero(block, value, flags);
}

void emit_rotate_through_carry(emitter &emit, host_reg result, host_reg value, bool sets_carry)
{
    // The old carry is saved as bit 31 before C takes bit 0 of the value, and that bit is read
    // before the result may overwrite the value.
    emit.sll(at, c_flag, 31);
    if (sets_carry)
        emit.andi(c_flag, value, 1);
    emit.srl(result, value, 1);
    emit.or_(result, result, at);
}

// The host takes only five bits of an amount, which is in a1.
void emit_long_shift(emitter &emit, shift_kind kind, host_reg value)
{
    // at is 1 for amounts below 32. Without this check an amount of 40 would shift by 8.
    emit.sltiu(at, a1, 32);
    if (kind == shift_kind::asr) {
        emit.li(v0, 31);
        // An arithmetic shift by 32 or more fills the word with the sign, just as one by 31 does.
        emit.movz(a1, v0, at);
        return emit.srav(a0, value, a1);
    }
    if (kind == shift_kind::lsl)
        emit.sllv(a0, value, a1);
    else
        emit.srlv(a0, value, a1);
    emit.movz(a0, zero, at);
}

} // namespace

host_reg emit_shift_by_constant(translation &block, shift_kind kind, host_reg result,
                                host_reg value, uint32_t amount, bool sets_carry)
{
    emitter &emit = block.emit;
    if (amount == 0 && kind == shift_kind::lsl)
        return value;
    if (amount == 0 && kind == shift_kind::ror) {
        emit_rotate_through_carry(emit, result, value, sets_carry);
        return result;
    }

    // The carry is the last bit shifted out: LSL by 4 takes bit 28, and LSR by 4 takes bit 3. An
    // encoded 0, meaning 32, gives bit 31 for LSR and ASR. It has to be read before the shift,
    // which may write to the value's register.
    if (sets_carry)
        emit.ext(c_flag, value, (kind == shift_kind::lsl ? -amount : amount - 1) % 32, 1);
    if (kind == shift_kind::lsl)
        emit.sll(result, value, amount);
    else if (kind == shift_kind::ror)
        emit.rotr(result, value, amount);
    else if (kind == shift_kind::asr)
        emit.sra(result, value, amount == 0 ? 31 : amount);
    else
        emit.srl(result, amount == 0 ? zero : value, amount);
    return result;
}

host_reg emit_shift_by_register(translation &block, shift_kind kind, host_reg value,
                                host_reg amount, bool sets_carry)
{
    emitter &emit = block.emit;
    // This overwrites a1 before the value is read, so the value must not be there.
    emit.andi(a1, amount, 0xFF);
    if (kind == shift_kind::ror) {
        // Rotation repeats every 32 bits, so the five bits that the host looks at are enough.
        emit.rotrv(a0, value, a1);
        if (sets_carry) {
            emit.srl(at, a0, 31);
            // The test is on the whole byte: an amount of 32 leaves the value alone but sets C to
            // its bit 31, while 0 keeps the old C.
            emit.movn(c_flag, at, a1);
        }
    } else if (sets_carry) {
        emit.move(a0, value);
        emit_call(block, kind == shift_kind::lsl   ? execute_lsl_flags_reg
                         : kind == shift_kind::lsr ? execute_lsr_flags_reg
                                                   : execute_asr_flags_reg);
    } else {
        emit_long_shift(emit, kind, value);
    }
    return a0;
}

void emit_alu(translation &block, alu_operation operation, host_reg result, host_reg first,
              operand second, uint32_t flags)
{
    if (operation == alu_operation::cmp && second.is_constant && second.value == 0)
        return emit_compare_with_zero(block, first, flags);
    // The outcome of a comparison still has to go somewhere for N and Z, and v0 leaves the guest's
    // registers alone.
    if (is_comparison(operation))
        result = v0;

    if (is_logical(operation))
        emit_logical(block, operation, result, first, second);
    else
        flags = emit_arithmetic(block, operation, result, first, second, flags);
    emit_sign_and_zero(block, result, flags);
}

uint32_t multiply_steps(uint32_t multiplier, bool is_signed)
{
    // For a signed multiplier, leading ones turn into zeros, so that both kinds of ending are
    // counted alike.
    const uint32_t significant =
        is_signed ? multiplier ^ static_cast<uint32_t>(static_cast<int32_t>(multiplier) >> 31)
                  : multiplier;
    // The 0xFF keeps at least one step. 0x1234 has 19 leading zeros, which saves two steps; a
    // signed 0xFFFFFFF0 saves three.
    return MULTIPLY_STEPS - static_cast<uint32_t>(std::countl_zero(significant | 0xFF)) / 8;
}

uint32_t execute_multiply_carry_body(uint32_t multiplicand, uint32_t multiplier, uint32_t is_signed)
{
    constexpr int64_t BOOTH_DIGITS[8] = {0, 1, 1, 2, -2, -1, -1, 0}; // by three bits of it
    const uint32_t steps = multiply_steps(multiplier, is_signed);
    // With one step the last digit is number 3, made of bits 5 to 7; with four it is number 15,
    // made of bits 29 to 31.
    const uint32_t last_digit = 4 * steps - 1; // of two bits, with the bit below
    const int64_t digit = BOOTH_DIGITS[multiplier >> (2 * last_digit - 1) & 7];
    const int64_t factor = is_signed ? int64_t{static_cast<int32_t>(multiplicand)} : multiplicand;
    // A signed 3 times 0x80 takes one step with the bits 100, a digit of -2. The inverse of 6 has
    // bit 32 set, so C is 1.
    uint64_t added = digit >= 0 ? static_cast<uint64_t>(digit * factor)
                                : ~static_cast<uint64_t>(-digit * factor);
    if (!is_signed && steps == MULTIPLY_STEPS && multiplier >> 31)
        added += (digit < 0) + (static_cast<uint64_t>(factor) << 2);
    return added >> 32 & 1;
}

void emit_multiply_carry(translation &block, uint32_t multiplicand, uint32_t multiplier,
                         bool is_signed)
{
    emitter &emit = block.emit;
    const host_reg factor = read_register(block, multiplicand, a0);
    const host_reg digits = read_register(block, multiplier, a1);
    if (!is_signed) { // rare, and with a step more
        // The multiplicand moves first; the multiplier is in a1 or a guest register, so writing a0
        // does not harm it.
        emit_move(block, a0, factor);
        emit_move(block, a1, digits);
        emit.li(a2, 0);
        emit_call(block, execute_multiply_carry);
        return emit.move(c_flag, v0);
    }
    // The last digit's three bits stand 29 - 8 * (steps saved) up. Bit 32 of the multiplicand
    // times the digit, or of its inverse for a negative one, is its sign, the other way round for
    // a negative digit, and 0 for a digit of 0.
    emit.sra(v0, digits, 31);
    emit.xor_(v0, v0, digits);
    emit.ori(v0, v0, 0xFF);
    emit.clz(v0, v0);
    emit.ins(v0, zero, 0, 3); // 8 for each step saved
    emit.li(at, 29);
    emit.subu(v0, at, v0);
    emit.srlv(v0, digits, v0);
    emit.andi(v0, v0, 7);
    // The patterns 000 and 111 both stand for 0. Less one they become 0xFFFFFFFF and 6, the only
    // two that are not below 6.
    emit.addiu(at, v0, -1);
    emit.sltiu(at, at, 6); // a digit other than 0
    emit.srl(v0, v0, 2);   // a negative one
    emit.srl(c_flag, factor, 31);
    emit.xor_(c_flag, c_flag, v0);
    emit.and_(c_flag, c_flag, at);
}

void emit_sign_and_zero(translation &block, host_reg result, uint32_t flags)
{
    if (flags & FLAG_N)
        block.emit.srl(n_flag, result, 31);
    // Only 0 is below 1 without sign.
    if (flags & FLAG_Z)
        block.emit.sltiu(z_flag, result, 1);
}

void emit_multiply_cycles(translation &block, mips32::host_reg multiplier, bool is_signed,
                          uint32_t extra)
{
    using namespace mips32;
    emitter &emit = block.emit;
    if (is_signed) {
        emit.sra(at, multiplier, 31);
        emit.xor_(at, at, multiplier); // leading ones become zeros
        emit.ori(at, at, 0xFF);
    } else {
        emit.ori(at, multiplier, 0xFF);
    }
    emit.clz(at, at); // 24 at most
    emit.srl(at, at, 3);
    // The full count is charged while translating, since the multiplier is known only when the
    // code runs; the code then gives back what was saved.
    block.pending_cycles += MULTIPLY_STEPS + extra;
    emit.addu(cycles_left, cycles_left, at); // the steps that it saves

    // Code in the cartridge has the steps that it takes partly back, from the prefetch buffer.
    if (const uint32_t savings = fetch_corrections_of(block.index).multiply_savings) {
        // The savings are packed one byte for each count of saved steps, so two saved steps select
        // bits 16 to 23.
        emit.sll(at, at, 3);
        emit.li(v0, savings);
        emit.srlv(v0, v0, at);
        emit.andi(v0, v0, 0xFF);
        emit.addu(cycles_left, cycles_left, v0);
    }
}

} // namespace gba
