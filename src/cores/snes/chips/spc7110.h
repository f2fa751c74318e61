// The SPC7110: a window onto a large data ROM, a port that delivers decompressed graphics, an
// arithmetic unit and, on some cartridges, a clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace snes {

enum Spc7110Register : uint16_t {
    SPC7110_DATA_PORT = 0x4800,
    SPC7110_OFFSET = 0x4805,  // 16 bits
    SPC7110_COUNTER = 0x4809, // 16 bits
    SPC7110_RAM_CONTROL = 0x4830,
    SPC7110_REGISTERS_END = 0x4843,
};

struct Spc7110RegisterRange {
    uint16_t first;
    uint16_t last;
};

constexpr uint8_t SPC7110_PORT_BANK = 0x50; // every address of it reads the data port

struct Spc7110State {
    std::array<uint8_t, SPC7110_REGISTERS_END - SPC7110_DATA_PORT> registers{};
    uint8_t unit_size = 0;
    uint8_t written_mask = 0;
    uint8_t offset_written = 0;
    uint32_t data_start = 0; // these two describe the cartridge: a state load leaves them alone
    uint32_t data_size = 0;
    uint16_t output_position = 0;
    std::array<uint8_t, 0x10000> output_buffer{};
};

struct Spc7110Clock {
    std::array<uint8_t, 16> digits{};
    int16_t index = 0; // -1 to 15
    uint8_t command = 0;
    bool selected = false;
    uint32_t last_time = 0;
};

// Both are cleared at the start of every cartridge set-up.
inline Spc7110State s7r;
inline Spc7110Clock rtc_f9;

inline uint8_t &spc7110_register(uint16_t address)
{
    return s7r.registers[address - SPC7110_DATA_PORT];
}

// Called by the map builder; loads the cartridge's graphics packs.
void MvxSpc7110Init();

// Called by every machine reset of an SPC7110 cartridge.
void MvxSpc7110Reset();

// Set while packs are loaded; frees them and clears itself. Called before a load and at shut-down.
inline void (*CleanUp7110)() = nullptr;

// The registers. Every read from $4800 to $5FFF arrives, but only the writes that the chip decodes.
uint8_t MvxGetSPC7110(uint16_t address);
void MvxSetSPC7110(uint8_t byte, uint16_t address);

// Banks $D0-$FF: one byte, and offset 0 of the bank, with 64 KiB of the ROM area behind it.
uint8_t MvxGetSPC7110Byte(uint32_t address);
uint8_t *Get7110BasePtr(uint32_t address);

// The clock. Its file is read and written together with the battery file.
void MvxUpdateRTC();
bool MvxLoadSPC7110RTC(Spc7110Clock &clock);
bool MvxSaveSPC7110RTC(const Spc7110Clock &clock);

// The two records as they are stored. The clock's form is also that of its file.
constexpr size_t SPC7110_STATE_SIZE = 65596;
constexpr size_t SPC7110_CLOCK_SIZE = 24;
void MvxSaveSPC7110State(std::span<uint8_t, SPC7110_STATE_SIZE> state);
void MvxLoadSPC7110State(std::span<const uint8_t, SPC7110_STATE_SIZE> state);
void store_spc7110_clock(Spc7110Clock clock, std::span<uint8_t, SPC7110_CLOCK_SIZE> stored);
Spc7110Clock load_spc7110_clock(std::span<const uint8_t, SPC7110_CLOCK_SIZE> stored);

} // namespace snes
