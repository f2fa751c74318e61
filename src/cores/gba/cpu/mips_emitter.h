// Writes MIPS32r2 instructions, one method for each, with the operands in the assembler's order.
// Delay slots are the caller's business.
#pragma once

#include <cstdint>

namespace gba::mips32 {

// clang-format off
enum host_reg : uint8_t {
    // The order is the encoding: each name's value, 0 for zero to 31 for ra, is shifted as it
    // stands into a five-bit register field, so no entry may be moved or inserted.
    zero, at, v0, v1, a0, a1, a2, a3, t0, t1, t2, t3, t4, t5, t6, t7,
    s0, s1, s2, s3, s4, s5, s6, s7, t8, t9, k0, k1, gp, sp, fp, ra,
};
// clang-format on

// An address as generated code holds it. Other hosts only ever take differences of these.
template <typename Object> uint32_t address_of(Object *object)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object));
}

constexpr bool fits_signed(uint32_t value)
{
    // The sum wraps, so one comparison covers both ends: 0xFFFF8000 becomes 0 and 0x7FFF becomes
    // 0xFFFF, which fit, while 0x8000 becomes 0x10000, which does not.
    return value + 0x8000 <= 0xFFFF;
}

constexpr bool fits_unsigned(uint32_t value)
{
    return value <= 0xFFFF;
}

class emitter {
public:
    explicit emitter(uint32_t *start) : next_(start) {}

    uint32_t *here() const { return next_; }
    void put(uint32_t word) { *next_++ = word; }

    // Takes the last instruction back, to be put into a delay slot.
    uint32_t retract() { return *--next_; }

    void addu(host_reg d, host_reg s, host_reg t) { special(0x21, s, t, d); }
    void subu(host_reg d, host_reg s, host_reg t) { special(0x23, s, t, d); }
    void and_(host_reg d, host_reg s, host_reg t) { special(0x24, s, t, d); }
    void or_(host_reg d, host_reg s, host_reg t) { special(0x25, s, t, d); }
    void xor_(host_reg d, host_reg s, host_reg t) { special(0x26, s, t, d); }
    void nor(host_reg d, host_reg s, host_reg t) { special(0x27, s, t, d); }
    void slt(host_reg d, host_reg s, host_reg t) { special(0x2A, s, t, d); }
    void sltu(host_reg d, host_reg s, host_reg t) { special(0x2B, s, t, d); }
    // movz writes d only if t is zero, and movn only if it is not. Otherwise d keeps its old
    // value, so it must hold something valid beforehand.
    void movz(host_reg d, host_reg s, host_reg t) { special(0x0A, s, t, d); }
    void movn(host_reg d, host_reg s, host_reg t) { special(0x0B, s, t, d); }

    // The processor sign-extends the 16 bits kept of the value for addiu, slti and sltiu, but
    // zero-extends them for andi, ori and xori. Check with fits_signed() for the former and
    // fits_unsigned() for the latter.
    void addiu(host_reg t, host_reg s, uint32_t value) { immediate(0x09, s, t, value); }
    void slti(host_reg t, host_reg s, uint32_t value) { immediate(0x0A, s, t, value); }
    void sltiu(host_reg t, host_reg s, uint32_t value) { immediate(0x0B, s, t, value); }
    void andi(host_reg t, host_reg s, uint32_t value) { immediate(0x0C, s, t, value); }
    void ori(host_reg t, host_reg s, uint32_t value) { immediate(0x0D, s, t, value); }
    void xori(host_reg t, host_reg s, uint32_t value) { immediate(0x0E, s, t, value); }
    void lui(host_reg t, uint32_t value) { immediate(0x0F, zero, t, value); }

    void sll(host_reg d, host_reg t, uint32_t amount) { special(0x00, 0, t, d, amount); }
    void srl(host_reg d, host_reg t, uint32_t amount) { special(0x02, 0, t, d, amount); }
    // A rotation is srl with a 1 in the otherwise zero s field; rotrv marks srlv the same way in
    // the amount field.
    void rotr(host_reg d, host_reg t, uint32_t amount) { special(0x02, 1, t, d, amount); }
    void sra(host_reg d, host_reg t, uint32_t amount) { special(0x03, 0, t, d, amount); }
    // The variable shifts use only the low five bits of s: an amount of 32 shifts by 0.
    void sllv(host_reg d, host_reg t, host_reg s) { special(0x04, s, t, d); }
    void srlv(host_reg d, host_reg t, host_reg s) { special(0x06, s, t, d); }
    void rotrv(host_reg d, host_reg t, host_reg s) { special(0x06, s, t, d, 1); }
    void srav(host_reg d, host_reg t, host_reg s) { special(0x07, s, t, d); }

    void ext(host_reg t, host_reg s, uint32_t lowest, uint32_t width)
    {
        // The d field takes the width less one: bits 8 to 15 (lowest 8, width 8) give 7 there and
        // 8 in the amount field.
        registers(SPECIAL3, 0x00, s, t, width - 1, lowest);
    }

    void ins(host_reg t, host_reg s, uint32_t lowest, uint32_t width)
    {
        // Unlike ext, this takes the highest bit's position: lowest 8 and width 8 give 15. The
        // other bits of t survive, so t is an input too.
        registers(SPECIAL3, 0x04, s, t, lowest + width - 1, lowest);
    }

    void mul(host_reg d, host_reg s, host_reg t) { registers(SPECIAL2, 0x02, s, t, d); }
    // The architecture wants the destination in both the t and the d field.
    void clz(host_reg d, host_reg s) { registers(SPECIAL2, 0x20, s, d, d); }
    // madd and maddu add to the 64 bits in HI and LO, which must be set first, by mthi and mtlo or
    // by a multiplication.
    void madd(host_reg s, host_reg t) { registers(SPECIAL2, 0x00, s, t, 0); }
    void maddu(host_reg s, host_reg t) { registers(SPECIAL2, 0x01, s, t, 0); }
    void mult(host_reg s, host_reg t) { special(0x18, s, t, 0); }
    void multu(host_reg s, host_reg t) { special(0x19, s, t, 0); }
    // The quotient goes to LO and the remainder to HI. A zero divisor raises no exception and
    // leaves both unpredictable.
    void div(host_reg s, host_reg t) { special(0x1A, s, t, 0); }
    void mfhi(host_reg d) { special(0x10, 0, 0, d); }
    void mthi(host_reg s) { special(0x11, s, 0, 0); }
    void mflo(host_reg d) { special(0x12, 0, 0, d); }
    void mtlo(host_reg s) { special(0x13, s, 0, 0); }

    void lw(host_reg t, uint32_t offset, host_reg base) { immediate(0x23, base, t, offset); }
    void sw(host_reg t, uint32_t offset, host_reg base) { immediate(0x2B, base, t, offset); }

    // The target lies in the same 256 MiB as the jump.
    void j(uint32_t target) { jump(0x02, target); }
    void jal(uint32_t target) { jump(0x03, target); }

    // A branch is written without a target. It returns its own place, for aim().
    uint32_t *beq(host_reg s, host_reg t) { return branch(0x04, s, t); }
    uint32_t *bne(host_reg s, host_reg t) { return branch(0x05, s, t); }
    uint32_t *bltz(host_reg s) { return branch(REGIMM, s, 0x00); }
    uint32_t *bgez(host_reg s) { return branch(REGIMM, s, 0x01); }
    // ra is overwritten even when the branch is not taken.
    uint32_t *bltzal(host_reg s) { return branch(REGIMM, s, 0x10); }

    static bool can_reach(const uint32_t *place, const uint32_t *target)
    {
        // Ask this before aim(), which cuts the distance to 16 bits without checking it.
        return fits_signed(distance(place, target));
    }

    // The distance is ORed into a field that branch() left zero, so a branch can be aimed only
    // once.
    static void aim(uint32_t *place, const uint32_t *target)
    {
        *place |= distance(place, target) & 0xFFFF;
    }

    void nop() { put(0); }
    void move(host_reg d, host_reg s) { or_(d, s, zero); }

    // One instruction or two, of which the last may be run again without harm.
    void li(host_reg t, uint32_t value)
    {
        // For example, 0xFFFFFFFF takes one addiu, 0x8000 one ori, 0x12340000 one lui, and
        // 0x12345678 a lui and an ori.
        if (fits_signed(value))
            return addiu(t, zero, value);
        if (fits_unsigned(value))
            return ori(t, zero, value);
        lui(t, value >> 16);
        // As ori zero-extends, the upper half needs no correction when bit 15 of the value is set.
        if (value & 0xFFFF)
            ori(t, t, value);
    }

private:
    static constexpr uint32_t REGIMM = 0x01;
    static constexpr uint32_t SPECIAL2 = 0x1C;
    static constexpr uint32_t SPECIAL3 = 0x1F;

    static uint32_t distance(const uint32_t *place, const uint32_t *target)
    {
        // Counted in instructions from the delay slot, as the hardware does: a branch to itself
        // gives -1, held as 0xFFFFFFFF.
        return static_cast<uint32_t>(target - (place + 1));
    }

    void registers(uint32_t opcode, uint32_t function, uint32_t s, uint32_t t, uint32_t d,
                   uint32_t amount = 0)
    {
        // Nothing is masked here, so an operand above 31 would spill into the neighbouring field.
        put(opcode << 26 | s << 21 | t << 16 | d << 11 | amount << 6 | function);
    }

    void special(uint32_t function, uint32_t s, uint32_t t, uint32_t d, uint32_t amount = 0)
    {
        registers(0, function, s, t, d, amount);
    }

    void immediate(uint32_t opcode, uint32_t s, uint32_t t, uint32_t value)
    {
        put(opcode << 26 | s << 21 | t << 16 | (value & 0xFFFF));
    }

    void jump(uint32_t opcode, uint32_t target) { put(opcode << 26 | (target >> 2 & 0x03FFFFFF)); }

    uint32_t *branch(uint32_t opcode, uint32_t s, uint32_t t)
    {
        immediate(opcode, s, t, 0);
        return next_ - 1;
    }

    uint32_t *next_;
};

} // namespace gba::mips32
