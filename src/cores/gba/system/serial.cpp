#include "cores/gba/system/serial.h"

#include "cores/gba/system/bits.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/timing.h"

#include <algorithm>

namespace gba {

serial_record serial_port;

namespace {

constexpr uint16_t SIOCNT_INTERNAL_CLOCK = 0x0001;
constexpr uint16_t SIOCNT_FAST_CLOCK = 0x0002; // 2 MHz rather than 256 KHz
constexpr uint16_t SIOCNT_SI_HIGH = 0x0004;    // the input line, pulled up when nothing is there
constexpr uint16_t SIOCNT_UART_RECEIVE_EMPTY = 0x0020;
constexpr uint16_t SIOCNT_START = 0x0080;
constexpr uint16_t SIOCNT_WORDS = 0x1000; // 32 bits a transfer rather than 8
constexpr uint16_t SIOCNT_NOT_NORMAL = 0x2000;
constexpr uint16_t SIOCNT_IRQ = 0x4000;
// The status bits of the other modes (the multiplayer ID and error, the UART's flags) read as 0,
// as nothing is there; bit 15 does not exist.
constexpr uint16_t SIOCNT_KEPT = 0x7F8F;

constexpr uint16_t RCNT_GENERAL_PURPOSE = 0x8000;
constexpr uint16_t RCNT_JOY_BUS = 0x4000; // with RCNT_GENERAL_PURPOSE
constexpr uint16_t RCNT_KEPT = 0xC1FF;    // the four lines, their directions and the interrupt
// The lines that read as 0 while the port shifts in normal mode, and in the joy bus mode.
constexpr uint16_t RCNT_NORMAL_LOW = 0x000A;
constexpr uint16_t RCNT_JOY_BUS_LOW = 0x0003;

enum serial_mode {
    SERIAL_NORMAL_8,
    SERIAL_NORMAL_32,
    SERIAL_MULTIPLAYER,
    SERIAL_UART,
    SERIAL_GENERAL_PURPOSE,
    SERIAL_JOY_BUS,
};

serial_mode mode_of(uint16_t control, uint16_t rcnt)
{
    if (rcnt & RCNT_GENERAL_PURPOSE)
        return rcnt & RCNT_JOY_BUS ? SERIAL_JOY_BUS : SERIAL_GENERAL_PURPOSE;
    return static_cast<serial_mode>(field(control, 12, 2));
}

serial_mode current_mode()
{
    return mode_of(io16(REG_SIOCNT), io16(REG_RCNT));
}

constexpr uint32_t SLOW_BIT_CYCLES = CPU_CLOCK / 262144;
constexpr uint32_t FAST_BIT_CYCLES = CPU_CLOCK / 2097152;

// The port begins to shift this many cycles after the write that starts it, as a timer begins to
// count: its end comes that much later than its bits' time from the write.
constexpr uint32_t START_DELAY = 2;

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
    serial_port.cycles_left = from + length;
    shorten_slice(serial_port.cycles_left);
}

// What a finished transfer leaves. Nothing drives the input line, so every bit shifted in is a one.
void show_end()
{
    uint16_t &control = io16(REG_SIOCNT);
    control &= ~SIOCNT_START;
    if (control & SIOCNT_WORDS) {
        io16(REG_SIODATA32) = 0xFFFF;
        io16(REG_SIODATA32 + 2) = 0xFFFF;
    } else {
        io16(REG_SIODATA8) = 0x00FF;
    }
}

} // namespace

void reset_serial()
{
    serial_port.cycles_left = 0;
}

void serial_control_write(uint16_t value)
{
    const bool starts = shifts_by_itself(value) && !(io16(REG_SIOCNT) & SIOCNT_START);
    const bool is_uart = mode_of(value, io16(REG_RCNT)) == SERIAL_UART;
    io16(REG_SIOCNT) =
        (value & SIOCNT_KEPT) | SIOCNT_SI_HIGH | (is_uart ? SIOCNT_UART_RECEIVE_EMPTY : 0);
    if (!(value & SIOCNT_START))
        serial_port.cycles_left = 0;
    else if (starts)
        start(transfer_cycles(value), slice_cycles_used() + START_DELAY);
}

void serial_data_write(uint32_t offset, uint16_t value)
{
    const serial_mode mode = current_mode();
    if (offset == REG_SIODATA8)
        io16(offset) = mode == SERIAL_UART ? 0 : value; // the UART has received nothing
    else
        io16(offset) = mode == SERIAL_NORMAL_32 ? value : 0; // or no other console's data
}

void serial_lines_write(uint16_t value)
{
    uint16_t kept = value & RCNT_KEPT;
    const serial_mode mode = mode_of(io16(REG_SIOCNT), value);
    if (mode == SERIAL_JOY_BUS)
        kept &= ~RCNT_JOY_BUS_LOW;
    else if (mode == SERIAL_NORMAL_8 || mode == SERIAL_NORMAL_32)
        kept &= ~RCNT_NORMAL_LOW;
    io16(REG_RCNT) = kept;
}

void show_serial_state()
{
    if (serial_port.cycles_left != 0 && serial_port.cycles_left <= slice_cycles_used())
        show_end();
}

uint32_t advance_serial_transfer(uint32_t cycles)
{
    if (serial_port.cycles_left > cycles) {
        serial_port.cycles_left -= cycles;
        return 0;
    }
    serial_port.cycles_left = 0;
    show_end();
    return io16(REG_SIOCNT) & SIOCNT_IRQ ? IRQ_SERIAL : 0;
}

bool serial_state_is_possible()
{
    return serial_port.cycles_left <= transfer_cycles(SIOCNT_WORDS) + START_DELAY;
}

void resume_serial()
{
    serial_port.cycles_left = 0;
    if (shifts_by_itself(io16(REG_SIOCNT)))
        start(transfer_cycles(io16(REG_SIOCNT)), 0);
}

} // namespace gba
