// What a write to an I/O register sets in motion. Reads have no side effects: the owner of a
// register that changes by itself keeps `io_registers` current, and a write leaves there only the
// bits that a read shows.
#pragma once

#include <cstdint>

namespace gba {

// Why the code that made a write cannot simply go on.
enum cpu_alert : uint32_t {
    CPU_ALERT_NONE,
    CPU_ALERT_HALT,
    CPU_ALERT_SMC, // a DMA transfer overwrote translated code
    CPU_ALERT_IRQ, // an interrupt was requested, and may have been taken
};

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

// Sets the internal reference points of BG2 and BG3 from their registers.
void latch_affine_references();

} // namespace gba
