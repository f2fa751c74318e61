/*
 * Evaluates parsed conditions against the game's memory, with one call standing for one frame. A
 * call changes the sets it tests: hit counts grow and delta operands remember what they read, so
 * calling twice in a frame would count it twice. The core set and the alternatives are all tested
 * first, and a reset that any of them asks for is carried out once at the end.
 */
#include "online/razorov/conditions.h"

#include <algorithm>
#include <utility>

namespace {

// Little-endian. A value never continues in the next block: its missing bytes read 0.
uint32_t read_bytes(razorov_memory_t memory, size_t address, size_t count)
{
    for (const razorov_memory_block_t &block : memory) {
        if (address >= block.size) {
            address -= block.size;
            continue;
        }
        uint32_t value = 0;
        // Goes from the highest byte down, so that bytes 0x34 0x12 give 0x1234. At address 7 of an
        // 8-byte block a request for 4 bytes reads just one.
        for (size_t left = block.data ? std::min(count, block.size - address) : 0; left > 0; left--)
            value = value << 8 | block.data[address + left - 1];
        return value;
    }
    return 0;
}

uint32_t read_memory(razorov_memory_t memory, uint32_t address, razorov_var_size size)
{
    switch (size) {
    case RAZOROV_VAR_SIZE_THIRTYTWO_BITS:
        return read_bytes(memory, address, 4);
    case RAZOROV_VAR_SIZE_SIXTEEN_BITS:
        return read_bytes(memory, address, 2);
    case RAZOROV_VAR_SIZE_EIGHT_BITS:
        return read_bytes(memory, address, 1);
    case RAZOROV_VAR_SIZE_NIBBLE_UPPER:
        return read_bytes(memory, address, 1) >> 4;
    case RAZOROV_VAR_SIZE_NIBBLE_LOWER:
        return read_bytes(memory, address, 1) & 0xF;
    default:
        // The bit sizes count up from bit 0, so the difference is the shift: bit 3 of 0x28 is 0x28
        // >> 3 = 5, and 5 & 1 = 1.
        return read_bytes(memory, address, 1) >> (size - RAZOROV_VAR_SIZE_BIT_0) & 1;
    }
}

uint32_t read_operand(razorov_var_t &operand, razorov_memory_t memory)
{
    if (operand.type == RAZOROV_VAR_TYPE_VALUE_COMP)
        return operand.value;
    const uint32_t now = read_memory(memory, operand.value, operand.size);
    // A delta operand answers with its last reading and keeps the present one. If memory holds 5
    // and then 7, it gives 0 at first, its initial value, and then 5.
    return operand.type == RAZOROV_VAR_TYPE_DELTA_MEM ? std::exchange(operand.previous, now) : now;
}

bool razorov_test_condition(razorov_cond_t &cond, razorov_memory_t memory)
{
    const uint32_t source = read_operand(cond.source, memory);
    const uint32_t target = read_operand(cond.target, memory);
    switch (cond.op) {
    case RAZOROV_COND_OP_EQUALS:
        return source == target;
    case RAZOROV_COND_OP_LESS_THAN:
        return source < target;
    case RAZOROV_COND_OP_LESS_THAN_OR_EQUAL:
        return source <= target;
    case RAZOROV_COND_OP_GREATER_THAN:
        return source > target;
    case RAZOROV_COND_OP_GREATER_THAN_OR_EQUAL:
        return source >= target;
    case RAZOROV_COND_OP_NOT_EQUAL_TO:
        return source != target;
    }
    return true;
}

// Stops at the first that holds.
bool any_holds(razorov_condset_t &set, razorov_cond_type type, razorov_memory_t memory)
{
    return std::any_of(set.begin(), set.end(), [&](razorov_cond_t &cond) {
        return cond.type == type && razorov_test_condition(cond, memory);
    });
}

bool test_standard(razorov_cond_t &cond, razorov_memory_t memory)
{
    if (cond.req_hits == 0)
        return razorov_test_condition(cond, memory);
    // The hits need not be consecutive. With 3 required and the comparison true in frames 1, 2 and
    // 4, this holds from frame 4 on until a reset; once full, the comparison is no longer made.
    if (cond.curr_hits < cond.req_hits && razorov_test_condition(cond, memory))
        cond.curr_hits++;
    return cond.curr_hits == cond.req_hits;
}

bool razorov_test_cond_set(razorov_condset_t &set, razorov_memory_t memory, bool &reset)
{
    // Comes first, because a paused set must count no hits; its reset conditions are not looked at
    // either.
    if (any_holds(set, RAZOROV_COND_TYPE_PAUSE_IF, memory))
        return false;

    // No early exit: every condition counts its hits and remembers its operands.
    bool holds = true;
    for (razorov_cond_t &cond : set) {
        if (cond.type == RAZOROV_COND_TYPE_STANDARD)
            holds &= test_standard(cond, memory);
    }

    if (any_holds(set, RAZOROV_COND_TYPE_RESET_IF, memory)) {
        reset = true;
        return false;
    }
    return holds;
}

void reset_hits(razorov_condsets_t &sets)
{
    for (razorov_condset_t &set : sets) {
        for (razorov_cond_t &cond : set)
            cond.curr_hits = 0;
    }
}

} // namespace

bool razorov_test_condsets(razorov_condsets_t &sets, razorov_memory_t memory)
{
    if (sets.empty())
        return false;

    bool reset = false;
    const bool core_holds = razorov_test_cond_set(sets.front(), memory, reset);
    // A lone core set has no alternatives to satisfy, so their half of the test starts out as
    // held.
    bool alternative_holds = sets.size() == 1;
    for (razorov_condset_t &alternative : std::span(sets).subspan(1))
        alternative_holds |= razorov_test_cond_set(alternative, memory, reset);

    // Waits until all sets are tested, so that hits counted in this very frame are cleared too.
    // The two results are already settled by then: a reset in one alternative does not undo
    // another that holds.
    if (reset)
        reset_hits(sets);
    return core_holds && alternative_holds;
}
