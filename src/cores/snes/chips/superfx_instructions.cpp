// The SuperFX's instructions, but for those that draw. Each register and constant that an opcode
// can name has a handler of its own, so nothing is decoded while the chip runs.
#include <utility>

#include "cores/snes/chips/superfx_plot.h"
#include "cores/snes/chips/superfx_state.h"

namespace snes {
namespace {

// ---- Operands

using Operand = uint16_t (*)(GsuState &gsu);

template <unsigned n> uint16_t reg(GsuState &gsu)
{
    return gsu.regs[n];
}
template <unsigned n> uint16_t constant(GsuState &)
{
    return n;
}

uint16_t next_byte(GsuState &gsu)
{
    return std::exchange(gsu.pipe, gsu.programBankPtr[++gsu.regs[GSU_PC]]);
}

uint16_t next_signed_byte(GsuState &gsu)
{
    return static_cast<int8_t>(next_byte(gsu));
}
uint16_t next_short_address(GsuState &gsu)
{
    return 2 * next_byte(gsu);
}

uint16_t next_word(GsuState &gsu)
{
    const uint16_t low = next_byte(gsu);
    return low | next_byte(gsu) << 8;
}

// A word's high byte is at its address with the lowest bit inverted, so odd words are swapped.
template <Operand address> uint16_t ram_word(GsuState &gsu)
{
    const uint16_t at = gsu.lastRamAddress = address(gsu);
    return gsu.ramBankPtr[at] | gsu.ramBankPtr[at ^ 1] << 8;
}

void store_word(GsuState &gsu, uint16_t address, uint16_t value)
{
    uint8_t *const bank = gsu.ramBankPtr;
    gsu.lastRamAddress = address;
    bank[address] = value & 0xFF;
    bank[address ^ 1] = value >> 8;
}

// ---- Results. Each of these ends the instruction, and then writes: writing R15 is a jump.

// Only the write, for a pair's last instruction, which has no prefix to clear.
inline void set_register(GsuState &gsu, uint16_t *target, uint16_t value)
{
    *target = value;
    if (target == &gsu.regs[GSU_ROM_ADDRESS])
        fx_fill_rom_buffer(gsu);
}

inline void write_register(GsuState &gsu, uint16_t *target, uint16_t value)
{
    fx_next(gsu);
    set_register(gsu, target, value);
}

inline void write_destination(GsuState &gsu, uint16_t value)
{
    write_register(gsu, gsu.destReg, value);
}

inline void write_result(GsuState &gsu, uint16_t value)
{
    gsu.signValue = gsu.zeroValue = value;
    write_destination(gsu, value);
}

// ---- Prefixes

// An ALT drops a pending WITH, but not the registers that it chose.
template <GsuPrefix prefix> void fx_alt(GsuState &gsu)
{
    gsu.prefixes = (gsu.prefixes & (PREFIX_ALT3 | PREFIX_OPERANDS)) | prefix;
    ++gsu.regs[GSU_PC];
}

template <unsigned n> void fx_with(GsuState &gsu)
{
    gsu.sourceReg = gsu.destReg = &gsu.regs[n];
    gsu.prefixes |= PREFIX_WITH | PREFIX_OPERANDS;
    ++gsu.regs[GSU_PC];
}

template <unsigned n> void fx_to(GsuState &gsu)
{
    gsu.destReg = &gsu.regs[n];
    gsu.prefixes |= PREFIX_OPERANDS;
    ++gsu.regs[GSU_PC];
}

template <unsigned n> void fx_from(GsuState &gsu)
{
    gsu.sourceReg = &gsu.regs[n];
    gsu.prefixes |= PREFIX_OPERANDS;
    ++gsu.regs[GSU_PC];
}

// TO after WITH
template <unsigned n> void fx_move(GsuState &gsu)
{
    write_register(gsu, &gsu.regs[n], *gsu.sourceReg);
}

// FROM after WITH. Overflow is the sign of the low byte.
template <unsigned n> void fx_moves(GsuState &gsu)
{
    gsu.overflowValue = gsu.regs[n] << 8;
    write_result(gsu, gsu.regs[n]);
}

// ---- Flow

void fx_nop(GsuState &gsu)
{
    fx_next(gsu);
}

// Repeats itself until the run loop notices, which does the rest.
void fx_stop(GsuState &gsu)
{
    gsu.statusReg &= ~SFR_GO;
    gsu.pipe = GSU_STOP;
}

uint16_t cache_line_of(uint16_t address)
{
    return address & ~(GSU_CACHE_LINE_SIZE - 1);
}

void restart_cache(GsuState &gsu)
{
    gsu.cacheLineFlags = 0;
    gsu.cacheBaseReg = cache_line_of(gsu.regs[GSU_PC]);
    gsu.cacheActive = true;
}

void fx_cache(GsuState &gsu)
{
    if (!gsu.cacheActive || gsu.cacheBaseReg != cache_line_of(gsu.regs[GSU_PC]))
        restart_cache(gsu);
    fx_next(gsu);
}

bool always(const GsuState &)
{
    return true;
}
bool less(const GsuState &gsu)
{
    return gsu.sign() != gsu.overflow();
}
bool zero(const GsuState &gsu)
{
    return gsu.zero();
}
bool negative(const GsuState &gsu)
{
    return gsu.sign();
}
bool carry(const GsuState &gsu)
{
    return gsu.carryValue;
}
bool overflow(const GsuState &gsu)
{
    return gsu.overflow();
}

// A branch leaves the prefixes for the instruction after it.
template <bool condition(const GsuState &), bool expected> void fx_branch(GsuState &gsu)
{
    const uint16_t distance = next_signed_byte(gsu);
    gsu.regs[GSU_PC] += condition(gsu) == expected ? distance : 1;
}

template <unsigned distance> void fx_link(GsuState &gsu)
{
    write_register(gsu, &gsu.regs[GSU_LINK], gsu.regs[GSU_PC] + distance);
}

template <unsigned n> void fx_jmp(GsuState &gsu)
{
    write_register(gsu, &gsu.regs[GSU_PC], gsu.regs[n]);
}

template <unsigned n> void fx_ljmp(GsuState &gsu)
{
    fx_select_program_bank(gsu, gsu.regs[n]);
    write_register(gsu, &gsu.regs[GSU_PC], *gsu.sourceReg);
    restart_cache(gsu);
}

// ---- Memory

// IBT, IWT, LM and LMS
template <unsigned n, Operand value> void fx_load(GsuState &gsu)
{
    write_register(gsu, &gsu.regs[n], value(gsu));
}

// SM and SMS
template <unsigned n, Operand address> void fx_store(GsuState &gsu)
{
    const uint16_t value = gsu.regs[n]; // before the address moves R15 on
    store_word(gsu, address(gsu), value);
    fx_next(gsu);
}

template <unsigned n> void fx_ldw(GsuState &gsu)
{
    write_destination(gsu, ram_word<reg<n>>(gsu));
}

template <unsigned n> void fx_ldb(GsuState &gsu)
{
    gsu.lastRamAddress = gsu.regs[n];
    write_destination(gsu, gsu.ramBankPtr[gsu.lastRamAddress]);
}

template <unsigned n> void fx_stw(GsuState &gsu)
{
    store_word(gsu, gsu.regs[n], *gsu.sourceReg);
    fx_next(gsu);
}

template <unsigned n> void fx_stb(GsuState &gsu)
{
    gsu.lastRamAddress = gsu.regs[n];
    gsu.ramBankPtr[gsu.lastRamAddress] = *gsu.sourceReg & 0xFF;
    fx_next(gsu);
}

void fx_sbk(GsuState &gsu)
{
    store_word(gsu, gsu.lastRamAddress, *gsu.sourceReg);
    fx_next(gsu);
}

void fx_getb(GsuState &gsu)
{
    write_destination(gsu, gsu.romBuffer);
}
void fx_getbs(GsuState &gsu)
{
    write_destination(gsu, static_cast<int8_t>(gsu.romBuffer));
}

void fx_getbh(GsuState &gsu)
{
    write_destination(gsu, gsu.romBuffer << 8 | (*gsu.sourceReg & 0xFF));
}

void fx_getbl(GsuState &gsu)
{
    write_destination(gsu, (*gsu.sourceReg & 0xFF00) | gsu.romBuffer);
}

// RAMB and ROMB
template <void select(GsuState &, unsigned)> void fx_bank(GsuState &gsu)
{
    select(gsu, *gsu.sourceReg);
    fx_next(gsu);
}

// ---- Arithmetic

// Sets carry and overflow. A subtraction adds the complement, so its carry means "no borrow".
inline uint16_t add_to(GsuState &gsu, uint32_t source, uint16_t addend, uint32_t carry_in)
{
    const uint32_t sum = source + addend + carry_in;
    gsu.carryValue = sum >> 16;
    gsu.overflowValue = (source ^ sum) & (addend ^ sum);
    return sum;
}

inline uint16_t add_to_source(GsuState &gsu, uint16_t addend, uint32_t carry_in)
{
    return add_to(gsu, *gsu.sourceReg, addend, carry_in);
}

template <Operand operand> void fx_add(GsuState &gsu)
{
    write_result(gsu, add_to_source(gsu, operand(gsu), 0));
}

template <Operand operand> void fx_adc(GsuState &gsu)
{
    write_result(gsu, add_to_source(gsu, operand(gsu), gsu.carryValue));
}

template <Operand operand> void fx_sub(GsuState &gsu)
{
    write_result(gsu, add_to_source(gsu, ~operand(gsu), 1));
}

template <Operand operand> void fx_sbc(GsuState &gsu)
{
    write_result(gsu, add_to_source(gsu, ~operand(gsu), gsu.carryValue));
}

template <Operand operand> void fx_cmp(GsuState &gsu)
{
    gsu.signValue = gsu.zeroValue = add_to_source(gsu, ~operand(gsu), 1);
    fx_next(gsu);
}

// INC and DEC
template <unsigned n, int step> void fx_count(GsuState &gsu)
{
    gsu.destReg = &gsu.regs[n];
    write_result(gsu, gsu.regs[n] + step);
}

template <Operand operand> void fx_mult(GsuState &gsu)
{
    write_result(gsu, static_cast<int8_t>(*gsu.sourceReg) * static_cast<int8_t>(operand(gsu)));
}

template <Operand operand> void fx_umult(GsuState &gsu)
{
    write_result(gsu, (*gsu.sourceReg & 0xFF) * (operand(gsu) & 0xFF));
}

uint32_t long_product(const GsuState &gsu)
{
    return static_cast<int16_t>(*gsu.sourceReg) * static_cast<int16_t>(gsu.regs[GSU_MULTIPLIER]);
}

void fx_fmult(GsuState &gsu)
{
    const uint32_t product = long_product(gsu);
    gsu.carryValue = product >> 15 & 1;
    write_result(gsu, product >> 16);
}

void fx_lmult(GsuState &gsu)
{
    const uint32_t product = long_product(gsu);
    gsu.regs[GSU_PRODUCT_LOW] = product & 0xFFFF;
    write_result(gsu, product >> 16);
    gsu.carryValue = gsu.regs[GSU_PRODUCT_LOW] >> 15; // the high half, if that went there too
}

// ---- Bits

template <Operand operand> void fx_and(GsuState &gsu)
{
    write_result(gsu, *gsu.sourceReg & operand(gsu));
}
template <Operand operand> void fx_bic(GsuState &gsu)
{
    write_result(gsu, *gsu.sourceReg & ~operand(gsu));
}
template <Operand operand> void fx_or(GsuState &gsu)
{
    write_result(gsu, *gsu.sourceReg | operand(gsu));
}
template <Operand operand> void fx_xor(GsuState &gsu)
{
    write_result(gsu, *gsu.sourceReg ^ operand(gsu));
}

void fx_not(GsuState &gsu)
{
    write_result(gsu, ~*gsu.sourceReg);
}
void fx_swap(GsuState &gsu)
{
    write_result(gsu, *gsu.sourceReg << 8 | *gsu.sourceReg >> 8);
}
void fx_sex(GsuState &gsu)
{
    write_result(gsu, static_cast<int8_t>(*gsu.sourceReg));
}

// LOB and HIB
template <unsigned shift> void fx_byte(GsuState &gsu)
{
    write_result(gsu, *gsu.sourceReg >> shift & 0xFF);
    gsu.signValue <<= 8;
}

void shift_right(GsuState &gsu, uint16_t top_bit)
{
    gsu.carryValue = *gsu.sourceReg & 1;
    write_result(gsu, top_bit | *gsu.sourceReg >> 1);
}

void fx_lsr(GsuState &gsu)
{
    shift_right(gsu, 0);
}
void fx_asr(GsuState &gsu)
{
    shift_right(gsu, *gsu.sourceReg & GSU_SIGN_BIT);
}
void fx_ror(GsuState &gsu)
{
    shift_right(gsu, gsu.carryValue << 15);
}

// ASR, but half of -1 is 0.
void fx_div2(GsuState &gsu)
{
    if (*gsu.sourceReg != 0xFFFF)
        return fx_asr(gsu);
    gsu.carryValue = 1;
    write_result(gsu, 0);
}

void fx_rol(GsuState &gsu)
{
    const uint32_t shifted = *gsu.sourceReg << 1 | gsu.carryValue;
    gsu.carryValue = shifted >> 16;
    write_result(gsu, shifted);
}

// Joins two texture coordinates. Each flag tells whether either has one of its top bits set.
inline uint16_t merge_with_flags(GsuState &gsu)
{
    const uint16_t merged = (gsu.regs[GSU_MERGE_HIGH] & 0xFF00) | gsu.regs[GSU_MERGE_LOW] >> 8;
    const uint32_t either = merged | merged << 8;
    gsu.signValue = either;
    gsu.overflowValue = either | either << 1;
    gsu.carryValue = (either & 0xE000) != 0;
    gsu.zeroValue = (either & 0xF000) == 0;
    return merged;
}

inline void merge_into(GsuState &gsu, uint16_t *target)
{
    write_register(gsu, target, merge_with_flags(gsu));
}

void fx_merge(GsuState &gsu)
{
    merge_into(gsu, gsu.destReg);
}

// ---- Pairs

constexpr uint8_t GSU_WITH = 0x20;
constexpr uint8_t GSU_ADD = 0x50;
constexpr uint8_t GSU_SUB = 0x60;
constexpr uint8_t GSU_MERGE = 0x70;
constexpr uint8_t GSU_GETC = 0xDF;
constexpr uint8_t GSU_GETB = 0xEF;

// Steps past the first of a pair, fetching as the run loop would.
inline void fx_pair_step(GsuState &gsu)
{
    fx_step_to(gsu, gsu.regs[GSU_PC] + 1);
}

// WITH and the ADD or SUB of a register other than R15 that the pipe holds, as the run loop
// would step through them, less its dispatch.
template <unsigned n, bool subtract> void fx_with_then(GsuState &gsu)
{
    const uint16_t operand = gsu.regs[gsu.pipe & 0x0F];
    fx_pair_step(gsu); // R15 is then what the ADD or SUB sees
    const uint16_t sum = add_to(gsu, gsu.regs[n], subtract ? ~operand : operand, subtract);
    gsu.signValue = gsu.zeroValue = sum;
    ++gsu.regs[GSU_PC];
    set_register(gsu, &gsu.regs[n], sum);
}

template <unsigned n> void fx_with_paired(GsuState &gsu)
{
    constexpr uint32_t NOT_R15 = 0x0F;
    const uint32_t next = gsu.pipe;
    if (next - GSU_ADD < NOT_R15)
        return fx_with_then<n, false>(gsu);
    if (next - GSU_SUB < NOT_R15)
        return fx_with_then<n, true>(gsu);
    fx_with<n>(gsu);
}

// MERGE into R14 and the GETC or GETB in the pipe, which reads the byte that R14 then points at,
// with R15 written once.
void fx_merge_then_get(GsuState &gsu)
{
    const bool colour = gsu.pipe == GSU_GETC;
    set_register(gsu, &gsu.regs[GSU_ROM_ADDRESS], merge_with_flags(gsu));
    fx_pair_step(gsu);
    ++gsu.regs[GSU_PC];
    if (colour)
        return fx_take_colour(gsu, gsu.romBuffer);
    gsu.regs[0] = gsu.romBuffer;
}

// TO and a MERGE, which takes no source; to R14, also a GETC or GETB after them.
template <unsigned n> void fx_to_paired(GsuState &gsu)
{
    if (gsu.pipe != GSU_MERGE)
        return fx_to<n>(gsu);
    fx_pair_step(gsu);
    if (n == GSU_ROM_ADDRESS && (gsu.pipe == GSU_GETC || gsu.pipe == GSU_GETB))
        return fx_merge_then_get(gsu);
    const uint16_t merged = merge_with_flags(gsu);
    ++gsu.regs[GSU_PC];
    set_register(gsu, &gsu.regs[n], merged);
}

// ---- The opcode map

struct OpcodeMap {
    FxOpcodeTable table{};

    constexpr void set(unsigned opcode, FxHandler plain, FxHandler alt1, FxHandler alt2,
                       FxHandler alt3)
    {
        const FxHandler handlers[] = {plain, alt1, alt2, alt3};
        for (unsigned prefixes = 0; prefixes < PREFIX_COMBINATIONS; ++prefixes)
            table[fx_handler_index(prefixes, opcode)] = handlers[prefixes & PREFIX_ALT3];
    }

    constexpr void set_after_with(unsigned opcode, FxHandler handler)
    {
        for (unsigned prefixes = 0; prefixes < PREFIX_COMBINATIONS; ++prefixes)
            if (prefixes & PREFIX_WITH)
                table[fx_handler_index(prefixes, opcode)] = handler;
    }

    // For the opcodes that ignore ALT2, and those that ignore both.
    constexpr void set(unsigned opcode, FxHandler plain, FxHandler alt1)
    {
        set(opcode, plain, alt1, plain, alt1);
    }
    constexpr void set(unsigned opcode, FxHandler handler) { set(opcode, handler, handler); }
};

// The opcodes whose low nibble is a register or a constant.
template <unsigned n> constexpr void map_column(OpcodeMap &map)
{
    constexpr Operand rn = reg<n>;
    constexpr Operand imm = constant<n>;
    constexpr FxHandler lms = fx_load<n, ram_word<next_short_address>>;
    constexpr FxHandler lm = fx_load<n, ram_word<next_word>>;

    map.set(0x10 + n, fx_to<n>);
    map.set_after_with(0x10 + n, fx_move<n>);
    map.set(0x20 + n, fx_with<n>);
    map.set(0x50 + n, fx_add<rn>, fx_adc<rn>, fx_add<imm>, fx_adc<imm>);
    map.set(0x60 + n, fx_sub<rn>, fx_sbc<rn>, fx_sub<imm>, fx_cmp<rn>);
    map.set(0x80 + n, fx_mult<rn>, fx_umult<rn>, fx_mult<imm>, fx_umult<imm>);
    map.set(0xA0 + n, fx_load<n, next_signed_byte>, lms, fx_store<n, next_short_address>, lms);
    map.set(0xB0 + n, fx_from<n>);
    map.set_after_with(0xB0 + n, fx_moves<n>);
    map.set(0xF0 + n, fx_load<n, next_word>, lm, fx_store<n, next_word>, lm);
    if constexpr (n <= 11) {
        map.set(0x30 + n, fx_stw<n>, fx_stb<n>);
        map.set(0x40 + n, fx_ldw<n>, fx_ldb<n>);
    }
    if constexpr (n >= 1) {
        map.set(0x70 + n, fx_and<rn>, fx_bic<rn>, fx_and<imm>, fx_bic<imm>);
        map.set(0xC0 + n, fx_or<rn>, fx_xor<rn>, fx_or<imm>, fx_xor<imm>);
    }
    if constexpr (n >= 1 && n <= 4)
        map.set(0x90 + n, fx_link<n>);
    if constexpr (n >= 8 && n <= 13)
        map.set(0x90 + n, fx_jmp<n>, fx_ljmp<n>);
    if constexpr (n <= 14) {
        map.set(0xD0 + n, fx_count<n, +1>);
        map.set(0xE0 + n, fx_count<n, -1>);
    }
}

// PLOT and RPIX, and the paired LOOP, are entered when the screen is set up.
template <unsigned... n> constexpr OpcodeMap map_opcodes(std::integer_sequence<unsigned, n...>)
{
    OpcodeMap map;
    (map_column<n>(map), ...);
    map.set(GSU_STOP, fx_stop);
    map.set(GSU_NOP, fx_nop);
    map.set(0x02, fx_cache);
    map.set(0x03, fx_lsr);
    map.set(0x04, fx_rol);
    map.set(0x05, fx_branch<always, true>);
    map.set(0x06, fx_branch<less, false>);
    map.set(0x07, fx_branch<less, true>);
    map.set(0x08, fx_branch<zero, false>);
    map.set(0x09, fx_branch<zero, true>);
    map.set(0x0A, fx_branch<negative, false>);
    map.set(0x0B, fx_branch<negative, true>);
    map.set(0x0C, fx_branch<carry, false>);
    map.set(0x0D, fx_branch<carry, true>);
    map.set(0x0E, fx_branch<overflow, false>);
    map.set(0x0F, fx_branch<overflow, true>);
    map.set(GSU_LOOP, fx_loop);
    map.set(0x3D, fx_alt<PREFIX_ALT1>);
    map.set(0x3E, fx_alt<PREFIX_ALT2>);
    map.set(0x3F, fx_alt<PREFIX_ALT3>);
    map.set(0x4D, fx_swap);
    map.set(0x4E, fx_color, fx_cmode);
    map.set(0x4F, fx_not);
    map.set(0x70, fx_merge);
    map.set(0x90, fx_sbk);
    map.set(0x95, fx_sex);
    map.set(0x96, fx_asr, fx_div2);
    map.set(0x97, fx_ror);
    map.set(0x9E, fx_byte<0>);
    map.set(0x9F, fx_fmult, fx_lmult);
    map.set(0xC0, fx_byte<8>);
    map.set(GSU_GETC, fx_getc, fx_getc, fx_bank<fx_select_ram_bank>, fx_bank<fx_select_rom_bank>);
    map.set(GSU_GETB, fx_getb, fx_getbh, fx_getbl, fx_getbs);
    return map;
}

template <unsigned... n> constexpr FxOpcodeTable map_pairs(std::integer_sequence<unsigned, n...>)
{
    OpcodeMap map = map_opcodes(std::integer_sequence<unsigned, n...>());
    ((map.table[fx_handler_index(0, GSU_WITH + n)] = fx_with_paired<n>), ...);
    ((map.table[fx_handler_index(0, 0x10 + n)] = fx_to_paired<n>), ...);
    return map.table;
}

constexpr auto REGISTERS = std::make_integer_sequence<unsigned, GSU_REGISTER_COUNT>();

} // namespace

void fx_loop(GsuState &gsu)
{
    gsu.regs[GSU_PC] = fx_loop_target(gsu);
    fx_reset_prefixes(gsu);
}

constinit FxOpcodeTable fx_apfOpcodeTable = map_opcodes(REGISTERS).table;
constinit FxOpcodeTable fx_pairedOpcodeTable = map_pairs(REGISTERS);

} // namespace snes
