// The barrel shifter and the ALU, which ARM and Thumb instructions share. Operands may be in a0
// and a1 and the result may go to a0; at, v0, a1 and a2 are used up.
#pragma once

#include "cores/gba/cpu/translation.h"

namespace gba {

// Both in the order of their encodings.
enum class shift_kind {
    lsl,
    lsr,
    asr,
    ror,
};

// clang-format off
enum class alu_operation {
    and_, eor, sub, rsb, add, adc, sbc, rsc, tst, teq, cmp, cmn, orr, mov, bic, mvn,
};
// clang-format on

// It sets flags, and has no result.
constexpr bool is_comparison(alu_operation operation)
{
    return operation >= alu_operation::tst && operation <= alu_operation::cmn;
}

// Its carry comes from the shifter, and it leaves V alone.
constexpr bool is_logical(alu_operation operation)
{
    using enum alu_operation;
    return operation <= eor || operation == tst || operation == teq || operation >= orr;
}

// A register, or a value known while translating.
struct operand {
    operand(mips32::host_reg source) : place(source) {}

    static operand constant(uint32_t number)
    {
        operand result(mips32::zero);
        result.is_constant = true;
        result.value = number;
        return result;
    }

    mips32::host_reg place;
    bool is_constant = false;
    uint32_t value = 0;
};

// `amount` is as encoded: 0 means no shift for LSL, 32 for LSR and ASR, and RRX for ROR. Returns
// where the result is, which is `result` unless nothing was shifted.
mips32::host_reg emit_shift_by_constant(translation &block, shift_kind kind,
                                        mips32::host_reg result, mips32::host_reg value,
                                        uint32_t amount, bool sets_carry);

// Shifts by the low byte of `amount`, into a0. Uses up a1.
mips32::host_reg emit_shift_by_register(translation &block, shift_kind kind, mips32::host_reg value,
                                        mips32::host_reg amount, bool sets_carry);

// Computes the FLAG_* bits in `flags`, except the C and V of a logical operation. Other flags that
// the operation defines may be left with any value.
void emit_alu(translation &block, alu_operation operation, mips32::host_reg result,
              mips32::host_reg first, operand second, uint32_t flags);

// Charges the internal cycles of a multiply, `extra` and one for each byte of the multiplier that
// it has to take: the processor stops once the bits that are left are all 0, or for a signed
// multiply all 1. Uses at and v0.
void emit_multiply_cycles(translation &block, mips32::host_reg multiplier, bool is_signed,
                          uint32_t extra);

// The steps, from 1 to MULTIPLY_STEPS, of a multiply by `multiplier`.
uint32_t multiply_steps(uint32_t multiplier, bool is_signed);

// Sets C as a multiply leaves it, from operands that the multiply has not overwritten yet. The
// multiplier's last step adds the multiplicand times its Booth digit, -2 to 2, a negative one
// inverted, its one still to add; C is bit 32 of that. An unsigned multiplier with its top bit set
// takes a step more, which adds the multiplicand four times as far up, and the one with it. Uses
// a0 to a2, at and v0.
void emit_multiply_carry(translation &block, uint32_t multiplicand, uint32_t multiplier,
                         bool is_signed);

// N and Z of a result, as far as `flags` asks for them.
void emit_sign_and_zero(translation &block, mips32::host_reg result, uint32_t flags);

} // namespace gba
