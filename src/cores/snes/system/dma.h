// The eight DMA channels: their registers, and the transfers that $420B starts. A transfer
// happens at once and is charged afterwards. The per-line transfers are in hdma.h.
#pragma once

#include <array>
#include <cstdint>

#include "cores/snes/system/registers.h"

namespace snes {

constexpr unsigned DMA_CHANNEL_COUNT = 8;
constexpr uint8_t DMA_MODE_COUNT = 8;
constexpr uint8_t DMA_MODE_UNSET = 0xFF; // after a reset: nothing is sent
constexpr uint8_t HDMA_REPEAT = 0x80;    // beside a line count: new data on each line

// A channel's registers, from $4300 + 16 x channel.
enum DmaRegister : uint8_t {
    DMA_CONTROL,
    DMA_B_ADDRESS,
    DMA_A_ADDRESS_LOW,
    DMA_A_ADDRESS_HIGH,
    DMA_A_BANK,
    DMA_COUNT_LOW,
    DMA_COUNT_HIGH,
    DMA_INDIRECT_BANK,
    DMA_TABLE_LOW,
    DMA_TABLE_HIGH,
    DMA_LINE_COUNT,
    DMA_SPARE,
    DMA_SPARE_MIRROR = 0xF,
};

constexpr uint16_t dma_register(unsigned channel, DmaRegister which)
{
    return DMA_REGISTERS + 16 * channel + which;
}

struct DmaChannel {
    bool ToCpu = false; // from the B bus to the A bus
    bool FixedAddress = false;
    bool Decrement = false;
    uint8_t TransferMode = 0; // below DMA_MODE_COUNT, or DMA_MODE_UNSET
    uint8_t ABank = 0;
    uint16_t AAddress = 0; // for HDMA, the start of the table
    uint8_t BAddress = 0;
    uint16_t ByteCount = 0; // 0 stands for 65536

    // HDMA
    uint16_t TableAddress = 0;
    bool Indirect = false;
    uint16_t IndirectAddress = 0;
    uint8_t IndirectBank = 0;
    bool SingleTransfer = false; // data is sent on a block's first line only
    uint8_t HdmaLineCount = 0;
    bool HdmaFirstLine = false;
};

inline std::array<DmaChannel, DMA_CHANNEL_COUNT> DMA;

// For each mode, the B-bus registers that four successive bytes go to, relative to BAddress.
inline constexpr uint8_t DMA_PATTERNS[DMA_MODE_COUNT][4] = {
    {0, 0, 0, 0}, {0, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1},
    {0, 1, 2, 3}, {0, 1, 0, 1}, {0, 0, 0, 0}, {0, 0, 1, 1},
};

// The register of a transfer's byte number `index`. The channel's mode must have been set.
inline uint16_t b_bus_register(const DmaChannel &channel, unsigned index)
{
    return B_BUS + ((channel.BAddress + DMA_PATTERNS[channel.TransferMode][index % 4]) & 0xFF);
}

void MvxResetDMA();

// Runs one channel's transfer to its end, then lets the sound processor and the scanline events
// catch up. Does nothing while another transfer runs.
void MvxDoDMA(unsigned channel);

// The channel registers, $4300-$437F.
uint8_t read_dma_register(uint16_t address);
void write_dma_register(uint8_t byte, uint16_t address);

} // namespace snes
