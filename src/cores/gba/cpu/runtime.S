/*
 * The routines through which generated code leaves a block: for the timing loop, for another
 * block, or for the status registers. runtime.h has their contracts. An instruction in a delay
 * slot is indented by one more space.
 */
#include "cores/gba/cpu/runtime.inc"

        .equ    PSR_THUMB_BIT, 5
        .equ    CPU_ALERT_HALT, 1
        .equ    CPU_ALERT_DMA, 4

/* A cartridge block's chain header, and the hash of its address; see code_cache.cpp. */
        .equ    CHAIN_KEY, 0
        .equ    CHAIN_NEXT, 4
        .equ    CHAIN_ENTRY, 16
        .equ    HASH_FACTOR, 0x9E3779B1

        .macro  for_guest_registers transfer
        .set    slot, 0
        .irp    number, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 18, 24, 25, 28, 30
        \transfer $\number, slot(reg)
        .set    slot, slot + 4
        .endr
        .endm

/* Stores the flags in the CPSR, which is also left in at. */
        .macro  fold_flags
        lbu     at, REG_CPSR(reg)
        ins     at, n_flag, 31, 1
        ins     at, z_flag, 30, 1
        ins     at, c_flag, 29, 1
        ins     at, v_flag, 28, 1
        sw      at, REG_CPSR(reg)
        .endm

/* Loads the flags from the CPSR, which is also left in at. */
        .macro  unfold_flags
        lw      at, REG_CPSR(reg)
        ext     n_flag, at, 31, 1
        ext     z_flag, at, 30, 1
        ext     c_flag, at, 29, 1
        ext     v_flag, at, 28, 1
        .endm

/* Whether the running slice is one in which code tests the time before every instruction. */
        .macro  load_slice_steps target
        lui     \target, %hi(timing_loop + TIMING_SLICE_STEPS)
        lw      \target, %lo(timing_loop + TIMING_SLICE_STEPS)(\target)
        .endm

/*
 * The body of the `host` macro: calls the function at v0, which sees the whole CPU in `reg`, and
 * what is left of the slice in timing_loop.slice_cycles_left, which it may lower.
 */
routine call_host
        sw      ra, FRAME_HOST_RETURN(sp)
        sw      a0, FRAME_ARGUMENTS(sp)
        sw      a1, FRAME_ARGUMENTS + 4(sp)
        fold_flags
        for_guest_registers sw
        lui     at, %hi(timing_loop + TIMING_SLICE_CYCLES_LEFT)
        sw      cycles_left, %lo(timing_loop + TIMING_SLICE_CYCLES_LEFT)(at)
        move    t9, v0
        jalr    t9
         sw     a2, FRAME_ARGUMENTS + 8(sp)
        lui     at, %hi(timing_loop + TIMING_SLICE_CYCLES_LEFT)
        lw      cycles_left, %lo(timing_loop + TIMING_SLICE_CYCLES_LEFT)(at)
        lw      ra, FRAME_HOST_RETURN(sp)
        for_guest_registers lw
        lw      a0, FRAME_ARGUMENTS(sp)
        lw      a1, FRAME_ARGUMENTS + 4(sp)
        jr      ra
         lw     a2, FRAME_ARGUMENTS + 8(sp)

/* ---- Entry and time slices */

routine execute_arm_translate
        addiu   sp, sp, -FRAME_SIZE
        sw      zero, FRAME_MISSES_LEFT(sp)
        move    cycles_left, a0
        lui     reg, %hi(cpu_context - READ_TABLE)
        addiu   reg, reg, %lo(cpu_context - READ_TABLE)
        for_guest_registers lw
        lw      block_start, REG_PC(reg)

/*
 * Goes on from the PC and the CPSR in `reg`, wherever generated code came from, after a call of
 * the host: in a slice that steps, in the code that tests at every instruction.
 */
routine lookup_pc
        unfold_flags
        load_slice_steps a0
        bnez    a0, step_at_a0
         lw     a0, REG_PC(reg)
        andi    at, at, 1 << PSR_THUMB_BIT
        bnez    at, lookup_thumb
         nop
        b       lookup_arm
         nop

/* Returns into generated code only in a slice that does not step. */
routine mips_update_gba
        sw      a0, REG_PC(reg)
        host    update_gba
        lw      at, CHANGED_PC_STATUS(reg)
        bnez    at, lookup_pc
         nop
        load_slice_steps at
        bnez    at, step_at_a0
         nop
        return

/*
 * Goes on at a0 in a block that tests the time before every instruction, in the CPSR's
 * instruction set, which is current; or ends a used-up slice there first.
 */
step_at_a0:
        bltz    cycles_left, end_slice_at_a0
         sw     a0, REG_PC(reg)
        move    a1, block_start                 /* the block that the plain code ran */
        host    stepped_block_at
        lui     at, %hi(stepped_block_start)
        jr      v0
         lw     block_start, %lo(stepped_block_start)(at)

/* The head of a block that tests at every instruction: its slice is used up, before a0. */
routine mips_step_end
        sw      a0, REG_PC(reg)
end_slice_at_a0:
        host    update_gba_at_instruction
        b       lookup_pc
         nop

/*
 * Acts on the cpu_alert in v0, after a store that has put the next instruction, a2, in REG_PC.
 * A transfer that another DMA transfer starts can enter an interrupt without any alert. A halt,
 * and a transfer that waits for the next instruction, have the timing loop see them first.
 */
routine write_io_epilogue
        bnez    v0, 1f
         lw     at, REG_PC(reg)
        bne     at, a2, lookup_pc
         nop
        load_slice_steps at                     /* the write has brought an interrupt near */
        bnez    at, lookup_pc
         nop
        return
1:      xori    at, v0, CPU_ALERT_HALT
        beqz    at, 2f
         xori   at, v0, CPU_ALERT_DMA
        bnez    at, lookup_pc
         nop
2:      host    update_gba_at_instruction
        b       lookup_pc
         nop

/* ---- From a guest address in a0 to its block */

/* Jumps to the block if a0 lies in `region`, whose number is in a1, and the block has a tag. */
        .macro  try_tags set, region, offset_bits, memory
        xori    at, a1, \region
        bnez    at, 2f
         ext    v0, a0, 0, \offset_bits
        sll     v0, v0, 1                       /* eight bytes of metadata for each word */
        .ifc    \set, arm
        load_indexed lhu, v0, \memory\()_metadata+2
        .else
        load_indexed lhu, v0, \memory\()_metadata
        .endif
        beqz    v0, translate_\set
         sll    v0, v0, 2
        load_indexed lw, v0, \memory\()_block_ptrs
        jr      v0
         nop
2:
        .endm

        .macro  branch_routines set, is_thumb
/* A used-up slice ends at the first branch or test of the time past its end. */
used_up_\set:
        b       end_slice_at_a0
         sw     a0, REG_PC(reg)

/* A taken branch refills the pipeline: two fetches at its target, by the target's region. */
routine mips_taken_branch_\set
        ext     v0, a0, 24, 4
        load_indexed lbu, v0, branch_refill_cycles_\set
        subu    cycles_left, cycles_left, v0

routine mips_indirect_branch_\set
        bltz    cycles_left, used_up_\set
         ins    a0, zero, 0, 2 - \is_thumb
lookup_\set:
        srl     at, a0, 27
        beqz    at, below_cartridge_\set
         ins    a0, zero, 0, 2 - \is_thumb

        lui     v0, HASH_FACTOR >> 16
        ori     v0, v0, HASH_FACTOR & 0xFFFF
        mul     v0, v0, a0
        ori     a1, a0, \is_thumb
        srl     v0, v0, 16
        sll     v0, v0, 2
        load_indexed lw, v0, rom_branch_hash
1:      beqz    v0, translate_\set
         addiu  a2, v0, CHAIN_ENTRY
        lw      at, CHAIN_KEY(v0)
        bne     at, a1, 1b
         lw     v0, CHAIN_NEXT(v0)
        jr      a2
         nop

below_cartridge_\set:
        srl     a1, a0, 24
        try_tags \set, 3, 15, iwram
        try_tags \set, 2, 18, ewram
        try_tags \set, 0, 14, bios
translate_\set:
        sw      block_start, REG_PC(reg)        /* for the report of a bad jump */
        host    block_lookup_address_\set
        jr      v0
         nop

/* For code that steps, which goes on stepping. */
routine mips_step_taken_branch_\set
        ext     v0, a0, 24, 4
        load_indexed lbu, v0, branch_refill_cycles_\set
        subu    cycles_left, cycles_left, v0

routine mips_step_indirect_branch_\set
        b       step_at_a0
         ins    a0, zero, 0, 2 - \is_thumb

routine mips_link_\set
        addiu   a1, ra, -8
        ori     a2, zero, \is_thumb
        host    link_exit
        jr      v0
         nop
        .endm

        branch_routines arm, 0
        branch_routines thumb, 1

        .macro  dual_branch name, kind
routine \name
        lbu     at, REG_CPSR(reg)
        andi    v0, a0, 1
        ins     at, a0, PSR_THUMB_BIT, 1
        bnez    v0, \kind\()_thumb
         sb     at, REG_CPSR(reg)
        b       \kind\()_arm
         addiu  a0, a0, 2                       /* a halfway address rounds up */
        .endm

        dual_branch mips_taken_branch_dual, mips_taken_branch
        dual_branch mips_step_taken_branch_dual, mips_step_taken_branch

/* ---- Modes and status registers */

        .irp    name, swi, read_spsr, store_spsr, read_user_register, write_user_register, multiply_carry
routine execute_\name
        host    execute_\name\()_body
        return
        .endr

routine execute_read_cpsr
        fold_flags
        jr      ra
         move   v0, at

routine execute_store_cpsr
        host    execute_store_cpsr_body
        unfold_flags
        bnez    v0, lookup_arm
         move   a0, v0
        return

routine execute_spsr_restore
        host    execute_spsr_restore_body
        unfold_flags
        return

/* ---- Shifts by a register. The carry is the last bit out, so they shift in two steps. */

        .macro  logical_shift name, shift_by, shift, carry_bit
routine execute_\name\()_flags_reg
        beqz    a1, 1f
         addiu  a1, a1, -1
        sltiu   at, a1, 32
        \shift_by a0, a0, a1
        movz    a0, zero, at
        ext     c_flag, a0, \carry_bit, 1
        \shift  a0, a0, 1
1:      return
        .endm

        logical_shift lsl, sllv, sll, 31
        logical_shift lsr, srlv, srl, 0

routine execute_asr_flags_reg
        beqz    a1, 1f
         addiu  a1, a1, -1
        sltiu   at, a1, 32
        ori     v0, zero, 31
        movz    a1, v0, at
        srav    a0, a0, a1
        andi    c_flag, a0, 1
        sra     a0, a0, 1
1:      return
        end_routine
