#include "cores/gba/system/serial.h"

#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/timing.h"

#include <algorithm>

namespace gba {
namespace {

constexpr uint16_t SIOCNT_INTERNAL_CLOCK = 0x0001;
constexpr uint16_t SIOCNT_FAST_CLOCK = 0x0002; // 2 MHz rather than 256 KHz
constexpr uint16_t SIOCNT_SI_HIGH = 0x0004;    // the input line, pulled up when nothing is there
constexpr uint16_t SIOCNT_START = 0x0080;
constexpr uint16_t SIOCNT_WORDS = 0x1000; // 32 bits a transfer rather than 8
constexpr uint16_t SIOCNT_NOT_NORMAL = 0x2000;
constexpr uint16_t SIOCNT_IRQ = 0x4000;
constexpr uint16_t RCNT_GENERAL_PURPOSE = 0x8000;

constexpr uint32_t SLOW_BIT_CYCLES = CPU_CLOCK / 262144;
constexpr uint32_t FAST_BIT_CYCLES = CPU_CLOCK / 2097152;

uint32_t cycles_left; // of the transfer under way; 0 when there is none

bool shifts_by_itself(uint16_t control)
{
    return (control & (SIOCNT_START | SIOCNT_INTERNAL_CLOCK | SIOCNT_NOT_NORMAL)) ==
               (SIOCNT_START | SIOCNT_INTERNAL_CLOCK) &&
           !(io16(REG_RCNT) & RCNT_GENERAL_PURPOSE);
}

uint32_t transfer_cycles(uint16_t control)
{
    const uint32_t bits = control & SIOCNT_WORDS ? 32 : 8;
    return bits * (control & SIOCNT_FAST_CLOCK ? FAST_BIT_CYCLES : SLOW_BIT_CYCLES);
}

void start(uint32_t length, uint32_t from)
{
    cycles_left = from + length;
    shorten_slice(cycles_left);
}

} // namespace

void reset_serial()
{
    cycles_left = 0;
}

void serial_control_write(uint16_t value)
{
    const bool starts = shifts_by_itself(value) && !(io16(REG_SIOCNT) & SIOCNT_START);
    io16(REG_SIOCNT) = value | SIOCNT_SI_HIGH;
    if (!(value & SIOCNT_START))
        cycles_left = 0;
    else if (starts)
        start(transfer_cycles(value), slice_cycles_used());
}

uint32_t advance_serial(uint32_t cycles)
{
    if (cycles_left == 0)
        return 0;
    if (cycles_left > cycles) {
        cycles_left -= cycles;
        return 0;
    }
    cycles_left = 0;
    uint16_t &control = io16(REG_SIOCNT);
    control &= ~SIOCNT_START;
    // Nothing drives the input line, so every bit shifted in is a one.
    if (control & SIOCNT_WORDS) {
        io16(REG_SIODATA32) = 0xFFFF;
        io16(REG_SIODATA32 + 2) = 0xFFFF;
    } else {
        io16(REG_SIODATA8) = 0x00FF;
    }
    return control & SIOCNT_IRQ ? IRQ_SERIAL : 0;
}

uint32_t cycles_to_serial_end(uint32_t limit)
{
    return cycles_left == 0 ? limit : std::min(limit, cycles_left);
}

void resume_serial()
{
    cycles_left = 0;
    if (shifts_by_itself(io16(REG_SIOCNT)))
        start(transfer_cycles(io16(REG_SIOCNT)), 0);
}

} // namespace gba
