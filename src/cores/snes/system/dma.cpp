#include "cores/snes/system/dma.h"

#include <algorithm>

#include "cores/snes/apu/apu.h"
#include "cores/snes/chips/sa1_conversion.h"
#include "cores/snes/chips/sdd1.h"
#include "cores/snes/chips/spc7110.h"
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

// What a transfer reads, and how it moves the channel's address.
struct Transfer {
    uint32_t count;
    int step;
    BusRun source;
    bool keeps_address = false;
};

void charge(uint32_t bytes)
{
    CPU.Cycles += SLOW_CYCLE * (bytes + 1);
}

BusRun run_in(const uint8_t *buffer, uint16_t offset = 0)
{
    return {.entry = block_entry(buffer), .offset = offset};
}

// ---- Chips that put their own data in place of the source

void substitute_sdd1(const DmaChannel &channel, Transfer &transfer)
{
    if (channel.FixedAddress && shadow(SDD1_DMA_ARM) != 0) {
        if (transfer.source.has_memory())
            SDD1_decompress(std::span(sdd1_decode_buffer).first(transfer.count),
                            rest_of_memory(run_byte(transfer.source)));
        transfer.source = run_in(sdd1_decode_buffer.data());
        transfer.step = channel.Decrement ? -1 : 1;
    }
    shadow(SDD1_DMA_ARM) = 0;
}

// Reads the data port in bulk.
void substitute_spc7110(const DmaChannel &channel, Transfer &transfer)
{
    const bool at_port = channel.AAddress == SPC7110_DATA_PORT && is_system_bank(channel.ABank);
    if (!at_port && channel.ABank != SPC7110_PORT_BANK)
        return;
    transfer.source = run_in(s7r.output_buffer.data(), take_spc7110_output(channel.ByteCount));
    transfer.step = 1;
    transfer.keeps_address = true;
}

void substitute_sa1(const DmaChannel &channel, Transfer &transfer)
{
    if (!SA1.char_conv_active || B_BUS + channel.BAddress != VMDATAL ||
        (channel.ABank & 0xF0) != BWRAM_BANKS)
        return;
    convert_sa1_characters(channel.ABank << 16 | channel.AAddress,
                           std::span(converted_characters).first(transfer.count));
    transfer.source = run_in(converted_characters.data());
}

Transfer plan_transfer(const DmaChannel &channel)
{
    Transfer transfer{
        .count = channel.ByteCount != 0 ? channel.ByteCount : BANK_SIZE,
        .step = channel.FixedAddress ? 0 : (channel.Decrement ? -1 : 1),
        .source = GetBasePointer(channel.ABank << 16 | channel.AAddress),
    };
    if (Settings.Sdd1)
        substitute_sdd1(channel, transfer);
    if (Settings.Spc7110)
        substitute_spc7110(channel, transfer);
    if (Settings.Sa1)
        substitute_sa1(channel, transfer);
    if (!transfer.source.has_memory())
        transfer.source = run_in(Memory.Rom, channel.AAddress);
    return transfer;
}

// ---- Moving the bytes

// Calls `deliver(byte, index)` for each byte of the source.
template <typename Deliver> void for_each_byte(Transfer transfer, Deliver deliver)
{
    for (uint32_t i = 0; i < transfer.count; ++i, transfer.source.offset += transfer.step)
        deliver(*run_byte(transfer.source), i);
}

template <void port(uint8_t)> void send_to_port(const Transfer &transfer)
{
    for_each_byte(transfer, [](uint8_t byte, uint32_t) { port(byte); });
}

// Most of a game's video data comes this way.
void send_words_to_vram(const Transfer &transfer)
{
    const BusRun &source = transfer.source;
    const bool contiguous = transfer.step == 1 && is_host_memory(source.entry) &&
                            source.offset + transfer.count <= BANK_SIZE;
    if (contiguous && copy_to_vram({run_byte(source), transfer.count}))
        return;
    for_each_byte(transfer, [](uint8_t byte, uint32_t index) {
        write_vram(index % 2 ? VRAM_HIGH : VRAM_LOW, byte);
    });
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
        {OAMDATA, send_to_port<REGISTER_2104>}, {VMDATAL, send_to_port<REGISTER_2118>},
        {VMDATAH, send_to_port<REGISTER_2119>}, {CGDATA, send_to_port<REGISTER_2122>},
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
    charge(transfer.count);
    channel.AAddress += transfer.count * transfer.step;
    if (channel.TransferMode == DMA_MODE_UNSET || send_to_data_port(channel, transfer))
        return;
    for_each_byte(transfer, [&channel](uint8_t byte, uint32_t index) {
        MvxSetPPU(byte, b_bus_register(channel, index));
    });
}

// This direction costs no time.
void receive_from_b_bus(DmaChannel &channel, const Transfer &transfer)
{
    const DmaChannel programmed = channel; // the transfer may write the channel's own registers
    if (programmed.TransferMode == DMA_MODE_UNSET)
        return;
    for (uint32_t i = 0; i < transfer.count; ++i, channel.AAddress += transfer.step)
        MvxSetByte(MvxGetPPU(b_bus_register(programmed, i)),
                   channel.ABank << 16 | channel.AAddress);
}

void run_transfer(DmaChannel &channel)
{
    const uint16_t port = B_BUS + channel.BAddress;
    if ((port == VMDATAL || port == VMDATAH) && IPPU.RenderThisFrame)
        FLUSH_REDRAW();

    const Transfer transfer = plan_transfer(channel);
    if (transfer.keeps_address)
        channel.AAddress -= transfer.count;
    if (channel.ToCpu)
        receive_from_b_bus(channel, transfer);
    else
        send_to_b_bus(channel, transfer);

    MvxAPUWake();
    MvxAPUCatchUp(CPU.Cycles);
    while (CPU.NextEventCycle < CPU.Cycles)
        MvxDoHBlankProcessing();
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
        channel.ABank = channel.BAddress = 0xFF;
        channel.AAddress = channel.TableAddress = channel.ByteCount = 0xFFFF;
        std::fill_n(&shadow(dma_register(number, DMA_CONTROL)), DMA_SPARE + 1, 0xFF);
        shadow(dma_register(number, DMA_SPARE_MIRROR)) = 0xFF;
        forget_hdma_source(number);
    }
}

void MvxDoDMA(unsigned number)
{
    if (number >= DMA_CHANNEL_COUNT || CPU.InDma)
        return;
    CPU.InDma = true;
    DmaChannel &channel = DMA[number];
    if ((channel.ABank & ~1) == WORK_RAM_BANK && B_BUS + channel.BAddress == WMDATA) {
        // Work RAM cannot be on both buses at once; only the time passes.
        charge(channel.ByteCount);
        channel.AAddress += channel.ByteCount;
    } else {
        run_transfer(channel);
    }
    channel.ByteCount = channel.IndirectAddress = 0;
    set_shadow_word(dma_register(number, DMA_A_ADDRESS_LOW), channel.AAddress);
    set_shadow_word(dma_register(number, DMA_COUNT_LOW), 0);
    CPU.InDma = false;
}

uint8_t read_dma_register(uint16_t address)
{
    const unsigned number = channel_of(address);
    const DmaRegister which = register_of(address);
    if (which == DMA_INDIRECT_BANK)
        return DMA[number].IndirectBank;
    if (which == DMA_LINE_COUNT && (IPPU.HdmaChannels & (1 << number)))
        return DMA[number].HdmaLineCount;
    return which <= DMA_SPARE ? shadow(dma_register(number, which)) : OpenBus;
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
        channel.HdmaLineCount = byte & ~HDMA_REPEAT;
        channel.SingleTransfer = !(byte & HDMA_REPEAT);
        return;
    default:
        return;
    }
}

} // namespace snes
