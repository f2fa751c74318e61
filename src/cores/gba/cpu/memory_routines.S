/*
 * The guest's loads and stores: one routine for each region and kind of access, so that none has
 * to dispatch. A routine first checks that the address is its own. If not, it passes the access on,
 * and now and then rewrites the call that brought it there into a call of the right routine.
 *
 * runtime.h has the contracts. Until the check has passed, only at and v0 may change.
 */
#include "cores/gba/cpu/runtime.inc"

        .equ    BIOS_SIZE, 0x4000
        .equ    PAGE_BITS, 15
        .equ    FIRST_UNMAPPED_REGION, 16
        .equ    OPEN_BUS_REGION, 1              /* whose routines serve the unmapped ones too */
        .equ    METADATA_FLAGS, 6               /* in a record of eight bytes */
        .equ    VRAM_PAGE_SHIFT, 10             /* as in video_memory.h */
        .equ    TIMER_REGISTERS, 0x100          /* sixteen bytes, counters and controls */
        .equ    TIMER_STRIDE, 4
        .equ    TIMER_RECORD_BITS, 5            /* a timer_record is 32 bytes */
        .equ    TIMER_COUNT, 0                  /* its words */
        .equ    TIMER_RELOAD, 4
        .equ    TIMER_PRESCALE_SHIFT, 8
        .equ    TIMER_STATUS, 28
        .equ    TIMER_PRESCALE, 1               /* the status of one that counts cycles */
        .equ    IO_WORD_NONE, 2                 /* of io_word_kinds, as in io_registers.h */
        .equ    IO_WORD_LIVE, 3
        .equ    IO_WORD_DISPLAY, 4
        .equ    DISPCNT_MODE, 7
        .equ    FIRST_BITMAP_MODE, 3
        .equ    JAL, 0x0C000000
        .equ    NONSEQUENTIAL, 0                /* rows of access_cycles, as in bus.h */
        .equ    SEQUENTIAL, 1
        .equ    ACCESS_ROW, 3                   /* bytes: a cost for each width */
        .equ    ACCESS_REGION, 2 * ACCESS_ROW

/*
 * A rewrite costs a system call, and a site that alternates between regions would pay it each time.
 * The busiest wrong sites are still the first to be put right. A prime keeps out of step with loops.
 */
        .equ    MISSES_PER_PATCH, 61

/* ---- Checks. Each ends in a branch, whose delay slot the next instruction fills. */

/*
 * The address has to be in `region`, with its low `bits` equal to `low`. With `mirrored`, the region
 * may also be the even one below.
 */
        .macro  expect family, region, bits=0, low=0, mirrored=0
        srl     at, a0, 24
        .if     \bits
        ins     at, a0, 8, \bits
        .endif
        .if     \mirrored
        ori     at, at, 1
        .endif
        xori    at, at, \region | \low << 8
        bnez    at, patch_\family
        .endm

        .macro  expect_unmapped family
        srl     at, a0, 24
        xori    v0, at, OPEN_BUS_REGION
        sltiu   at, at, FIRST_UNMAPPED_REGION
        movz    at, zero, v0
        bnez    at, patch_\family
        .endm

/* The family's table has sixteen routines for each value of the address's low `bits`. */
        .macro  patcher family, bits=0
patch_\family:
        srl     at, a0, 24
        sltiu   v0, at, FIRST_UNMAPPED_REGION
        bnez    v0, 1f
         nop
        ori     at, zero, OPEN_BUS_REGION
1:
        .if     \bits
        ins     at, a0, 4, \bits
        .endif
        sll     v0, at, 2
        load_indexed lw, v0, \family\()_ftable
        b       patch_call
         nop
        .endm

/*
 * Goes on to the routine in v0, or points the call at it and makes the call again. The delay slot
 * is written too, unchanged: when it starts a page, qemu keeps the jump's old target in its
 * translation of that page.
 */
routine patch_call
        lw      at, FRAME_MISSES_LEFT(sp)
        beqz    at, 1f
         addiu  at, at, -1
        jr      v0
         sw     at, FRAME_MISSES_LEFT(sp)
1:      ori     at, zero, MISSES_PER_PATCH - 1
        sw      at, FRAME_MISSES_LEFT(sp)
        ext     v0, v0, 2, 26
        lui     at, JAL >> 16
        or      v0, v0, at
        addiu   ra, ra, -8
        lw      at, 4(ra)
        sw      v0, 0(ra)
        sw      at, 4(ra)
        sw      a0, FRAME_SPARE(sp)
        sw      a1, FRAME_SPARE + 4(sp)
        move    a0, ra
        ori     a1, zero, 8
        host    Ombrel_MakeCodeVisible
        lw      a0, FRAME_SPARE(sp)
        jr      ra
         lw     a1, FRAME_SPARE + 4(sp)

/*
 * ---- Time. Each access costs its region's cycles. The generated code charges the first before the
 * call, and a routine what its region takes beyond it, once the check has passed: a read of the
 * I/O registers sees its own cycle. `width` is 0, 1 or 2 for 8, 16 or 32 bits; a block transfer's
 * words after its first are sequential.
 */

        .macro  charge cycles
        .if     \cycles > 1
        addiu   cycles_left, cycles_left, 1 - \cycles
        .endif
        .endm

/* For the cartridge's regions, whose costs WAITCNT sets. Uses at. */
        .macro  charge_by_waitcnt region, kind, width
        lui     at, %hi(access_extra_cycles + \region * ACCESS_REGION + \kind * ACCESS_ROW + \width)
        lbu     at, %lo(access_extra_cycles + \region * ACCESS_REGION + \kind * ACCESS_ROW + \width)(at)
        subu    cycles_left, cycles_left, at
        .endm

/* The regions of fixed cost: `narrow` for a byte or a halfword, `word` for a word. */
        .macro  charge_by_width narrow, word, width
        .if     \width == 2
        charge  \word
        .else
        charge  \narrow
        .endif
        .endm

/* ---- The offset of a0 in a memory of 1 << `bits` bytes, aligned to 1 << `size`, into v0 */

        .macro  masked_offset bits, size=0
        .if     \bits <= 16
        andi    v0, a0, (1 << \bits) - (1 << \size)
        .else
        ext     v0, a0, 0, \bits
        .if     \size
        ins     v0, zero, 0, \size
        .endif
        .endif
        .endm

/* In VRAM, bit 16 hides bit 15. */
        .macro  vram_offset bits, size=0
        masked_offset \bits, \size
        ext     at, a0, 16, 1
        sll     at, at, 15
        nor     at, at, zero
        and     v0, v0, at
        .endm

/*
 * ---- Loads
 *
 * A family is what generated code asks for, and has a kind for each value `low` of the address
 * bits below its width. A misaligned kind loads the unit that starts `skew` bytes lower, rotated.
 */

/*
 * In the bitmap modes the sprites' engine, through which every access from 0x10000 of VRAM goes,
 * has no memory at 0x18000-0x1BFFF (the bank that its mirror would reach holds the bitmap): a read
 * there gives 0 and a write is lost. Branches to `hole` there; a0 is the address.
 */
        .macro  in_bitmap_hole hole
        ext     at, a0, 14, 3
        xori    at, at, 0x18000 >> 14
        bnez    at, 7f
         lui    at, %hi(io_registers)
        lhu     at, %lo(io_registers)(at)       /* DISPCNT */
        andi    at, at, DISPCNT_MODE
        sltiu   at, at, FIRST_BITMAP_MODE
        beqz    at, \hole
         nop
7:
        .endm

        .macro  return_loaded load, place, skew
        .if     \skew
        \load   v0, \place
        jr      ra
         rotr   v0, v0, 8 * \skew
        .else
        jr      ra
         \load  v0, \place
        .endif
        .endm

        .macro  return_element load, array, skew
        lui     at, %hi(\array - \skew)
        addu    at, at, v0
        return_loaded \load, %lo(\array-\skew)(at), \skew
        .endm

        .macro  array_load name, region, array, offset, array_bits, narrow, word, family, kind, bits, low, load, skew
routine execute_load_\name\()_\kind
        expect  load_\family, \region, \bits, \low
         \offset \array_bits, \family\()_ALIGN
        charge_by_width \narrow, \word, \family\()_WIDTH
        return_element \load, \array, \skew
        .endm

        .macro  vram_load family, kind, bits, low, load, skew
routine execute_load_vram_\kind
        expect  load_\family, 6, \bits, \low
         vram_offset 17, \family\()_ALIGN
        charge_by_width 1, 2, \family\()_WIDTH
        in_bitmap_hole 8f
        return_element \load, vram, \skew
8:      jr      ra
         move   v0, zero
        .endm

/*
 * A read shows the bits of io_read_masks, and a word that holds no readable register leaves the bus
 * as it was. A register whose value moves with time is brought up to the cycle of the read first:
 * by show_live_register(), or here for a counting timer's counter, as counter_at() of timers.h does
 * it, with the record laid out as timer_record: the cycles to the next overflow, counted on from
 * the slice's start, reloaded as often as the timer has overflowed since, and shown as the ticks
 * left, rounded up, below 0x10000. A test holds the two to the same results. a1 and a2
 * are kept, for block transfers. Above the registers lie the memory control and open bus.
 */
        .macro  io_load family, kind, bits, low, load, skew
routine execute_load_io_\kind
        expect  load_\family, 4, \bits, \low
         ext    v0, a0, 10, 14
        charge  1
        bnez    v0, io_beyond_registers_\family
         ext    v0, a0, 2, 8                    /* the word */
        lui     at, %hi(io_word_kinds)
        addu    at, at, v0
        lbu     at, %lo(io_word_kinds)(at)
        bnez    at, 1f
         masked_offset 10, \family\()_ALIGN
4:      sw      a1, FRAME_SPARE(sp)
        lui     a1, %hi(io_read_masks - \skew)
        addu    a1, a1, v0
        \load   a1, %lo(io_read_masks - \skew)(a1)
        lui     at, %hi(io_registers - \skew)
        addu    at, at, v0
        \load   v0, %lo(io_registers - \skew)(at)
        and     v0, v0, a1
        .if     \skew
        rotr    v0, v0, 8 * \skew
        .endif
        jr      ra
         lw     a1, FRAME_SPARE(sp)
1:      xori    v0, at, IO_WORD_DISPLAY
        beqz    v0, 8f
         xori   v0, at, IO_WORD_NONE
        beqz    v0, open_bus_\family
         xori   v0, at, IO_WORD_LIVE
        bnez    v0, 6f
         nop
7:      host    show_live_register_after_refills
        b       4b
         masked_offset 10, \family\()_ALIGN
8:      lui     v0, %hi(refill_watch)       /* a refill may show */
        lw      v0, %lo(refill_watch)(v0)
        bnez    v0, 7b
         lui    v0, %hi(timing_loop + TIMING_EXECUTE_CYCLES) /* see display_plain_reads_up_to */
        lw      v0, %lo(timing_loop + TIMING_EXECUTE_CYCLES)(v0)
        subu    v0, cycles_left, v0             /* less the cycles used of the slice */
        lui     at, %hi(timing_loop + TIMING_VIDEO_COUNT)
        lw      at, %lo(timing_loop + TIMING_VIDEO_COUNT)(at)
        addu    v0, v0, at                      /* the cycles left to the next event */
        blez    v0, 7b
         lui    at, %hi(display_plain_reads_up_to)
        lw      at, %lo(display_plain_reads_up_to)(at)
        slt     at, at, v0
        beqz    at, 4b
         masked_offset 10, \family\()_ALIGN
        b       7b
         nop
6:      lui     v0, %hi(refill_watch)       /* a refill may show */
        lw      v0, %lo(refill_watch)(v0)
        bnez    v0, 9f
         andi   v0, a0, 3 * TIMER_STRIDE
        sll     v0, v0, TIMER_RECORD_BITS - 2
        lui     at, %hi(timer)
        addu    at, at, v0
        lw      v0, %lo(timer + TIMER_STATUS)(at)
        xori    v0, v0, TIMER_PRESCALE
        bnez    v0, 5f                          /* the others move only between slices */
         sw     a1, FRAME_SPARE(sp)
        lui     v0, %hi(timing_loop + TIMING_EXECUTE_CYCLES)
        lw      v0, %lo(timing_loop + TIMING_EXECUTE_CYCLES)(v0)
        lw      a1, %lo(timer + TIMER_COUNT)(at)
        subu    a1, a1, v0
        addu    a1, a1, cycles_left             /* past the slice's end too: time runs on */
        lw      v0, %lo(timer + TIMER_RELOAD)(at)
        lw      at, %lo(timer + TIMER_PRESCALE_SHIFT)(at)
        bgtz    a1, 3f
         sllv   v0, v0, at                      /* the period */
        subu    a1, zero, a1                    /* overflowed, once or more */
        divu    zero, a1, v0
        mfhi    a1
        subu    a1, v0, a1
3:      sw      a2, FRAME_SPARE + 4(sp)
        sltu    a2, v0, a1                      /* not counting yet, after its start */
        movn    a1, v0, a2
        lw      a2, FRAME_SPARE + 4(sp)
        ori     v0, zero, 1
        sllv    v0, v0, at
        addu    a1, a1, v0
        addiu   a1, a1, -1
        srav    a1, a1, at
        subu    a1, zero, a1
        andi    v0, a0, 0x3FF & ~(TIMER_STRIDE - 1)
        lui     at, %hi(io_registers)
        addu    at, at, v0
        sh      a1, %lo(io_registers)(at)
        lw      a1, FRAME_SPARE(sp)
5:      b       4b
         masked_offset 10, \family\()_ALIGN
9:      host    show_counters_after_refills
        b       4b
         masked_offset 10, \family\()_ALIGN
        .endm

        .macro  bios_load family, kind, bits, low, load, skew
routine execute_load_bios_\kind
        expect  load_\family, 0, \bits, \low
         sltiu  at, a0, BIOS_SIZE
        charge  1
        beqz    at, open_bus_\family
         sltiu  at, a1, BIOS_SIZE
        beqz    at, 1f
         andi   v0, a0, BIOS_SIZE - (1 << \family\()_ALIGN)
        return_element \load, bios, \skew
1:      andi    v0, a0, 3 & -(1 << \family\()_ALIGN)
        return_element \load, bios_read_protect, \skew
        .endm

        .macro  gamepak_load digit, access, width, family, kind, bits, low, load, skew
routine execute_load_gamepak\digit\()_\kind
        expect  load_\family, 0x\digit, \bits, \low
         srl    v0, a0, PAGE_BITS
        charge_by_waitcnt 0x\digit, \access, \width
        .if     \access == SEQUENTIAL
        /* A transfer that reaches a 128 KiB block of ROM starts there afresh. */
        ext     at, a0, 0, 17
        bnez    at, 3f
         nop
        charge_by_waitcnt 0x\digit, NONSEQUENTIAL, \width
        lui     at, %hi(access_extra_cycles + 0x\digit * ACCESS_REGION + SEQUENTIAL * ACCESS_ROW + \width)
        lbu     at, %lo(access_extra_cycles + 0x\digit * ACCESS_REGION + SEQUENTIAL * ACCESS_ROW + \width)(at)
        addu    cycles_left, cycles_left, at
3:
        .endif
        sll     v0, v0, 2
        addu    v0, v0, reg
        lw      v0, READ_TABLE(v0)
        beqz    v0, 2f
1:       andi   at, a0, (1 << PAGE_BITS) - (1 << \family\()_ALIGN)
        addu    at, at, v0
        return_loaded \load, -\skew(at), \skew
2:      host    load_rom_page
        b       1b
         nop
        .endm

/* Makes the kind's routines, and its row of the family's table. */
        .macro  load_kind family, kind, bits, low, load, skew
        bios_load \family, \kind, \bits, \low, \load, \skew
        array_load ewram, 2, ewram_data, masked_offset, 18, 3, 6, \family, \kind, \bits, \low, \load, \skew
        array_load iwram, 3, iwram_data, masked_offset, 15, 1, 1, \family, \kind, \bits, \low, \load, \skew
        io_load \family, \kind, \bits, \low, \load, \skew
        array_load palette, 5, palette_ram, masked_offset, 10, 1, 2, \family, \kind, \bits, \low, \load, \skew
        vram_load \family, \kind, \bits, \low, \load, \skew
        array_load oam, 7, oam_ram, masked_offset, 10, 1, 1, \family, \kind, \bits, \low, \load, \skew
        .irp    digit, 8, 9, A, B, C
        gamepak_load \digit, \family\()_ACCESS, \family\()_WIDTH, \family, \kind, \bits, \low, \load, \skew
        .endr

        .pushsection .rodata
        .word   execute_load_bios_\kind, execute_load_open_\family
        .word   execute_load_ewram_\kind, execute_load_iwram_\kind, execute_load_io_\kind
        .word   execute_load_palette_\kind, execute_load_vram_\kind, execute_load_oam_\kind
        .word   execute_load_gamepak8_\kind, execute_load_gamepak9_\kind
        .word   execute_load_gamepakA_\kind, execute_load_gamepakB_\kind
        .word   execute_load_gamepakC_\kind, execute_load_eeprom_\family
        .word   execute_load_backup_\family, execute_load_backup_\family
        .popsection
        .endm

        .macro  begin_table family
        .pushsection .rodata
        .balign 4
\family\()_ftable:
        .popsection
        .endm

/* Starts a family, with the routines that do not care about alignment. */
        .macro  load_family family, bits, width, extend=move
        begin_table load_\family
        patcher load_\family, \bits

routine execute_load_open_\family
        expect_unmapped load_\family
         nop
        charge  1
open_bus_\family:
        .if     \family\()_ALIGN
        ins     a0, zero, 0, \family\()_ALIGN
        .endif
        .ifc    \extend, seh
        andi    at, a0, 1
        bnez    at, 1f                          /* at an odd address the processor loads a byte */
         nop
        host    load_open_bus16
        jr      ra
         seh    v0, v0
1:      host    load_open_bus8
        jr      ra
         seb    v0, v0
        .else
        host    load_open_bus\width
        jr      ra
         \extend v0, v0
        .endif

io_beyond_registers_\family:
        .if     \family\()_ALIGN
        ins     a0, zero, 0, \family\()_ALIGN
        .endif
        .ifc    \extend, seh
        host    load_io_beyond_registers16_signed
        .else
        host    load_io_beyond_registers\width
        .endif
        jr      ra
         \extend v0, v0

routine execute_load_eeprom_\family
        expect  load_\family, 13
         nop
        charge_by_waitcnt 13, \family\()_ACCESS, \family\()_WIDTH
        host    load_eeprom
        return

/*
 * The save memory has an 8-bit bus, which sees the whole address: a wider load finds the addressed
 * byte in every lane, and a halfword at an odd address comes rotated.
 */
routine execute_load_backup_\family
        expect  load_\family, 15, mirrored=1
         nop
        charge_by_waitcnt 14, NONSEQUENTIAL, 0
        host    load_backup_byte
        .if     \width > 8
        ins     v0, v0, 8, 8
        .endif
        .if     \width > 16
        ins     v0, v0, 16, 16
        .endif
        .ifc    \family, u16
        andi    at, a0, 1
        sll     at, at, 3
        rotrv   v0, v0, at
        .endif
        .ifc    \extend, seh
        andi    at, a0, 1
        bnez    at, 1f                          /* at an odd address the processor loads a byte */
         seh    v0, v0
        return
1:      jr      ra
         seb    v0, v0
        .else
        jr      ra
         \extend v0, v0
        .endif
        .endm

/*
 * The width and the kind of access of each family, and the address bits below `ALIGN` that it
 * ignores. The words of a block transfer, u32m for its first and u32a for the others, come from an
 * address that the base gave: each is read at the word that holds it, but the save memory sees the
 * whole address.
 */
        .equ    u8_WIDTH, 0
        .equ    s8_WIDTH, 0
        .equ    u16_WIDTH, 1
        .equ    s16_WIDTH, 1
        .equ    u32_WIDTH, 2
        .equ    u32m_WIDTH, 2
        .equ    u32a_WIDTH, 2
        .equ    u8_ACCESS, NONSEQUENTIAL
        .equ    s8_ACCESS, NONSEQUENTIAL
        .equ    u16_ACCESS, NONSEQUENTIAL
        .equ    s16_ACCESS, NONSEQUENTIAL
        .equ    u32_ACCESS, NONSEQUENTIAL
        .equ    u32m_ACCESS, NONSEQUENTIAL
        .equ    u32a_ACCESS, SEQUENTIAL
        .equ    u8_ALIGN, 0
        .equ    s8_ALIGN, 0
        .equ    u16_ALIGN, 0
        .equ    s16_ALIGN, 0
        .equ    u32_ALIGN, 0
        .equ    u32m_ALIGN, 2
        .equ    u32a_ALIGN, 2

        load_family u8, 0, 8
        load_kind u8, u8, 0, 0, lbu, 0

        load_family s8, 0, 8, seb
        load_kind s8, s8, 0, 0, lb, 0

        load_family u16, 1, 16
        load_kind u16, u16, 1, 0, lhu, 0
        load_kind u16, u16u, 1, 1, lhu, 1

        load_family s16, 1, 16, seh
        load_kind s16, s16, 1, 0, lh, 0
        load_kind s16, s16u, 1, 1, lb, 0        /* the processor loads just the byte */

        load_family u32, 2, 32
        load_kind u32, u32, 2, 0, lw, 0
        load_kind u32, u32u1, 2, 1, lw, 1
        load_kind u32, u32u2, 2, 2, lw, 2
        load_kind u32, u32u3, 2, 3, lw, 3

        load_family u32m, 0, 32
        load_kind u32m, u32m, 0, 0, lw, 0

        load_family u32a, 0, 32
        load_kind u32a, u32a, 0, 0, lw, 0

/*
 * ---- Stores
 *
 * A store ignores the address bits below its size, which is 1 << `size` bytes. The kind u32a is
 * for the words of a block transfer before its last.
 */

/* The video memories have a 16-bit bus, on which a byte appears in both halves. */
        .macro  widen_byte kind
        .ifc    \kind, u8
        ins     a1, a1, 8, 8
        .endif
        .endm

        .macro  return_stored store, array
        lui     at, %hi(\array)
        addu    at, at, v0
        jr      ra
         \store a1, %lo(\array)(at)
        .endm

/* Stores at the offset v0 and returns, unless the word holds code; then a0 is its address. */
        .macro  store_checking_code memory, region, array, store, size
        .if     \size == 2
        sll     at, v0, 1
        .else
        srl     at, v0, 2
        sll     at, at, 3
        .endif
        lui     a0, %hi(\memory\()_metadata + METADATA_FLAGS)
        addu    at, at, a0
        lbu     at, %lo(\memory\()_metadata + METADATA_FLAGS)(at)
        lui     a0, %hi(\array)
        bnez    at, 1f
         addu   a0, a0, v0
        jr      ra
1:       \store a1, %lo(\array)(a0)
        lui     a0, \region << 8
        or      a0, a0, v0
        .endm

/* The running block may be among those overwritten, so it is left for a fresh lookup. */
routine smc_write
        host    partial_clear_metadata
        j       lookup_pc
         sw     a2, REG_PC(reg)

/*
 * After a store over code. A word of a block transfer before its last only forgets the code, and the
 * transfer goes on; the other stores leave the block.
 */
        .macro  code_overwritten kind
        .ifc    \kind, u32a
        host    partial_clear_metadata
        return
        .else
        b       smc_write
         nop
        .endif
        .endm

        .macro  work_ram_store memory, region, bits, narrow, word, kind, store, size
routine execute_store_\memory\()_\kind
        expect  store_\kind, \region
         masked_offset \bits, \size
        charge_by_width \narrow, \word, \kind\()_WIDTH
        store_checking_code \memory, \region, \memory\()_data, \store, \size
        code_overwritten \kind
        .endm

/* Marks the kilobyte of VRAM at offset v0 written, in vram_written (video_memory.h). Uses a0. */
        .macro  mark_vram_page
        lui     a0, %hi(vram_written)
        sw      a0, %lo(vram_written)(a0)       /* any: the address's high half is not 0 */
        srl     at, v0, VRAM_PAGE_SHIFT
        sll     at, at, 2
        addu    at, at, a0
        sw      a0, %lo(vram_written + 4)(at)   /* its page */
        .endm

/*
 * The sprites' tiles take no bytes: from 0x10000 of VRAM, or 0x14000 in the bitmap modes (DISPCNT
 * modes 3 and up), a byte store is lost. The offset is in v0; uses a0.
 */
        .macro  objects_ignore_bytes
        lui     a0, %hi(io_registers)
        lhu     a0, %lo(io_registers)(a0)       /* DISPCNT */
        andi    a0, a0, DISPCNT_MODE
        sltiu   a0, a0, FIRST_BITMAP_MODE       /* 1 in the tile modes */
        srl     at, v0, 14
        addu    at, at, a0
        sltiu   at, at, 5
        bnez    at, 2f
         nop
        return
2:
        .endm

        .macro  video_stores kind, store, size
routine execute_store_palette_\kind
        expect  store_\kind, 5
         masked_offset 10, \size
        charge_by_width 1, 2, \kind\()_WIDTH
        widen_byte \kind
        lui     at, %hi(palette_update)
        sw      a0, %lo(palette_update)(at)     /* a palette address is not 0 */
        return_stored \store, palette_ram

routine execute_store_vram_\kind
        expect  store_\kind, 6
         vram_offset 17, \size
        charge_by_width 1, 2, \kind\()_WIDTH
        in_bitmap_hole 8f
        b       9f
         nop
8:      return
9:
        .ifc    \kind, u8
        objects_ignore_bytes
        .endif
        widen_byte \kind
        mark_vram_page
        store_checking_code vram, 6, vram, \store, \size
        code_overwritten \kind

routine execute_store_oam_\kind
        expect  store_\kind, 7
         masked_offset 10, \size
        charge  1
        .ifc    \kind, u8
        return
        .else
        lui     at, %hi(oam_update)
        sw      a0, %lo(oam_update)(at)         /* an OAM address is not 0 */
        return_stored \store, oam_ram
        .endif
        .endm

/* The general bus knows which widths each of these devices takes. */
        .macro  bus_store name, region, kind, width, mirrored=0
routine execute_store_\name\()_\kind
        expect  store_\kind, \region, mirrored=\mirrored
         nop
        .if     \region == 4
        charge  1
        .else
        charge_by_waitcnt \region, \kind\()_ACCESS, \kind\()_WIDTH
        .endif
        .ifc    \kind, u32a
        host    store_inner_word_on_bus
        return
        .else
        sw      a2, REG_PC(reg)
        host    store_on_bus\width
        j       write_io_epilogue
         nop
        .endif
        .endm

        .macro  ignored_store digit, kind
routine execute_store_ignore\digit\()_\kind
        expect  store_\kind, 0x\digit
         nop
        .if     0x\digit
        charge_by_waitcnt 0x\digit, \kind\()_ACCESS, \kind\()_WIDTH
        .else
        charge  1
        .endif
        return
        .endm

        .macro  store_family kind, width, store, size, video_store, video_size
        patcher store_\kind
        work_ram_store ewram, 2, 18, 3, 6, \kind, \store, \size
        work_ram_store iwram, 3, 15, 1, 1, \kind, \store, \size
        video_stores \kind, \video_store, \video_size
        bus_store io, 4, \kind, \width
        bus_store rtc, 8, \kind, \width
        bus_store eeprom, 13, \kind, \width
        bus_store backup, 15, \kind, \width, mirrored=1
        .irp    digit, 0, 9, A, B, C
        ignored_store \digit, \kind
        .endr
routine execute_store_open_\kind
        expect_unmapped store_\kind
         nop
        charge  1
        return

        begin_table store_\kind
        .pushsection .rodata
        .word   execute_store_ignore0_\kind, execute_store_open_\kind
        .word   execute_store_ewram_\kind, execute_store_iwram_\kind, execute_store_io_\kind
        .word   execute_store_palette_\kind, execute_store_vram_\kind, execute_store_oam_\kind
        .word   execute_store_rtc_\kind, execute_store_ignore9_\kind
        .word   execute_store_ignoreA_\kind, execute_store_ignoreB_\kind
        .word   execute_store_ignoreC_\kind, execute_store_eeprom_\kind
        .word   execute_store_backup_\kind, execute_store_backup_\kind
        .popsection
        .endm

        store_family u8, 8, sb, 0, sh, 1
        store_family u16, 16, sh, 1, sh, 1
        store_family u32, 32, sw, 2, sw, 2
        store_family u32a, 32, sw, 2, sw, 2
        end_routine

/* ---- A new call site starts out at IWRAM, which most of them use. */

        .macro  first_target name, target
        .globl  \name
        .equ    \name, \target
        .endm

        .irp    kind, u8, s8, u16, s16, u32
        first_target execute_load_\kind, execute_load_iwram_\kind
        .endr
        .irp    kind, u8, u16, u32
        first_target execute_store_\kind, execute_store_iwram_\kind
        .endr
        first_target execute_first_load32, execute_load_iwram_u32m
        first_target execute_aligned_load32, execute_load_iwram_u32a
        first_target execute_aligned_store32, execute_store_iwram_u32a
