// The eight DMA channels: their registers, and the transfers that $420B starts. A transfer holds
// the console's processor while it moves its bytes, 8 master cycles each, in pieces that end at
// each scanline event; HDMA comes between two pieces and ends the transfers of the channels that it
// uses. The per-line transfers are in hdma.h.
#pragma once

#include <array>
#include <cstdint>

#include "cores/snes/cpu/cpu.h"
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
    uint16_t IndirectAddress = 0; // the same register as ByteCount
    uint8_t IndirectBank = 0;
    bool SingleTransfer = false; // as an older state tells the line counter's top bit
    uint8_t HdmaLineCount = 0;   // the line counter, $43xA
    bool HdmaDoTransfer = false; // the next line sends data
    bool HdmaEnded = false;      // the table has ended in this frame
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

// Master cycles of a general transfer: each byte, each channel, and once for the whole, what it
// takes the DMA to take the bus, counted from the tick of its clock at which it does.
constexpr int32_t DMA_BYTE_CYCLES = 8;
constexpr int32_t DMA_CHANNEL_CYCLES = 8;
constexpr int32_t DMA_START_CYCLES = 12;

// The DMA's clock ticks once every 8 master cycles, counted from power-on, and HDMA begins on a
// tick. A line of 1364 cycles is not a whole number of ticks, so the ticks fall 4 cycles further
// on from one such line to the next. This is how far the current line began past a tick.
inline uint8_t DmaClockAtLineStart = 0;
constexpr int32_t DMA_CLOCK_TICK = 8;
constexpr uint8_t DMA_CLOCK_AT_RESET = 1; // its ticks fall between the processor's bus cycles

// Where the processor stopped when the transfers of $420B took the bus, at the end of its bus
// cycle after the write's: its phase on the processor's clock, in master cycles past the current
// line's start, modulo a period that each length of a bus cycle divides. The line's end moves it
// on.
inline uint8_t DmaProcessorPhase = 0;
constexpr int32_t PROCESSOR_CLOCK_PERIOD = 24;

// The line's end: the clock goes on by the line's length.
inline void pass_line_on_dma_clock(int32_t line_cycles)
{
    DmaClockAtLineStart = (DmaClockAtLineStart + line_cycles) & (DMA_CLOCK_TICK - 1);
    DmaProcessorPhase =
        (DmaProcessorPhase + PROCESSOR_CLOCK_PERIOD - line_cycles % PROCESSOR_CLOCK_PERIOD) %
        PROCESSOR_CLOCK_PERIOD;
}

// The first tick of the DMA's clock at or after a cycle of the current line.
inline int32_t next_dma_tick(int32_t cycle)
{
    return cycle + (-(cycle + DmaClockAtLineStart) & (DMA_CLOCK_TICK - 1));
}

// What a running channel reads. Each but the bus's is made when the channel begins.
enum DmaSource : uint8_t {
    DMA_FROM_BUS,
    DMA_FROM_SDD1,    // the decompressed stream
    DMA_FROM_SPC7110, // the data port's buffer
    DMA_FROM_SA1,     // characters converted from a bitmap in BW-RAM
    DMA_REFUSED,      // work RAM to work RAM: only the time passes
    DMA_SOURCE_COUNT,
};

// Where the transfers of $420B stand. Nothing runs while `channels` is 0; otherwise the lowest of
// them is the one that moves bytes, and the console's processor waits: CPU.Flags holds
// DMA_RUNNING_FLAG exactly while `channels` is not 0.
struct DmaProgress {
    uint8_t channels = 0; // what $420B still holds
    bool begun = false;   // the lowest has been charged and has its source
    DmaSource source = DMA_FROM_BUS;
    uint16_t sent = 0;   // by the lowest so far; its ByteCount holds what is left
    uint16_t offset = 0; // in the chip's data, for a chip's source
};

inline DmaProgress DmaQueue;

void MvxResetDMA();

// A write to $420B: starts the transfers once the processor has run its next bus cycle, and runs
// them to their end, with the scanline events that they pass at their moments; a frame's end,
// which the main loop must see, leaves the rest to it. Does nothing while a transfer writes it.
void start_dma(uint8_t channels);

// Runs the next piece, up to the next scanline event or the end. For the main loop, while the
// processor waits for a transfer that a frame's end came between; an SA-1 runs on meanwhile.
void continue_dma();

// The last transfer of $420B has ended, where the processor had stopped after `next.next`: its
// bus cycle after that begins on its own clock, in whole cycles of its length from the stop, and
// an interrupt that became due meanwhile is seen from then on. Leaves the cycle counter where
// `next.next` begins, which is charged after. Returns the time that the processor waited for its
// clock.
int32_t give_bus_back_after_dma(NextBusCycles next);

// HDMA takes these channels: a general transfer on them ends where it stands.
void end_dma_on(uint8_t channels);

// Finds the running channel's source again after a state load.
void resume_dma();

// The channel registers, $4300-$437F.
uint8_t read_dma_register(uint16_t address);
void write_dma_register(uint8_t byte, uint16_t address);

} // namespace snes
