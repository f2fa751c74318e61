// The two controller ports: pads, multitap, mouse and super scope, as a game reads them through
// the automatic read at V-blank or bit by bit through $4016 and $4017.
#pragma once

#include <cstdint>

namespace snes {

// Plugs in the devices that Settings.ControllerOption chooses, or the next allowed ones.
void connect_controllers();

// Moves on to the next kind of device that the cartridge allows.
void MvxNextController();

// Forgets what the devices last reported and how far they have been read.
void reset_controllers();

// Reads the host's devices and, if it is enabled, performs the automatic read. Once a frame.
void MvxUpdateJoypads();

// The write to $4016, before the byte reaches the register shadow.
void write_pad_strobe(uint8_t byte);

// The read of $4016 (port 0) or $4017 (port 1).
uint8_t read_pad_port(unsigned port);

} // namespace snes
