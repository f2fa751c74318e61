// The S-RTC clock: digits are read at $2800 and commands written at $2801. Its state travels in
// the battery file, behind the RAM image.
#pragma once

#include <cstdint>

namespace snes {

constexpr uint16_t SRTC_READ_PORT = 0x2800;
constexpr uint16_t SRTC_WRITE_PORT = 0x2801;
constexpr uint32_t SRTC_TRAILER_SIZE = 25;

uint8_t MvxGetSRTC(uint16_t address);
void MvxSetSRTC(uint8_t byte, uint16_t address);

// Puts the port into read mode, before the first digit. Called by every machine reset.
void MvxResetSRTC();

// Forgets the time as well.
void MvxHardResetSRTC();

// Write and read the trailer at SaveRam + save_ram_size(). They are called only where it fits.
void MvxSRTCPreSaveState();
void MvxSRTCPostLoadState();

} // namespace snes
