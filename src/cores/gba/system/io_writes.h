// What a write to an I/O register sets in motion. Reads have no side effects: the owner of a
// register that changes by itself keeps `io_registers` current, and a read shows only the bits of
// `io_read_masks`.
#pragma once

#include "cores/gba/system/bits.h"
#include "cores/gba/system/io_registers.h"

#include <array>
#include <cstdint>

namespace gba {

// Why the code that made a write cannot simply go on.
enum cpu_alert : uint32_t {
    CPU_ALERT_NONE,
    CPU_ALERT_HALT,
    CPU_ALERT_SMC, // a DMA transfer overwrote translated code
    CPU_ALERT_IRQ, // an interrupt was requested, and may have been taken
    CPU_ALERT_DMA, // a transfer waits for the instruction after the store (dma.h)
};

// Of two alerts, the one whose handling also does what the other asks: every one of them has the
// code looked up afresh, and a halt stops it first.
constexpr cpu_alert graver_alert(cpu_alert first, cpu_alert second)
{
    if (first == CPU_ALERT_HALT || second == CPU_ALERT_HALT)
        return CPU_ALERT_HALT;
    return first > second ? first : second;
}

// The gravest of the alerts whose bits, 1 << alert, are set in `alerts`: those of the writes of a
// transfer, which start others at once, never with CPU_ALERT_DMA.
constexpr cpu_alert gravest_alert(uint32_t alerts)
{
    if (alerts & 1u << CPU_ALERT_HALT)
        return CPU_ALERT_HALT;
    if (alerts & 1u << CPU_ALERT_IRQ)
        return CPU_ALERT_IRQ;
    return alerts & 1u << CPU_ALERT_SMC ? CPU_ALERT_SMC : CPU_ALERT_NONE;
}

// `offset` is below IO_REGISTER_FILE_SIZE and a multiple of the width.
cpu_alert write_io_register8(uint32_t offset, uint8_t value);
cpu_alert write_io_register16(uint32_t offset, uint16_t value);
cpu_alert write_io_register32(uint32_t offset, uint32_t value);

template <typename Unit> cpu_alert write_io_register(uint32_t offset, Unit value)
{
    if constexpr (sizeof(Unit) == 1)
        return write_io_register8(offset, value);
    else if constexpr (sizeof(Unit) == 2)
        return write_io_register16(offset, value);
    else
        return write_io_register32(offset, value);
}

// For each halfword of the register file, the bits that a write stores (all of them), or
// IO_STORE_HAS_EFFECT when a write does more than store them. Indexed by byte offset, and aligned
// for words.
constexpr uint16_t IO_STORE_HAS_EFFECT = 0;
alignas(4) extern const std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> io_store_rules;

inline uint16_t io_store_rule(uint32_t offset)
{
    return load<uint16_t>(io_store_rules.data(), offset);
}

// The same for halfwords that a block transfer writes one after another, in which the green swap,
// the reference points of BG2 and BG3 and wave RAM only store: what their writes set in motion
// depends only on what the run leaves in them, and is done once it is over, by
// finish_register_run().
alignas(4) extern const std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> io_run_rules;

// For each halfword, how many from it on only store by the rules of a run, up to the next with an
// effect or the end.
extern const std::array<uint16_t, IO_REGISTER_FILE_SIZE / 2> io_plain_halfwords;

// The writers of the registers with effects.
using io_register_writer = cpu_alert (*)(uint32_t offset, uint16_t value);
extern const std::array<io_register_writer, IO_REGISTER_FILE_SIZE / 2> io_register_writers;

// write_io_register16 in line, for the loops of DMA.
inline cpu_alert write_io_effect(uint32_t offset, uint16_t value)
{
    return io_register_writers[offset / 2](offset, value);
}

// The same as write_io_register16 and write_io_register32, with the many registers that only
// store done in line: what a block of writes by DMA costs is then what their effects cost.
inline cpu_alert write_io_halfword(uint32_t offset, uint16_t value)
{
    const uint16_t rule = io_store_rule(offset);
    if (rule == IO_STORE_HAS_EFFECT) [[unlikely]]
        return write_io_effect(offset, value);
    io16(offset) = value & rule;
    return CPU_ALERT_NONE;
}

inline cpu_alert write_io_word(uint32_t offset, uint32_t value)
{
    const uint16_t low = io_store_rule(offset);
    const uint16_t high = io_store_rule(offset + 2);
    if (low == IO_STORE_HAS_EFFECT || high == IO_STORE_HAS_EFFECT) [[unlikely]]
        return write_io_register32(offset, value);
    io16(offset) = value & low;
    io16(offset + 2) = value >> 16 & high;
    return CPU_ALERT_NONE;
}

// Sets the internal reference points of BG2 and BG3 from their registers.
void latch_affine_references();

// After a run of halfwords from `first` up to `end` by the rules of a run, which found the green
// swap's bit as `swapped_before`.
void finish_register_run(uint32_t first, uint32_t end, bool swapped_before);

} // namespace gba
