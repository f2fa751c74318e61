#include "cores/gba/cpu/transfers.h"

#include "cores/gba/system/game_config.h"

#include <bit>

namespace gba {

using namespace mips32;

namespace {

// Beyond the fetch: every access takes a cycle at least, which is charged here, and what its
// region takes beyond it the memory routine charges. A load ends in an internal cycle.
constexpr uint32_t ACCESS_CYCLES = 1;
constexpr uint32_t LOAD_INTERNAL_CYCLES = 1;
constexpr uint32_t FIRST_BANKED_REGISTER = 8;

// A stored r15 is one fetch further on than one that is read.
uint32_t stored_r15(const translation &block)
{
    return block.r15() + instruction_size(block.source.set);
}

// Ends in an instruction that a memory routine's delay slot can take.
void emit_value_to_store(translation &block, host_reg into, uint32_t number)
{
    if (number == REG_PC)
        emit_address(block, into, stored_r15(block));
    else
        block.emit.move(into, arm_to_mips_reg[number]);
}

// One register of a block transfer. They go in ascending order to ascending addresses.
struct list_entry {
    uint32_t number;
    uint32_t offset;
    bool is_last;
};

void for_each_entry(uint32_t list, auto action)
{
    for (uint32_t offset = 0; list != 0; offset += 4) {
        const auto number = static_cast<uint32_t>(std::countr_zero(list));
        list &= list - 1;
        action(list_entry{number, offset, list == 0});
    }
}

constexpr uint32_t EMPTY_LIST_SIZE = 0x40;

uint32_t size_of(const block_transfer &transfer)
{
    return transfer.is_empty ? EMPTY_LIST_SIZE : 4 * std::popcount(transfer.list);
}

uint32_t base_change(const block_transfer &transfer)
{
    return transfer.ascends ? size_of(transfer) : -size_of(transfer);
}

// The base is written back before the transfer, which may not return. The processor does it after
// the first word, so a base that comes first is stored as it was.
bool stores_old_base(const block_transfer &transfer, const list_entry &entry)
{
    return transfer.writes_back && entry.number == transfer.base && entry.offset == 0;
}

bool is_banked_away(const block_transfer &transfer, uint32_t number)
{
    return transfer.uses_user_bank && number >= FIRST_BANKED_REGISTER && number != REG_PC;
}

// From here on, a2 holds the lowest address. Each word takes the cycle of IWRAM.
void emit_iwram_transfer(translation &block, const block_transfer &transfer)
{
    emitter &emit = block.emit;
    emit.andi(a2, a2, IWRAM_SIZE - 4);
    emit.li(at, address_of(iwram_data));
    emit.addu(a2, a2, at);
    for_each_entry(transfer.list, [&](const list_entry &entry) {
        if (transfer.loads) {
            emit.lw(arm_to_mips_reg[entry.number], entry.offset, a2);
        } else if (stores_old_base(transfer, entry)) {
            emit.addiu(at, arm_to_mips_reg[entry.number], -base_change(transfer));
            emit.sw(at, entry.offset, a2);
        } else {
            emit.sw(read_register(block, entry.number, at, stored_r15(block)), entry.offset, a2);
        }
    });
}

// The first word is a nonsequential access, and the others sequential ones.
void emit_block_load(translation &block, const block_transfer &transfer)
{
    emitter &emit = block.emit;
    for_each_entry(transfer.list, [&](const list_entry &entry) {
        if (entry.offset == 0 || transfer.uses_user_bank)
            emit_address(block, a1, block.r15());
        emit.addiu(a0, a2, entry.offset);
        emit_call(block, entry.offset == 0 ? execute_first_load32 : execute_aligned_load32);
        if (!is_banked_away(transfer, entry.number))
            return emit.move(arm_to_mips_reg[entry.number], v0);
        emit.move(a0, v0);
        emit.li(a1, entry.number);
        emit_call(block, execute_write_user_register);
    });
}

// Only the last word goes through the routine that may leave the block. It is the one that is
// charged as a nonsequential access, which makes the sum right.
void emit_block_store(translation &block, const block_transfer &transfer)
{
    emitter &emit = block.emit;
    for_each_entry(transfer.list, [&](const list_entry &entry) {
        if (is_banked_away(transfer, entry.number)) {
            emit.li(a0, entry.number);
            emit_call(block, execute_read_user_register);
            emit.move(a1, v0);
        } else if (stores_old_base(transfer, entry)) {
            emit.addiu(a1, arm_to_mips_reg[entry.number], -base_change(transfer));
        } else {
            emit_value_to_store(block, a1, entry.number);
        }

        emit.addiu(a0, a2, entry.offset);
        if (!entry.is_last)
            return emit_call(block, execute_aligned_store32);
        emit_address(block, a2, block.next_pc());
        emit_call(block, execute_store_u32);
    });
}

// A load from the cartridge takes its bus from the prefetch buffer, which starts afresh after it:
// what that costs the fetches is charged where the address proves to be there. The last word of a
// block transfer tells whether any of it is. Uses at and v0.
void emit_cartridge_load_penalty(translation &block, host_reg address, uint32_t last_offset = 0)
{
    const uint32_t penalty = fetch_corrections_of(block.index).cartridge_load;
    if (penalty == 0)
        return;
    emitter &emit = block.emit;
    if (last_offset != 0) {
        emit.addiu(at, address, last_offset);
        address = at;
    }
    // From 0x08000000 up; above the cartridge lies only open bus, where the few cycles more do
    // no harm.
    emit.srl(at, address, 27);
    emit.addiu(v0, cycles_left, -penalty);
    emit.movn(cycles_left, v0, at);
}

// An access to EWRAM lets the prefetch buffer fill through all of its cycles: what that saves the
// fetches is given back where the address proves to be there. Uses at and v0.
void emit_ewram_access_savings(translation &block, host_reg address)
{
    const uint32_t savings = fetch_corrections_of(block.index).ewram_access_savings;
    if (savings == 0)
        return;
    emitter &emit = block.emit;
    emit.srl(at, address, 24);
    emit.xori(at, at, REGION_EWRAM);
    emit.addiu(v0, cycles_left, savings);
    emit.movz(cycles_left, v0, at);
}

} // namespace

void emit_load(translation &block, routine *access, uint32_t target, load_source source)
{
    block.pending_cycles += ACCESS_CYCLES;
    if (source == load_source::anywhere) {
        emit_charge_if_pending(block);
        block.charged_at_access[block.index] = block.charged_cycles;
        emit_cartridge_load_penalty(block, a0);
        emit_ewram_access_savings(block, a0);
    }
    emit_address(block, a1, block.r15());
    emit_call(block, access);
    block.emit.move(arm_to_mips_reg[target], v0);
    block.pending_cycles += LOAD_INTERNAL_CYCLES;
}

void emit_store(translation &block, routine *access, uint32_t source)
{
    block.pending_cycles += ACCESS_CYCLES;
    emit_charge_if_pending(block);
    emit_ewram_access_savings(block, a0);
    emit_address(block, a2, block.next_pc());
    emit_value_to_store(block, a1, source);
    emit_call(block, access);
}

void emit_block_transfer(translation &block, const block_transfer &listed)
{
    block_transfer transfer = listed;
    if (transfer.list == 0)
        transfer = {.base = listed.base,
                    .list = 1u << REG_PC,
                    .loads = listed.loads,
                    .ascends = listed.ascends,
                    .steps_first = listed.steps_first,
                    .writes_back = listed.writes_back,
                    .uses_user_bank = listed.uses_user_bank,
                    .is_empty = true};

    emitter &emit = block.emit;
    const host_reg base = read_register(block, transfer.base, a0);
    const uint32_t lowest = transfer.ascends ? 0 : -size_of(transfer);
    emit.addiu(a2, base, lowest + (transfer.ascends == transfer.steps_first ? 4 : 0));
    if (transfer.writes_back)
        emit.addiu(base, base, base_change(transfer));

    block.pending_cycles += ACCESS_CYCLES * std::popcount(transfer.list);
    if (transfer.base == REG_SP && iwram_stack_optimize && !transfer.uses_user_bank)
        emit_iwram_transfer(block, transfer);
    else {
        emit_charge_if_pending(block);
        emit_ewram_access_savings(block, a2);
        if (transfer.loads) {
            emit_cartridge_load_penalty(block, a2, 4 * (std::popcount(transfer.list) - 1));
            emit_block_load(block, transfer);
        } else {
            emit_block_store(block, transfer);
        }
    }
    if (transfer.loads)
        block.pending_cycles += LOAD_INTERNAL_CYCLES;
}

} // namespace gba
