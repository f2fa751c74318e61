// The SPC7110: a window onto a large data ROM, a port that delivers decompressed graphics (see
// spc7110_packs.h), an arithmetic unit and, on some cartridges, a clock (spc7110_clock.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ruzidaze-common/utils/byte_order.h"

namespace snes {

enum Spc7110Register : uint16_t {
    SPC7110_DATA_PORT = 0x4800,
    SPC7110_TABLE = 0x4801, // 24 bits: where in the data ROM a directory of streams lies
    SPC7110_ENTRY = 0x4804,
    SPC7110_OFFSET = 0x4805,  // 16 bits: where in the stream to begin, in units
    SPC7110_COUNTER = 0x4809, // 16 bits
    SPC7110_OFFSET_ENABLE = 0x480B,
    SPC7110_STREAM_STATUS = 0x480C,

    SPC7110_ROM_PORT = 0x4810,
    SPC7110_ROM_POINTER = 0x4811, // 24 bits
    SPC7110_ROM_OFFSET = 0x4814,  // 16 bits
    SPC7110_ROM_STEP = 0x4816,    // 16 bits
    SPC7110_ROM_MODE = 0x4818,
    SPC7110_ROM_PORT_AT_OFFSET = 0x481A,

    SPC7110_DIVIDEND = 0x4820,   // 32 bits, of which the lower 16 are also the multiplicand
    SPC7110_MULTIPLIER = 0x4824, // 16 bits
    SPC7110_DIVISOR = 0x4826,    // 16 bits
    SPC7110_RESULT = 0x4828,     // 32 bits
    SPC7110_REMAINDER = 0x482C,  // 16 bits
    SPC7110_ALU_MODE = 0x482E,
    SPC7110_ALU_STATUS = 0x482F,

    SPC7110_RAM_CONTROL = 0x4830,
    SPC7110_BANKS = 0x4831, // the megabytes at $D0, $E0 and $F0
    SPC7110_LAST_BANK_REGISTER = 0x4834,

    SPC7110_CLOCK_SELECT = 0x4840,
    SPC7110_CLOCK_DATA = 0x4841,
    SPC7110_CLOCK_STATUS = 0x4842,
    SPC7110_REGISTERS_END = 0x4843,
};

struct Spc7110RegisterRange {
    uint16_t first;
    uint16_t last;
};

constexpr uint8_t SPC7110_READY = 0x80;     // in the three status registers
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

// Cleared at the start of every cartridge set-up.
inline Spc7110State s7r;

inline uint8_t &spc7110_register(uint16_t address)
{
    return s7r.registers[address - SPC7110_DATA_PORT];
}

// Where in the output buffer the requested part of the stream begins.
inline uint16_t spc7110_start_offset()
{
    return load_le16(&spc7110_register(SPC7110_OFFSET)) * s7r.unit_size;
}

// Counts bytes of the stream as read, and returns where in the output buffer they begin.
uint16_t take_spc7110_output(uint16_t count);

// The ready bit of a port changes with each read, which satisfies a wait for either value.
uint8_t read_spc7110_status(uint16_t address);

// Called by the map builder; loads the cartridge's graphics packs.
void MvxSpc7110Init();

// Called by every machine reset of an SPC7110 cartridge.
void MvxSpc7110Reset();

// The registers. Every read from $4800 to $5FFF arrives, and every write from $4800 on.
uint8_t MvxGetSPC7110(uint16_t address);
void MvxSetSPC7110(uint8_t byte, uint16_t address);

// Banks $D0-$FF: one byte, and the 64 KiB of its bank. Beyond the image they hold zeros.
uint8_t MvxGetSPC7110Byte(uint32_t address);
const uint8_t *Get7110BasePtr(uint32_t address);

// The record's share of a save state.
constexpr size_t SPC7110_STATE_SIZE = 65596;
void MvxSaveSPC7110State(std::span<uint8_t, SPC7110_STATE_SIZE> state);
void MvxLoadSPC7110State(std::span<const uint8_t, SPC7110_STATE_SIZE> state);

} // namespace snes
