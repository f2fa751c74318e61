#include "cores/gba/cpu/block_translator.h"

#include "cores/gba/cpu/branches.h"

namespace gba {

using namespace mips32;

namespace {

// Well short of what one addiu can charge.
constexpr uint32_t MAX_PENDING_CYCLES = 0x7000;

uint32_t *instruction_starts[MAX_BLOCK_SIZE];
uint32_t charged_before[MAX_BLOCK_SIZE];

void emit_head(translation &block)
{
    block.emit.j(address_of(mips_update_gba));
    block.emit.nop();
    block.emit.li(block_start, block.source.start);
}

void translate_instruction(translation &block)
{
    // Every way into a label has to arrive with nothing pending.
    if (block.source.labels[block.index] || block.pending_cycles > MAX_PENDING_CYCLES)
        emit_charge_if_pending(block);
    instruction_starts[block.index] = block.emit.here();
    charged_before[block.index] = block.charged_cycles;

    const auto &cycles = waitstate_cycles_sequential[region_of(block.pc())];
    block.pending_cycles += cycles[instruction_size(block.source.set) / 2];
    if (block.source.set == instruction_set::thumb)
        translate_thumb_instruction(block);
    else
        translate_arm_instruction(block);
}

// For a block that was cut, or that ends in a store or a comparison which merely names r15.
void emit_way_on(translation &block)
{
    emit_address(block, a0, block.source.start + block.source.size());
    emit_indirect_branch(block);
}

} // namespace

uint32_t *translate_block(const scanned_block &source, uint32_t *head, const uint32_t *limit)
{
    translation block = {.source = source,
                         .head = head,
                         .emit = emitter(head),
                         .charged_before_instruction = charged_before};
    emit_head(block);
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
