#include "cores/snes/system/hdma.h"

#include <array>

#include "cores/snes/system/bus.h"
#include "cores/snes/system/dma.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/ppu_registers.h"
#include "cores/snes/system/ppu_state.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr int32_t HDMA_START_CYCLES = 10;
constexpr int32_t INDIRECT_ADDRESS_CYCLES = 16;
constexpr int32_t B_BUS_READ_EFFECT = 4; // halfway through the byte's cycles
constexpr uint8_t HDMA_ModeByteCounts[DMA_MODE_COUNT] = {1, 2, 2, 4, 4, 4, 2, 4};
constexpr uint8_t LINES_LEFT = 0x7F; // of the line counter; HDMA_REPEAT is the do-transfer bit
constexpr uint16_t FIXED_OAM_ADDRESS = 0x10C;
constexpr uint32_t BANK_SIZE = 0x10000;

// Where each channel's data lies, looked up when its address is loaded or written: a run whose
// offset follows the address. Without memory, it is looked up again.
std::array<BusRun, DMA_CHANNEL_COUNT> HDMAMemPointers;

// Once a channel has sent a line from host memory in a row, its next lines are sent from the run's
// offset without the general way's tests, while a whole line lies in the bank. A run forgotten, or
// a change of the channel's mode or direction, sends the next line the general way.
struct QuickLines {
    void (*send)(const uint8_t *bytes, uint8_t b_address) = nullptr; // none: the general way
    uint16_t last_offset = 0; // of a line that ends in the bank
    uint8_t count = 0;
};
std::array<QuickLines, DMA_CHANNEL_COUNT> HdmaQuickLines;

uint32_t table_address(const DmaChannel &channel)
{
    return channel.ABank << 16 | channel.TableAddress;
}

// The address of the next byte of data, and the register that holds it.
uint16_t &data_address(DmaChannel &channel)
{
    return channel.Indirect ? channel.IndirectAddress : channel.TableAddress;
}

uint32_t data_bank(const DmaChannel &channel)
{
    return (channel.Indirect ? channel.IndirectBank : channel.ABank) << 16;
}

// Like every read of HDMA, it leaves its byte on the processor's bus.
uint8_t read_table(DmaChannel &channel)
{
    const uint8_t byte = bus_read(table_address(channel));
    ++channel.TableAddress;
    OpenBus = byte;
    return byte;
}

void set_indirect_address(DmaChannel &channel, uint16_t address)
{
    channel.IndirectAddress = channel.ByteCount = address; // one register
}

// After an entry's bytes: an indirect entry's data lies elsewhere, and is looked up again. A
// direct entry's follows in the table, which the run goes on to where the lookup would find the
// same.
void follow_table(unsigned number)
{
    const DmaChannel &channel = DMA[number];
    BusRun &run = HDMAMemPointers[number];
    if (!channel.Indirect && is_host_memory(run.entry) &&
        Memory.BlockRead[block_of(table_address(channel))] == run.entry)
        run.offset = channel.TableAddress;
    else
        forget_hdma_source(number);
}

// Loads the line counter of the table's next entry and, for an indirect table, its address; the
// entry's first line sends data. False when the table ends there. A table that ends on an
// indirect entry reads only the high byte of its address.
bool load_entry(unsigned number)
{
    DmaChannel &channel = DMA[number];
    channel.HdmaLineCount = read_table(channel);
    channel.HdmaDoTransfer = true;
    if (channel.Indirect && channel.HdmaLineCount == 0) {
        CPU.Cycles += SLOW_CYCLE;
        set_indirect_address(channel, read_table(channel) << 8);
    } else if (channel.Indirect) {
        CPU.Cycles += INDIRECT_ADDRESS_CYCLES;
        const uint8_t low = read_table(channel);
        set_indirect_address(channel, low | read_table(channel) << 8);
    }
    follow_table(number);
    // Video memory cannot be written while the picture is drawn.
    return channel.HdmaLineCount != 0 && B_BUS + channel.BAddress != VMDATAL;
}

void end_channel(unsigned number)
{
    DMA[number].HdmaEnded = true;
    DMA[number].HdmaDoTransfer = false;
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
            return send_from<mode, i + 2>(bytes, b_address);
        }
        // The two registers of a pair, of which the object table's address takes both at once.
        if constexpr (i % 2 == 0 && i + 1 < count && pattern[i + 1] == pattern[i] + 1) {
            if (address == OAMADDL) [[unlikely]] {
                MvxSetOamAddress(bytes + i);
                return send_from<mode, i + 2>(bytes, b_address);
            }
        }
        MvxSetPPU(bytes[i], address);
        send_from<mode, i + 1>(bytes, b_address);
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

// A line whose bytes lie in a row in host memory, each in its 8 cycles. Like every read of HDMA,
// it leaves its last byte on the processor's bus.
[[gnu::always_inline]] inline void send_row(void (*send)(const uint8_t *, uint8_t),
                                            const uint8_t *bytes, unsigned count, uint8_t b_address)
{
    CPU.Cycles += count * SLOW_CYCLE;
    send(bytes, b_address);
    OpenBus = bytes[count - 1];
}

// A line whose bytes do not all lie in a row in host memory: battery RAM, a device, or the end of
// a bank. The address wraps within its bank.
[[gnu::noinline]] void send_apart(DmaChannel &channel, BusRun &run, uint8_t mode)
{
    const unsigned count = HDMA_ModeByteCounts[mode];
    CPU.Cycles += count * SLOW_CYCLE;
    const uint8_t b_address = channel.BAddress;
    const uint32_t bank = data_bank(channel);
    const uint16_t first = data_address(channel);
    for (unsigned i = 0; i < count; ++i, ++run.offset) {
        const uint8_t byte =
            run.has_memory() ? *run_byte(run) : bus_read(bank | uint16_t(first + i));
        OpenBus = byte;
        MvxSetPPU(byte, B_BUS + ((b_address + DMA_PATTERNS[mode][i]) & 0xFF));
    }
}

// From the B bus into memory, each byte in its 8 cycles: a register that sees the time, as the
// counters' latch does, is read halfway through them.
[[gnu::noinline]] void receive_line(DmaChannel &channel, uint8_t mode)
{
    const unsigned count = HDMA_ModeByteCounts[mode];
    const DmaChannel programmed = channel; // the registers read may be the channel's own
    const uint32_t bank = data_bank(programmed);
    const uint16_t first = data_address(channel);
    for (unsigned i = 0; i < count; ++i) {
        CPU.Cycles += B_BUS_READ_EFFECT;
        const uint8_t byte =
            MvxGetPPU(B_BUS + ((programmed.BAddress + DMA_PATTERNS[mode][i]) & 0xFF));
        CPU.Cycles += SLOW_CYCLE - B_BUS_READ_EFFECT;
        MvxSetByte(byte, bank | uint16_t(first + i));
    }
}

// After a line's transfer: the data address moves on, and the run with it.
void step_data(DmaChannel &channel, BusRun &run, unsigned count)
{
    if (channel.Indirect)
        set_indirect_address(channel, channel.IndirectAddress + count);
    else
        channel.TableAddress += count;
    run.offset = data_address(channel); // in the same bank
}

void transfer_line(unsigned number)
{
    DmaChannel &channel = DMA[number];
    if (SNESGameFixes.HdmaResetsOam && B_BUS + channel.BAddress == OAMDATA) {
        PPU.OamByteFlip = 0;
        PPU.OamAddress = FIXED_OAM_ADDRESS;
    }
    if (channel.TransferMode == DMA_MODE_UNSET)
        return;

    // Read once, since the compiler cannot know that the register writes leave the channel alone.
    const uint8_t mode = channel.TransferMode;
    const unsigned count = HDMA_ModeByteCounts[mode];
    BusRun &run = HDMAMemPointers[number];
    if (channel.ToCpu) [[unlikely]] {
        receive_line(channel, mode);
    } else if (is_host_memory(run.entry) && run.offset <= BANK_SIZE - count) [[likely]] {
        send_row(SEND_IN_A_ROW[mode], run_byte(run), count, channel.BAddress);
        if (!SNESGameFixes.HdmaResetsOam) // whose reset of the port comes first on each line
            HdmaQuickLines[number] = {SEND_IN_A_ROW[mode], uint16_t(BANK_SIZE - count),
                                      uint8_t(count)};
    } else {
        send_apart(channel, run, mode);
    }
    step_data(channel, run, count);
}

void send_quickly(unsigned number, const QuickLines &quick, BusRun &run)
{
    DmaChannel &channel = DMA[number];
    const unsigned count = quick.count; // which the registers' writes could change, to the compiler
    send_row(quick.send, host_byte(run.entry, run.offset), count, channel.BAddress);
    step_data(channel, run, count);
}

// Each line's transfer needs to know where its data lies.
void find_data(unsigned number)
{
    BusRun &run = HDMAMemPointers[number];
    if (!run.has_memory()) [[unlikely]] {
        DmaChannel &channel = DMA[number];
        run = memory_run(data_bank(channel) | data_address(channel));
    }
}

// After the line's transfers: the counter counts down, its top bit saying whether the next line
// sends data; where it runs out the next entry begins. False when the table has ended.
bool count_line(unsigned number)
{
    DmaChannel &channel = DMA[number];
    --channel.HdmaLineCount;
    channel.HdmaDoTransfer = channel.HdmaLineCount & HDMA_REPEAT;
    if (channel.HdmaLineCount & LINES_LEFT)
        return true;
    if (load_entry(number))
        return true;
    end_channel(number);
    return false;
}

// The processor has stopped, where it is now, at the end of its bus cycle in which HDMA's request
// came; HDMA takes the bus at the DMA clock's next tick and begins its work a fixed time later.
// Returns where the processor stopped.
int32_t take_bus()
{
    const int32_t stopped = CPU.Cycles;
    CPU.InDma = true;
    CPU.Cycles = next_dma_tick(stopped) + HDMA_START_CYCLES;
    return stopped;
}

// The processor stops at the end of the bus cycle in which HDMA takes the bus, and its next bus
// cycle begins on its own clock, which went on meanwhile at that cycle's length: it waits whole
// cycles: those of an internal operation where it stopped in one, else of the program's fetches.
// A general transfer that HDMA came between goes on at once.
void give_bus_back(int32_t stopped)
{
    if (CPU.Cycles <= stopped) {
        CPU.Cycles = stopped;
        return;
    }
    if (CPU.Flags & DMA_RUNNING_FLAG)
        return;
    const int32_t cycle = HdmaHeldCycle != 0 ? HdmaHeldCycle : CPU.FetchSpeed;
    CPU.Cycles = stopped + (CPU.Cycles - stopped + cycle - 1) / cycle * cycle;
}

template <typename Visit> void for_each_channel(uint8_t channels, Visit visit)
{
    for (unsigned number = 0; channels >> number; ++number) {
        if (channels & (1 << number))
            visit(number);
    }
}

} // namespace

void MvxStartHDMA()
{
    IPPU.HdmaStarted = true;
    HdmaSetUpDue = false;
    for (unsigned number = 0; number < DMA_CHANNEL_COUNT; ++number) {
        DMA[number].HdmaDoTransfer = DMA[number].HdmaEnded = false;
        forget_hdma_source(number);
    }
    uint8_t channels = shadow(HDMAEN);
    if (channels == 0) {
        IPPU.HdmaChannels = 0;
        return;
    }
    end_dma_on(channels);
    const int32_t stopped = take_bus();
    for_each_channel(channels, [&channels](unsigned number) {
        DmaChannel &channel = DMA[number];
        CPU.Cycles += SLOW_CYCLE;
        channel.TableAddress = channel.AAddress;
        if (!load_entry(number)) {
            end_channel(number);
            channels &= ~(1 << number);
        }
    });
    CPU.InDma = false;
    give_bus_back(stopped);
    IPPU.HdmaChannels = channels;
}

uint8_t MvxDoHDMA(uint8_t channels)
{
    if (DmaQueue.channels & channels)
        end_dma_on(channels);
    const int32_t stopped = take_bus();
    // Every channel's transfer comes before every channel's count, and each channel's 8 cycles
    // are those of its count: a channel that ends its entry loads the next in them.
    for_each_channel(channels, [](unsigned number) {
        if (!DMA[number].HdmaDoTransfer)
            return;
        const QuickLines &quick = HdmaQuickLines[number];
        BusRun &run = HDMAMemPointers[number];
        if (quick.send && run.offset <= quick.last_offset) [[likely]]
            return send_quickly(number, quick, run);
        find_data(number);
        transfer_line(number);
    });
    for_each_channel(channels, [&channels](unsigned number) {
        CPU.Cycles += SLOW_CYCLE;
        if (!count_line(number))
            channels &= ~(1 << number);
    });
    CPU.InDma = false;
    give_bus_back(stopped);
    return channels;
}

uint8_t running_hdma_channels(uint8_t enabled)
{
    for_each_channel(enabled, [&enabled](unsigned number) {
        if (DMA[number].HdmaEnded)
            enabled &= ~(1 << number);
    });
    return enabled;
}

void resume_hdma(bool counted_apart)
{
    uint8_t running = 0;
    if (CPU.VCounter <= PPU.ScreenHeight)
        running = running_hdma_channels(shadow(HDMAEN));
    for (unsigned number = 0; number < DMA_CHANNEL_COUNT; ++number) {
        forget_hdma_source(number);
        DmaChannel &channel = DMA[number];
        if (!counted_apart)
            continue;
        // Lines left, and a flag for data on the first only; none left began the next entry.
        const bool repeats = !channel.SingleTransfer;
        channel.HdmaEnded = false;
        channel.HdmaLineCount = (channel.HdmaLineCount & LINES_LEFT) | (repeats ? HDMA_REPEAT : 0);
        channel.HdmaDoTransfer = repeats;
        if ((running & 1 << number) && (channel.HdmaLineCount & LINES_LEFT) == 0 &&
            !load_entry(number)) {
            end_channel(number);
            running &= ~(1 << number);
        }
    }
    IPPU.HdmaChannels = running;
}

void forget_hdma_source(unsigned channel)
{
    HDMAMemPointers[channel].entry = BLOCK_NONE;
    hdma_channel_changed(channel);
}

void hdma_channel_changed(unsigned channel)
{
    HdmaQuickLines[channel].send = nullptr;
}

} // namespace snes
