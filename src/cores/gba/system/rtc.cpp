// Three rules here differ from the chip's and work only together: a data write goes to the control
// port while the ports are disabled, the bit sent to the game is merged into the control byte, and
// a finished read clears all ports.
#include "cores/gba/system/rtc.h"

#include "cores/gba/system/bits.h"
#include "cores/gba/system/gamepak.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/port.h"

#include <algorithm>
#include <initializer_list>

namespace gba {

rtc_record rtc;

namespace {

constexpr uint32_t FIRST_PORT_OFFSET = 0xC4;

// The pins, in the data and direction ports.
constexpr uint32_t PIN_CLOCK = 1;
constexpr uint32_t PIN_DATA = 2;
constexpr uint32_t PIN_SELECT = 4;

constexpr uint32_t CONTROL_ENABLE = 1;

enum : uint32_t {
    COMMAND_RESET = 0x60,
    COMMAND_WRITE_STATUS = 0x62,
    COMMAND_READ_STATUS = 0x63,
    COMMAND_READ_DATE_AND_TIME = 0x65,
    COMMAND_READ_TIME = 0x67,
};

constexpr uint32_t WRITE_MODE_STATUS = 2;
// The seven bytes of a full date and time.
constexpr uint32_t LONGEST_TRANSFER = 7;

constexpr uint32_t port_offset(uint32_t port)
{
    return FIRST_PORT_OFFSET + 2 * port;
}

// Keeps the low byte in the record and writes the whole halfword into the cartridge's page. The
// record's copy is what the protocol consults and what restore_rtc_mirrors puts back.
void set_port(uint32_t port, uint16_t value)
{
    uint8_t *page = gamepak_page_at(region_start(REGION_ROM));
    rtc.rtc_registers[port] = static_cast<uint8_t>(value);
    store(page, port_offset(port), value);
}

// The mirrors keep their values.
void clear_ports_and_idle()
{
    std::ranges::fill(rtc.rtc_registers, 0);
    rtc.rtc_state = rtc_phase::idle;
}

// Two decimal digits, one per nibble: 59 becomes 0x59. Holds for values up to 99.
constexpr uint32_t bcd(uint32_t value)
{
    return value / 10 << 4 | value % 10;
}

// Takes at most LONGEST_TRANSFER bytes. The bit count must already be 0, as run_command leaves it.
void begin_output(std::initializer_list<uint32_t> bytes)
{
    std::ranges::copy(bytes, rtc.rtc_data);
    rtc.rtc_data_bytes = bytes.size();
    rtc.rtc_state = rtc_phase::output_data;
}

void begin_time_output(bool with_date)
{
    // The clock is read once per command, so all bytes of a transfer belong to the same moment.
    const rtc_time now = Ombrel_LoadRTCTime();
    if (with_date) {
        begin_output({bcd(now.years_since_1900 % 100), bcd(now.month), bcd(now.day),
                      bcd(now.weekday), bcd(now.hour), bcd(now.minute), bcd(now.second)});
    } else {
        begin_output({bcd(now.hour), bcd(now.minute), bcd(now.second)});
    }
}

// After an unknown command the count stays negative, and the clock deaf, until a machine reset.
void run_command()
{
    if (rtc.rtc_command < COMMAND_RESET || rtc.rtc_command > COMMAND_READ_TIME)
        return;
    // The command counted down from 7 to -1, while the data phases count up from 0.
    rtc.rtc_bit_count = 0;

    switch (rtc.rtc_command) {
    case COMMAND_RESET:
        clear_ports_and_idle();
        break;
    case COMMAND_WRITE_STATUS:
        rtc.rtc_state = rtc_phase::input_data;
        rtc.rtc_data_bytes = 1;
        rtc.rtc_write_mode = WRITE_MODE_STATUS;
        break;
    case COMMAND_READ_STATUS:
        begin_output({rtc.rtc_status});
        break;
    case COMMAND_READ_DATE_AND_TIME:
    case COMMAND_READ_TIME:
        begin_time_output(rtc.rtc_command == COMMAND_READ_DATE_AND_TIME);
        break;
    }
}

// The command comes most significant bit first; data goes least significant bit first.
void receive_command_bit(uint32_t pins)
{
    if (!(pins & PIN_CLOCK) || rtc.rtc_bit_count < 0)
        return;
    // Bits are only ever ORed in, which is why write_data_port zeroes the command at its start.
    // For 0x65 the bits arrive as 0, 1, 1, 0, 0, 1, 0, 1, and the eighth takes the count to -1 and
    // runs the command.
    rtc.rtc_command |= uint32_t{(pins & PIN_DATA) != 0} << rtc.rtc_bit_count;
    if (--rtc.rtc_bit_count < 0)
        run_command();
}

// Signed, to compare with a bit count that can be negative.
int32_t transfer_bits()
{
    return static_cast<int32_t>(rtc.rtc_data_bytes * 8);
}

// A write with the clock low puts the current bit on the data pin; one with the clock high moves
// on to the next. A full date and time therefore ends at the 56th high write.
void send_data_bit(uint32_t pins)
{
    if (!(pins & PIN_CLOCK)) {
        const bool value = bit(rtc.rtc_data[rtc.rtc_bit_count / 8], rtc.rtc_bit_count % 8);
        // Replaces the pins that write_data_port has just stored. With the control byte at 1, a
        // set bit leaves 3 in the data port and a clear one leaves 1.
        set_port(RTC_DATA, (rtc.rtc_registers[RTC_CONTROL] & ~PIN_DATA) | (value ? PIN_DATA : 0));
    } else if (++rtc.rtc_bit_count == transfer_bits()) {
        // Only the record's ports are cleared, so the last bit can still be read from the page. As
        // this also clears the enable bit, the next data write goes to the control port.
        clear_ports_and_idle();
    }
}

void receive_data_bit(uint32_t pins)
{
    if (!(pins & PIN_CLOCK))
        return;
    uint32_t &byte = rtc.rtc_data[rtc.rtc_bit_count / 8];
    const uint32_t mask = 1u << rtc.rtc_bit_count % 8;
    // Sets or clears the bit, so whatever an earlier transfer left in the byte does not matter.
    byte = pins & PIN_DATA ? byte | mask : byte & ~mask;
    if (++rtc.rtc_bit_count < transfer_bits())
        return;
    rtc.rtc_state = rtc_phase::idle;
    // The status changes only after all eight bits are in; a transfer cut short leaves it alone.
    if (rtc.rtc_write_mode == WRITE_MODE_STATUS)
        rtc.rtc_status = rtc.rtc_data[0];
}

// Drives the whole protocol: each write to the data port may start a command or move one bit,
// depending on the phase and on who drives the data pin.
void write_data_port(uint16_t pins)
{
    if (rtc.rtc_state == rtc_phase::disabled)
        rtc.rtc_state = rtc_phase::idle;

    const uint32_t previous = rtc.rtc_registers[RTC_DATA];
    // While the stored select pin is low, the data pin keeps its stored value. After send_data_bit
    // has left 3 in the port, a write of 5 is stored as 7, so the bit sent is still there once the
    // clock is high.
    if (!(previous & PIN_SELECT))
        pins = (pins & ~PIN_DATA) | (previous & PIN_DATA);
    if (!(rtc.rtc_registers[RTC_CONTROL] & CONTROL_ENABLE))
        return set_port(RTC_CONTROL, pins);
    set_port(RTC_DATA, pins);

    // A set direction bit means the game outputs on that pin. In a data phase whose direction does
    // not match, the write is stored but no bit moves.
    const bool game_drives_data = rtc.rtc_registers[RTC_DIRECTION] & PIN_DATA;
    if (rtc.rtc_state == rtc_phase::command) {
        receive_command_bit(pins);
    } else if (rtc.rtc_state == rtc_phase::output_data && !game_drives_data) {
        send_data_bit(pins);
    } else if (rtc.rtc_state == rtc_phase::input_data && game_drives_data) {
        receive_data_bit(pins);
    } else if (rtc.rtc_state == rtc_phase::idle && previous == PIN_CLOCK &&
               pins == (PIN_CLOCK | PIN_SELECT)) {
        // Select rose while the clock stayed high, going from exactly 1 to exactly 5, which opens
        // a command. The count starts at 7 because the first bit is the most significant.
        rtc.rtc_state = rtc_phase::command;
        rtc.rtc_command = 0;
        rtc.rtc_bit_count = 7;
    }
}

} // namespace

// The count, command and data may stay stale, since each is set again before a new command uses
// it. The status byte is kept.
void reset_rtc()
{
    std::ranges::fill(rtc.rtc_registers, 0);
    rtc.rtc_state = rtc_phase::disabled;
}

void write_rtc(uint32_t offset, uint16_t value)
{
    if (offset == port_offset(RTC_DATA))
        write_data_port(value);
    else if (offset == port_offset(RTC_DIRECTION))
        set_port(RTC_DIRECTION, value);
    else if (offset == port_offset(RTC_CONTROL))
        set_port(RTC_CONTROL, value);
}

void restore_rtc_mirrors(uint8_t *page)
{
    // Until the game first writes the data port, the page keeps the bytes it was loaded with at
    // these offsets.
    if (rtc.rtc_state == rtc_phase::disabled)
        return;
    for (uint32_t port = 0; port < RTC_PORT_COUNT; ++port)
        store<uint16_t>(page, port_offset(port), rtc.rtc_registers[port]);
}

// Tells whether a record's phase, length and count fit together, so that the bit functions stay
// within `rtc_data`: at most 7 bytes means a count of at most 55 and an index of at most 6.
bool rtc_state_is_possible()
{
    if (rtc.rtc_state > rtc_phase::input_data || rtc.rtc_data_bytes > LONGEST_TRANSFER)
        return false;
    // A count of -1 is legitimate here: it is what an unknown command leaves behind.
    if (rtc.rtc_state == rtc_phase::command)
        return rtc.rtc_bit_count >= -1 && rtc.rtc_bit_count < 8;
    // A data phase with a length of 0 fails, as no count is both at least 0 and below 0.
    return rtc.rtc_state < rtc_phase::command ||
           (rtc.rtc_bit_count >= 0 && rtc.rtc_bit_count < transfer_bits());
}

} // namespace gba
