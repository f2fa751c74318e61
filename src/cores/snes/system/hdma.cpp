#include "cores/snes/system/hdma.h"

#include "cores/snes/system/bus.h"
#include "cores/snes/system/dma.h"
#include "cores/snes/system/ppu_registers.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr int32_t HDMA_OVERHEAD_CYCLES = 18;
constexpr int32_t INDIRECT_LOAD_CYCLES = 32;
constexpr uint8_t HDMA_ModeByteCounts[DMA_MODE_COUNT] = {1, 2, 2, 4, 4, 4, 2, 4};
constexpr uint16_t FIXED_OAM_ADDRESS = 0x10C;
constexpr uint32_t BANK_SIZE = 0x10000;

// Where a channel's data comes from, looked up once for each block of its table.
struct DataSource {
    BusRun run;
    uint16_t bytes_sent = 0;
};

std::array<DataSource, DMA_CHANNEL_COUNT> HDMAMemPointers;

uint32_t table_address(const DmaChannel &channel)
{
    return channel.ABank << 16 | channel.TableAddress;
}

void end_channel(unsigned number)
{
    DmaChannel &channel = DMA[number];
    channel.IndirectAddress += HDMAMemPointers[number].bytes_sent;
    set_shadow_word(dma_register(number, DMA_COUNT_LOW), channel.IndirectAddress);
}

// Reads the next entry of the table. False when the channel ends there.
bool start_block(unsigned number)
{
    DmaChannel &channel = DMA[number];
    const uint8_t header = bus_read(table_address(channel)); // HDMA's reads charge nothing
    // A header of exactly $80 is 128 lines without repetition.
    channel.SingleTransfer = header <= HDMA_REPEAT;
    channel.HdmaLineCount = channel.SingleTransfer ? header : header - HDMA_REPEAT;
    if (header == 0 || B_BUS + channel.BAddress == VMDATAL) {
        end_channel(number);
        return false;
    }

    channel.HdmaFirstLine = true;
    ++channel.TableAddress;
    if (channel.Indirect) {
        CPU.Cycles += INDIRECT_LOAD_CYCLES;
        channel.IndirectBank = shadow(dma_register(number, DMA_INDIRECT_BANK));
        channel.IndirectAddress = MvxGetWord(table_address(channel));
        channel.TableAddress += 2;
    }
    forget_hdma_source(number);
    return true;
}

bool find_data(DmaChannel &channel, DataSource &source)
{
    if (!channel.Indirect) {
        channel.IndirectBank = channel.ABank;
        channel.IndirectAddress = channel.TableAddress;
    }
    source.run = memory_run(channel.IndirectBank << 16 | channel.IndirectAddress);
    source.bytes_sent = 0;
    return source.run.has_memory();
}

// From byte `i` of a line on, where host memory holds the line's bytes in a row: the pattern is
// known, so each pair of bytes for one register goes in one call.
template <uint8_t mode, unsigned i>
[[gnu::always_inline]] inline void send_from(const uint8_t *bytes, uint8_t b_address)
{
    constexpr unsigned count = HDMA_ModeByteCounts[mode];
    if constexpr (i < count) {
        constexpr const uint8_t *pattern = DMA_PATTERNS[mode];
        const uint16_t address = B_BUS + ((b_address + pattern[i]) & 0xFF);
        if constexpr (i + 1 < count && pattern[i + 1] == pattern[i]) {
            MvxSetPPUTwice(bytes + i, address);
            send_from<mode, i + 2>(bytes, b_address);
        } else {
            MvxSetPPU(bytes[i], address);
            send_from<mode, i + 1>(bytes, b_address);
        }
    }
}

template <uint8_t mode> void send_in_a_row(const uint8_t *bytes, uint8_t b_address)
{
    send_from<mode, 0>(bytes, b_address);
}

constexpr std::array<void (*)(const uint8_t *, uint8_t), DMA_MODE_COUNT> SEND_IN_A_ROW = {
    send_in_a_row<0>, send_in_a_row<1>, send_in_a_row<2>, send_in_a_row<3>,
    send_in_a_row<4>, send_in_a_row<5>, send_in_a_row<6>, send_in_a_row<7>,
};

// A line whose bytes do not all lie in a row in host memory: battery RAM, or the end of a bank.
[[gnu::noinline]] void send_apart(BusRun &run, uint8_t mode, uint8_t b_address)
{
    const unsigned count = HDMA_ModeByteCounts[mode];
    const uint8_t *pattern = DMA_PATTERNS[mode];
    for (unsigned i = 0; i < count; ++i, ++run.offset) {
        const uint16_t address = B_BUS + ((b_address + pattern[i]) & 0xFF);
        // Two bytes for one register lie side by side, unless the bank ends between them.
        if (i + 1 < count && pattern[i + 1] == pattern[i] && is_host_memory(run.entry) &&
            run.offset != 0xFFFF) {
            MvxSetPPUTwice(run_byte(run), address);
            ++i;
            ++run.offset;
        } else {
            MvxSetPPU(*run_byte(run), address);
        }
    }
}

void send_line(DmaChannel &channel, DataSource &source)
{
    if (SNESGameFixes.HdmaResetsOam && B_BUS + channel.BAddress == OAMDATA) {
        PPU.OamByteFlip = 0;
        PPU.OamAddress = FIXED_OAM_ADDRESS;
    }
    channel.HdmaFirstLine = false;
    if (channel.TransferMode == DMA_MODE_UNSET)
        return;

    // Read once, since the compiler cannot know that the register writes leave the channel alone.
    const uint8_t mode = channel.TransferMode;
    const unsigned count = HDMA_ModeByteCounts[mode];
    const uint8_t b_address = channel.BAddress;
    CPU.Cycles += count * SLOW_CYCLE;
    BusRun &run = source.run;
    if (is_host_memory(run.entry) && run.offset <= BANK_SIZE - count) [[likely]] {
        SEND_IN_A_ROW[mode](run_byte(run), b_address);
        run.offset += count;
    } else {
        send_apart(run, mode, b_address);
    }
    source.bytes_sent += count;
    channel.IndirectAddress += count;
    if (!channel.Indirect)
        channel.TableAddress += count;
}

// False when the channel has ended.
bool serve_channel(unsigned number)
{
    DmaChannel &channel = DMA[number];
    DataSource &source = HDMAMemPointers[number];
    CPU.Cycles += SLOW_CYCLE;
    if (channel.HdmaLineCount == 0 && !start_block(number))
        return false;
    if (!source.run.has_memory() && !find_data(channel, source))
        return false;
    if (channel.HdmaFirstLine || !channel.SingleTransfer)
        send_line(channel, source);
    --channel.HdmaLineCount;
    return true;
}

} // namespace

void MvxStartHDMA()
{
    IPPU.HdmaChannels = shadow(HDMAEN);
    IPPU.HdmaStarted = true;
    HDMAMemPointers = {};
    end_dma_on(IPPU.HdmaChannels);
    if (IPPU.HdmaChannels != 0)
        CPU.Cycles += HDMA_OVERHEAD_CYCLES;
    for (unsigned number = 0; number < DMA_CHANNEL_COUNT; ++number) {
        if (!(IPPU.HdmaChannels & (1 << number)))
            continue;
        DmaChannel &channel = DMA[number];
        channel.HdmaFirstLine = true;
        channel.HdmaLineCount = 0;
        channel.TableAddress = channel.AAddress;
        CPU.Cycles += SLOW_CYCLE + (channel.Indirect ? INDIRECT_LOAD_CYCLES : 0);
    }
}

uint8_t MvxDoHDMA(uint8_t channels)
{
    if (DmaQueue.channels & channels)
        end_dma_on(channels);
    CPU.InDma = true;
    CPU.Cycles += HDMA_OVERHEAD_CYCLES;
    for (unsigned number = 0; channels >> number; ++number) {
        if ((channels & (1 << number)) && !serve_channel(number))
            channels &= ~(1 << number);
    }
    CPU.InDma = false;
    return channels;
}

void forget_hdma_source(unsigned channel)
{
    HDMAMemPointers[channel] = {};
}

} // namespace snes
