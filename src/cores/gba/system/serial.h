// The serial port, with nothing plugged in. A transfer in normal mode on the internal clock shifts
// its bits out at the chosen rate and reads ones back; one on an outside clock never ends. There is
// no link to another console: in the other modes the registers keep what the console keeps with
// nothing at the other end, and no transfer ends.
#pragma once

#include <cstdint>

namespace gba {

// A state holds the whole record.
struct serial_record {
    uint32_t cycles_left; // of the transfer under way; 0 when there is none
};
extern serial_record serial_port;

void reset_serial();

// A write of SIOCNT.
void serial_control_write(uint16_t value);

// Writes of SIODATA32 (SIOMULTI0 and SIOMULTI1) and SIODATA8, and of RCNT.
void serial_data_write(uint32_t offset, uint16_t value);
void serial_lines_write(uint16_t value);

// Shows the end of a transfer that has ended by the running cycle. Its interrupt comes at the end
// of the slice, which ends there.
void show_serial_state();

// Advancing runs at every slice's end, in line where no transfer is under way.
uint32_t advance_serial_transfer(uint32_t cycles);

// Lets `cycles` pass. Returns the interrupts that a finished transfer requests.
inline uint32_t advance_serial(uint32_t cycles)
{
    return serial_port.cycles_left == 0 ? 0 : advance_serial_transfer(cycles);
}

// The cycles to the end of the transfer under way, or `limit` if that is sooner or none is.
inline uint32_t cycles_to_serial_end(uint32_t limit)
{
    const uint32_t left = serial_port.cycles_left;
    return left == 0 || left > limit ? limit : left;
}

// Takes up a transfer that a state written before the port's record left under way, from its
// start.
void resume_serial();

bool serial_state_is_possible();

} // namespace gba
