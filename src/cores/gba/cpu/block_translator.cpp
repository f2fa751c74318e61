#include "cores/gba/cpu/block_translator.h"

#include "cores/gba/cpu/branches.h"
#include "cores/gba/cpu/code_fetches.h"
#include "cores/gba/cpu/opcodes.h"
#include "cores/gba/system/bits.h"

#include <bitset>
#include <optional>

namespace gba {

using namespace mips32;

namespace {

// Well short of what one addiu can charge.
constexpr uint32_t MAX_PENDING_CYCLES = 0x7000;

// How long straight code may run before it tests the budget, as a branch does. An event that falls
// inside it waits until the next test, unless the slice steps; STEP_WINDOW has to be well beyond
// it.
constexpr uint32_t TIME_CHECK_INTERVAL = 16; // cycles

// A loop whose pass fetches no more than this is tested only on the way in and at its branch back,
// so that a wait that polls memory is a whole pass between two tests, as a skip of it needs.
constexpr uint32_t SHORT_LOOP_FETCH_CYCLES = 48;

uint32_t *instruction_starts[MAX_BLOCK_SIZE];
uint8_t fetch_cycles[MAX_BLOCK_SIZE];
std::bitset<MAX_BLOCK_SIZE> in_short_loop; // after a short loop's start, up to its branch back

void find_short_loops(const scanned_block &source)
{
    in_short_loop.reset();
    for (uint32_t index = 0; index < source.count; ++index) {
        const std::optional<uint32_t> target =
            local_branch_target(source.opcodes[index], source.address_of(index), source.set);
        const uint32_t first = target ? source.index_of(*target) : index;
        if (!target || first >= index)
            continue;
        uint32_t cycles = 0;
        for (uint32_t inside = first; inside <= index; ++inside)
            cycles += fetch_cycles[inside];
        for (uint32_t inside = first + 1; inside <= index && cycles <= SHORT_LOOP_FETCH_CYCLES;
             ++inside)
            in_short_loop[inside] = true;
    }
}
uint32_t charged_before[MAX_BLOCK_SIZE];
uint32_t charged_at_access[MAX_BLOCK_SIZE];

void emit_head(translation &block, block_place place)
{
    block.emit.j(address_of(block.steps ? mips_step_end : mips_update_gba));
    block.emit.nop();
    if (place == block_place::in_a0)
        block.emit.move(block_start, a0);
    else
        block.emit.li(block_start, block.source.start);
}

// The two halves of a call work as one, with nothing of the first left in a register.
bool may_stop_before(const translation &block)
{
    const scanned_block &source = block.source;
    return source.set == instruction_set::arm || block.index == 0 ||
           !thumb::is_call_second_half(source.opcodes[block.index]) ||
           !thumb::is_call_first_half(source.opcodes[block.index - 1]);
}

void translate_instruction(translation &block)
{
    // Every way into a label has to arrive with nothing pending.
    if (block.source.labels[block.index] || block.pending_cycles > MAX_PENDING_CYCLES)
        emit_charge_if_pending(block);
    // A loop is tested at its branch back. What the code before it leaves unchecked is tested on
    // the way in, so that it does not put a test into every pass.
    const uint32_t unchecked = block.charged_cycles + block.pending_cycles - block.checked_cycles;
    const bool enters_loop = block.source.loop_starts[block.index] && unchecked > 0;
    const bool is_due =
        block.steps || (unchecked >= TIME_CHECK_INTERVAL && !in_short_loop[block.index]);
    if ((enters_loop || is_due) && may_stop_before(block))
        emit_time_check(block);
    instruction_starts[block.index] = block.emit.here();
    charged_before[block.index] = block.charged_cycles;

    block.pending_cycles += fetch_cycles[block.index];
    if (block.source.set == instruction_set::thumb)
        translate_thumb_instruction(block);
    else
        translate_arm_instruction(block);
}

// For a block that was cut, or that ends in a store or a comparison which merely names r15.
void emit_way_on(translation &block)
{
    emit_address(block, a0, block.source.start + block.source.size());
    const bool is_thumb = block.source.set == instruction_set::thumb;
    emit_indirect_branch(block, is_thumb ? mips_indirect_branch_thumb : mips_indirect_branch_arm);
}

} // namespace

uint32_t *const *translated_instruction_starts()
{
    return instruction_starts;
}

uint32_t *translate_block(const scanned_block &source, uint32_t *head, const uint32_t *limit,
                          bool steps, block_place place)
{
    translation block = {.source = source,
                         .head = head,
                         .emit = emitter(head),
                         .steps = steps,
                         .charged_before_instruction = charged_before,
                         .charged_at_access = charged_at_access};
    emit_head(block, place);
    find_fetch_cycles(source, fetch_cycles);
    find_short_loops(source);
    for (; block.index < source.count; ++block.index) {
        translate_instruction(block);
        if (block.emit.here() > limit)
            return nullptr;
    }
    emit_way_on(block);

    for (uint32_t number = 0; number < block.inner_jump_count; ++number) {
        const inner_jump &jump = block.inner_jumps[number];
        emitter(jump.place).j(address_of(instruction_starts[jump.target_index]));
    }
    return block.emit.here();
}

} // namespace gba
