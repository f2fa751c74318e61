#include "cores/snes/system/dma.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <span>

#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/sa1_conversion.h"
#include "cores/snes/chips/sdd1.h"
#include "cores/snes/chips/spc7110.h"
#include "cores/snes/cpu/sa1_cpu.h"
#include "cores/snes/system/bus.h"
#include "cores/snes/system/hdma.h"
#include "cores/snes/system/main_loop.h"
#include "cores/snes/system/ppu_ports.h"
#include "cores/snes/system/ppu_registers.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr uint8_t CONTROL_TO_CPU = 0x80;
constexpr uint8_t CONTROL_INDIRECT = 0x40;
constexpr uint8_t CONTROL_DECREMENT = 0x10;
constexpr uint8_t CONTROL_FIXED = 0x08;
constexpr uint8_t WORK_RAM_BANK = 0x7E;
constexpr uint8_t BWRAM_BANKS = 0x40; // to $4F

std::array<uint8_t, BANK_SIZE> sdd1_decode_buffer;
std::array<uint8_t, BANK_SIZE> converted_characters;

// A piece of a transfer: what it reads, and which of the channel's bytes it moves.
struct Transfer {
    uint32_t count = 0;
    int step = 0;
    BusRun source;
    uint32_t first = 0; // the index of its first byte in the channel's pattern
};

// Where the running channel reads, found when it begins and again after a state load.
struct RunningSource {
    BusRun run;
    int step = 0;
};

RunningSource running;

int address_step(const DmaChannel &channel)
{
    return channel.FixedAddress ? 0 : (channel.Decrement ? -1 : 1);
}

// A chip's data runs on even where the channel's address is fixed.
int chip_step(const DmaChannel &channel)
{
    return channel.Decrement ? -1 : 1;
}

// Where the running channel's address stood when it began, for an address that moved by `step`.
uint16_t begun_at(const DmaChannel &channel, int step)
{
    return channel.AAddress - DmaQueue.sent * step;
}

uint32_t bytes_left(const DmaChannel &channel)
{
    return channel.ByteCount != 0 ? channel.ByteCount : BANK_SIZE;
}

unsigned lowest_channel(uint8_t channels)
{
    return std::countr_zero(channels);
}

BusRun run_in(const uint8_t *buffer, uint16_t offset = 0)
{
    return {.entry = block_entry(buffer), .offset = offset};
}

// `start` is where the channel's address stood when it began.
BusRun bus_source(const DmaChannel &channel, uint16_t start)
{
    BusRun run = GetBasePointer(channel.ABank << 16 | start);
    if (!run.has_memory())
        run = run_in(Memory.Rom, start);
    return run;
}

// ---- Chips that put their own data in place of the source

bool decompresses(const DmaChannel &channel)
{
    return Settings.Sdd1 && channel.FixedAddress && shadow(SDD1_DMA_ARM) != 0;
}

void decompress_sdd1(const DmaChannel &channel, uint16_t start, uint32_t count)
{
    const BusRun compressed = GetBasePointer(channel.ABank << 16 | start);
    if (compressed.has_memory())
        SDD1_decompress(std::span(sdd1_decode_buffer).first(count),
                        rest_of_memory(run_byte(compressed)));
}

bool reads_spc7110_port(const DmaChannel &channel)
{
    const bool at_port = channel.AAddress == SPC7110_DATA_PORT && is_system_bank(channel.ABank);
    return Settings.Spc7110 && (at_port || channel.ABank == SPC7110_PORT_BANK);
}

bool converts_sa1_characters(const DmaChannel &channel)
{
    return Settings.Sa1 && SA1.char_conv_active && B_BUS + channel.BAddress == VMDATAL &&
           (channel.ABank & 0xF0) == BWRAM_BANKS;
}

void convert_characters(const DmaChannel &channel, uint16_t start, uint32_t count)
{
    convert_sa1_characters(channel.ABank << 16 | start,
                           std::span(converted_characters).first(count));
}

bool reaches_work_ram(const DmaChannel &channel)
{
    const bool low_ram = is_system_bank(channel.ABank) && channel.AAddress < PPU_BLOCKS_START;
    return (channel.ABank & ~1) == WORK_RAM_BANK || low_ram;
}

// Chooses the source of a channel that begins, and lets a chip make its data.
DmaSource begin_source(DmaChannel &channel, uint32_t count)
{
    if (reaches_work_ram(channel) && B_BUS + channel.BAddress == WMDATA)
        return DMA_REFUSED; // work RAM cannot be on both buses at once
    DmaSource source = DMA_FROM_BUS;
    if (decompresses(channel)) {
        decompress_sdd1(channel, channel.AAddress, count);
        source = DMA_FROM_SDD1;
    }
    if (Settings.Sdd1)
        shadow(SDD1_DMA_ARM) = 0; // it arms one transfer
    if (reads_spc7110_port(channel)) {
        DmaQueue.offset = take_spc7110_output(channel.ByteCount);
        channel.AAddress -= count; // so that the transfer leaves it where it was
        source = DMA_FROM_SPC7110;
    }
    if (converts_sa1_characters(channel)) {
        convert_characters(channel, channel.AAddress, count);
        source = DMA_FROM_SA1;
    }
    return source;
}

// Where the running channel reads from its next byte on.
RunningSource find_source(const DmaChannel &channel)
{
    const DmaProgress &progress = DmaQueue;
    const int step = address_step(channel);
    switch (progress.source) {
    case DMA_FROM_SDD1:
        return {run_in(sdd1_decode_buffer.data(), progress.offset), chip_step(channel)};
    case DMA_FROM_SPC7110:
        return {run_in(s7r.output_buffer.data(), progress.offset), 1};
    case DMA_FROM_SA1:
        return {run_in(converted_characters.data(), progress.offset), step};
    case DMA_REFUSED:
        return {{}, 1};
    default: {
        BusRun run = bus_source(channel, begun_at(channel, step));
        run.offset = channel.AAddress;
        return {run, step};
    }
    }
}

// ---- Moving the bytes

// Calls `deliver(byte, index)` for each byte of the piece.
template <typename Deliver> void for_each_byte(Transfer transfer, Deliver deliver)
{
    for (uint32_t i = 0; i < transfer.count; ++i, transfer.source.offset += transfer.step)
        deliver(*run_byte(transfer.source), transfer.first + i);
}

template <void port(uint8_t)> void send_to_port(const Transfer &transfer)
{
    for_each_byte(transfer, [](uint8_t byte, uint32_t) { port(byte); });
}

// The piece's bytes in host memory, if they lie there one after the other, in a bank and outside
// the register shadow, which a port's own writes change as a run of bytes is written.
std::optional<std::span<const uint8_t>> contiguous_bytes(const Transfer &transfer)
{
    const BusRun &source = transfer.source;
    if (transfer.step != 1 || !is_host_memory(source.entry) ||
        source.offset + transfer.count > BANK_SIZE)
        return {};
    const std::span<const uint8_t> bytes(run_byte(source), transfer.count);
    const uint8_t *registers = Memory.RegisterShadow;
    if (bytes.data() < registers + REGISTER_SHADOW_SIZE && registers < bytes.data() + bytes.size())
        return {};
    return bytes;
}

// Most of a game's video data comes this way.
void send_words_to_vram(Transfer transfer)
{
    if (transfer.first % 2 && transfer.count != 0) {
        write_vram(VRAM_HIGH, *run_byte(transfer.source)); // the piece before ended in a word
        transfer.source.offset += transfer.step;
        --transfer.count;
        ++transfer.first;
    }
    if (const auto bytes = contiguous_bytes(transfer); bytes && copy_to_vram(*bytes))
        return;
    for_each_byte(transfer, [](uint8_t byte, uint32_t index) {
        write_vram(index % 2 ? VRAM_HIGH : VRAM_LOW, byte);
    });
}

// The object table and the palette take a run of bytes at once.
template <void port(uint8_t), void run(std::span<const uint8_t>)>
void send_run_to_port(const Transfer &transfer)
{
    if (const auto bytes = contiguous_bytes(transfer))
        run(*bytes);
    else
        send_to_port<port>(transfer);
}

// Serves the data ports without going through the registers. False for any other target.
bool send_to_data_port(const DmaChannel &channel, const Transfer &transfer)
{
    const uint16_t first = b_bus_register(channel, 0);
    if (first == VMDATAL && b_bus_register(channel, 1) == VMDATAH &&
        b_bus_register(channel, 2) == VMDATAL) {
        send_words_to_vram(transfer);
        return true;
    }
    if (b_bus_register(channel, 3) != first)
        return false;

    constexpr std::pair<Register, void (*)(const Transfer &)> ports[] = {
        {OAMDATA, send_run_to_port<REGISTER_2104, write_oam>},
        {VMDATAL, send_to_port<REGISTER_2118>},
        {VMDATAH, send_to_port<REGISTER_2119>},
        {CGDATA, send_run_to_port<REGISTER_2122, write_cgram>},
        {WMDATA, send_to_port<REGISTER_2180>},
    };
    for (const auto &[address, send] : ports) {
        if (address == first) {
            send(transfer);
            return true;
        }
    }
    return false;
}

void send_to_b_bus(DmaChannel &channel, const Transfer &transfer)
{
    channel.AAddress += transfer.count * transfer.step;
    if (channel.TransferMode == DMA_MODE_UNSET || DmaQueue.source == DMA_REFUSED ||
        send_to_data_port(channel, transfer))
        return;
    for_each_byte(transfer, [&channel](uint8_t byte, uint32_t index) {
        MvxSetPPU(byte, b_bus_register(channel, index));
    });
}

// From the work RAM port into work RAM, each byte is written, and it is the byte that the port
// shows, since the port's address does not move on.
uint8_t read_b_bus(const DmaChannel &channel, uint32_t index)
{
    if (DmaQueue.source == DMA_REFUSED)
        return Memory.WorkRam[PPU.WramAddress];
    return MvxGetPPU(b_bus_register(channel, index));
}

void receive_from_b_bus(DmaChannel &channel, const Transfer &transfer)
{
    const DmaChannel programmed = channel; // the transfer may write the channel's own registers
    if (programmed.TransferMode == DMA_MODE_UNSET)
        return;
    for (uint32_t i = 0; i < transfer.count; ++i, channel.AAddress += transfer.step)
        MvxSetByte(read_b_bus(programmed, transfer.first + i),
                   channel.ABank << 16 | channel.AAddress);
}

// The bytes that the running channel moves before the next scanline event, the last of them
// reaching it.
uint32_t bytes_before_event(uint32_t left)
{
    const int32_t cycles = CPU.NextEventCycle - CPU.Cycles;
    if (cycles <= 0)
        return 0;
    return std::min<uint32_t>(left, (cycles + DMA_BYTE_CYCLES - 1) / DMA_BYTE_CYCLES);
}

// Leaves the channel's registers where its transfer stands. The count is its HDMA's indirect
// address too, whose next line looks its data up again.
void stop_channel(unsigned number)
{
    DmaChannel &channel = DMA[number];
    channel.IndirectAddress = channel.ByteCount;
    forget_hdma_source(number);
    set_shadow_word(dma_register(number, DMA_A_ADDRESS_LOW), channel.AAddress);
    set_shadow_word(dma_register(number, DMA_COUNT_LOW), channel.ByteCount);
}

void begin_channel(unsigned number)
{
    DmaChannel &channel = DMA[number];
    DmaProgress &progress = DmaQueue;
    CPU.Cycles += DMA_CHANNEL_CYCLES;
    progress.begun = true;
    progress.source = begin_source(channel, bytes_left(channel));
    running = find_source(channel);
}

// The one place that changes which channels wait, so that the processor is held while any does.
void set_waiting_channels(uint8_t channels)
{
    DmaQueue.channels = channels;
    if (channels != 0)
        CPU.Flags |= DMA_RUNNING_FLAG;
    else
        CPU.Flags &= ~DMA_RUNNING_FLAG;
}

// The running channel's progress starts again, for the next channel.
void forget_progress()
{
    DmaQueue = {.channels = DmaQueue.channels};
}

void finish_channel(unsigned number)
{
    DMA[number].ByteCount = 0;
    stop_channel(number);
    forget_progress();
    set_waiting_channels(DmaQueue.channels & ~(1 << number));
    MvxAPUWake();
    MvxAPUCatchUp(CPU.Cycles);
}

// Moves the running channel's bytes up to the next event. False when it has not finished.
bool run_channel(unsigned number)
{
    DmaChannel &channel = DMA[number];
    DmaProgress &progress = DmaQueue;
    const uint32_t left = bytes_left(channel);
    const Transfer transfer{.count = bytes_before_event(left),
                            .step = running.step,
                            .source = running.run,
                            .first = progress.sent};
    if (transfer.count == 0)
        return false;

    const uint16_t port = B_BUS + channel.BAddress;
    if ((port == VMDATAL || port == VMDATAH) && IPPU.RenderThisFrame)
        FLUSH_REDRAW();
    CPU.Cycles += DMA_BYTE_CYCLES * transfer.count;
    if (channel.ToCpu)
        receive_from_b_bus(channel, transfer);
    else
        send_to_b_bus(channel, transfer);

    running.run.offset += transfer.count * running.step;
    progress.offset = running.run.offset;
    progress.sent += transfer.count;
    channel.ByteCount = left - transfer.count;
    if (transfer.count < left)
        return false;
    finish_channel(number);
    return true;
}

void run_dma()
{
    CPU.InDma = true;
    while (DmaQueue.channels != 0 && CPU.Cycles < CPU.NextEventCycle) {
        const unsigned number = lowest_channel(DmaQueue.channels);
        if (!DmaQueue.begun)
            begin_channel(number);
        if (!run_channel(number))
            break;
    }
    CPU.InDma = false;
}

// ---- Registers

void write_control(DmaChannel &channel, uint8_t byte)
{
    channel.ToCpu = byte & CONTROL_TO_CPU;
    channel.Indirect = byte & CONTROL_INDIRECT;
    channel.Decrement = byte & CONTROL_DECREMENT;
    channel.FixedAddress = byte & CONTROL_FIXED;
    channel.TransferMode = byte % DMA_MODE_COUNT;
}

void set_half(uint16_t &word, uint8_t byte, bool high)
{
    word = high ? (word & 0x00FF) | byte << 8 : (word & 0xFF00) | byte;
}

unsigned channel_of(uint16_t address)
{
    return (address >> 4) % DMA_CHANNEL_COUNT;
}

DmaRegister register_of(uint16_t address)
{
    const auto which = static_cast<DmaRegister>(address & 15);
    return which == DMA_SPARE_MIRROR ? DMA_SPARE : which;
}

} // namespace

void MvxResetDMA()
{
    for (unsigned number = 0; number < DMA_CHANNEL_COUNT; ++number) {
        DmaChannel &channel = DMA[number];
        channel.ToCpu = channel.Indirect = channel.Decrement = false;
        channel.FixedAddress = true;
        channel.TransferMode = DMA_MODE_UNSET;
        channel.ABank = channel.BAddress = channel.IndirectBank = channel.HdmaLineCount = 0xFF;
        channel.AAddress = channel.TableAddress = channel.ByteCount = channel.IndirectAddress =
            0xFFFF;
        channel.HdmaDoTransfer = channel.HdmaEnded = false;
        std::fill_n(&shadow(dma_register(number, DMA_CONTROL)), DMA_SPARE + 1, 0xFF);
        shadow(dma_register(number, DMA_SPARE_MIRROR)) = 0xFF;
        forget_hdma_source(number);
    }
    DmaQueue = {};
    set_waiting_channels(0);
    DmaClockAtLineStart = DMA_CLOCK_AT_RESET;
    DmaProcessorPhase = 0;
    HdmaSetUpDue = false; // a reset begins at the first event of the frame's first line
}

namespace {

// What became due while the transfers held the bus is seen by the processor's polls from now on.
void hold_interrupts_after_dma()
{
    if (CPU.Flags & NMI_PENDING_FLAG)
        CPU.NmiLine = std::max(CPU.NmiLine, CPU.Cycles);
    if (CPU.Flags & IRQ_PENDING_FLAG)
        CPU.IrqLine = std::max(CPU.IrqLine, CPU.Cycles);
}

// The pieces of the transfers and the events between them, up to the last byte or the frame's end,
// which the main loop has to see: the rest then waits there. Returns the time of the pieces.
int32_t run_transfers_through_events()
{
    int32_t spent = 0;
    for (;;) {
        const int32_t start = CPU.Cycles;
        run_dma();
        spent += CPU.Cycles - start;
        if (!(CPU.Flags & DMA_RUNNING_FLAG) || (CPU.Flags & FRAME_DONE_FLAG))
            return spent;
        MvxAPUCatchUp(CPU.Cycles);
        if (CPU.Cycles >= CPU.NextEventCycle)
            MvxDoHBlankProcessing();
    }
}

} // namespace

void start_dma(uint8_t channels)
{
    if (CPU.InDma || channels == 0)
        return;
    // The write's bus cycle, which begins now, and the processor's next one run before the
    // transfers, which take the bus at the DMA clock's next tick and hold it to their last byte;
    // both are charged once this returns, as though they came after.
    const int32_t start = CPU.Cycles;
    const NextBusCycles next = bus_cycles_after_write();
    if (DmaQueue.channels == 0) {
        const int32_t stopped = start + FAST_CYCLE + next.next;
        DmaProcessorPhase =
            (stopped % PROCESSOR_CLOCK_PERIOD + PROCESSOR_CLOCK_PERIOD) % PROCESSOR_CLOCK_PERIOD;
        CPU.Cycles = next_dma_tick(stopped) + DMA_START_CYCLES;
    }
    const int32_t waited = CPU.Cycles - start - next.next;
    set_waiting_channels(DmaQueue.channels | channels);
    int32_t spent = run_transfers_through_events();
    if (!(CPU.Flags & DMA_RUNNING_FLAG))
        spent += give_bus_back_after_dma(next);
    CPU.Cycles -= FAST_CYCLE;
    // The SA-1 is given this time once the instruction that wrote the register is over.
    if (Settings.Sa1)
        owe_sa1_time(waited + spent);
}

int32_t give_bus_back_after_dma(NextBusCycles next)
{
    const int32_t past = (CPU.Cycles + PROCESSOR_CLOCK_PERIOD - DmaProcessorPhase) % next.after;
    const int32_t waited = past != 0 ? next.after - past : 0;
    CPU.Cycles += waited;
    hold_interrupts_after_dma();
    CPU.Cycles -= next.next;
    return waited;
}

void continue_dma()
{
    const int32_t start = CPU.Cycles;
    run_dma();
    if (Settings.Sa1)
        MvxSA1ExecuteDuringSleep(CPU.Cycles - start); // on a bus of its own
}

void end_dma_on(uint8_t channels)
{
    DmaProgress &progress = DmaQueue;
    const uint8_t ended = progress.channels & channels;
    if (ended == 0)
        return;
    const unsigned number = lowest_channel(progress.channels);
    if (progress.begun && (ended & (1 << number))) {
        stop_channel(number);
        forget_progress();
    }
    set_waiting_channels(progress.channels & ~ended);
}

void resume_dma()
{
    DmaProgress &progress = DmaQueue;
    const bool chip_present[DMA_SOURCE_COUNT] = {true, Settings.Sdd1, Settings.Spc7110,
                                                 Settings.Sa1, true};
    if (progress.source >= DMA_SOURCE_COUNT || !chip_present[progress.source])
        progress.source = DMA_FROM_BUS;
    if (progress.channels == 0)
        progress = {};
    set_waiting_channels(progress.channels);
    if (progress.channels == 0 || !progress.begun)
        return;
    // A chip's data is made again from where the channel began, which the sent bytes tell.
    const DmaChannel &channel = DMA[lowest_channel(progress.channels)];
    const uint32_t count = progress.sent + bytes_left(channel);
    if (progress.source == DMA_FROM_SDD1)
        decompress_sdd1(channel, begun_at(channel, chip_step(channel)), std::min(count, BANK_SIZE));
    if (progress.source == DMA_FROM_SA1)
        convert_characters(channel, begun_at(channel, address_step(channel)),
                           std::min(count, BANK_SIZE));
    running = find_source(channel);
}

// The registers that transfers change read as they stand.
uint8_t read_dma_register(uint16_t address)
{
    const unsigned number = channel_of(address);
    const DmaChannel &channel = DMA[number];
    switch (const DmaRegister which = register_of(address)) {
    case DMA_A_ADDRESS_LOW:
    case DMA_A_ADDRESS_HIGH:
        return channel.AAddress >> 8 * (which - DMA_A_ADDRESS_LOW);
    case DMA_COUNT_LOW:
    case DMA_COUNT_HIGH:
        return channel.IndirectAddress >> 8 * (which - DMA_COUNT_LOW);
    case DMA_INDIRECT_BANK:
        return channel.IndirectBank;
    case DMA_TABLE_LOW:
    case DMA_TABLE_HIGH:
        return channel.TableAddress >> 8 * (which - DMA_TABLE_LOW);
    case DMA_LINE_COUNT:
        return channel.HdmaLineCount;
    default:
        return which <= DMA_SPARE ? shadow(dma_register(number, which)) : OpenBus;
    }
}

void write_dma_register(uint8_t byte, uint16_t address)
{
    const unsigned number = channel_of(address);
    const DmaRegister which = register_of(address);
    DmaChannel &channel = DMA[number];
    shadow(dma_register(number, which)) = byte;
    if (which >= DMA_A_BANK && which <= DMA_TABLE_HIGH)
        forget_hdma_source(number);

    switch (which) {
    case DMA_CONTROL:
        hdma_channel_changed(number);
        return write_control(channel, byte);
    case DMA_B_ADDRESS:
        channel.BAddress = byte;
        return;
    case DMA_A_ADDRESS_LOW:
    case DMA_A_ADDRESS_HIGH:
        return set_half(channel.AAddress, byte, which == DMA_A_ADDRESS_HIGH);
    case DMA_A_BANK:
        channel.ABank = byte;
        return;
    case DMA_COUNT_LOW:
    case DMA_COUNT_HIGH:
        set_half(channel.ByteCount, byte, which == DMA_COUNT_HIGH);
        return set_half(channel.IndirectAddress, byte, which == DMA_COUNT_HIGH);
    case DMA_INDIRECT_BANK:
        channel.IndirectBank = byte;
        return;
    case DMA_TABLE_LOW:
    case DMA_TABLE_HIGH:
        return set_half(channel.TableAddress, byte, which == DMA_TABLE_HIGH);
    case DMA_LINE_COUNT:
        channel.HdmaLineCount = byte;
        return;
    default:
        return;
    }
}

} // namespace snes
