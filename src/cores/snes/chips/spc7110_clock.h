// The clock of some SPC7110 cartridges: sixteen registers of one digit each, behind a serial port
// at $4840-$4842. It follows the host's time, and has a file of its own beside the image.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ruzidaze-common/file/file_replace.h"

namespace snes {

struct Spc7110Clock {
    std::array<uint8_t, 16> digits{};
    int16_t index = 0; // -1 to 15
    uint8_t command = 0;
    bool selected = false;
    uint32_t last_time = 0; // 0 until the clock has first counted
};

// Cleared at the start of every cartridge set-up.
inline Spc7110Clock rtc_f9;

uint8_t read_spc7110_clock(uint16_t address);
void write_spc7110_clock(uint8_t byte, uint16_t address);

// Brings the digits up to the host's time, unless the clock stands.
void MvxUpdateRTC();

// The record as it is stored, in a save state and in the clock's file.
constexpr size_t SPC7110_CLOCK_SIZE = 24;
void store_spc7110_clock(Spc7110Clock clock, std::span<uint8_t, SPC7110_CLOCK_SIZE> stored);
Spc7110Clock load_spc7110_clock(std::span<const uint8_t, SPC7110_CLOCK_SIZE> stored);

// The file is read and written together with the battery file. One of another size counts as
// missing, which leaves the record alone. The first of a series of failed writes is reported.
bool MvxLoadSPC7110RTC(Spc7110Clock &clock);
bool MvxSaveSPC7110RTC(const Spc7110Clock &clock, file_durability durability);

} // namespace snes
