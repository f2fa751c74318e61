/*
 * Starts a DMA when the last destination byte that it needs is written, so control, source and
 * length must be in the register shadow by then. A plain copy ends within that call: the source is
 * read whole into a buffer, written out, and the SA-1 is signalled. With conversion on, nothing is
 * copied here; only the flag of an active conversion changes, and type 1 also signals the console.
 */
#include "cores/snes/chips/sa1_dma.h"

#include <algorithm>
#include <array>

#include "cores/snes/chips/sa1_bus.h"

namespace snes {
namespace {

// In SA1_DMA_CONTROL
constexpr uint8_t ENABLE = 0x80;
constexpr uint8_t CONVERT = 0x20;
constexpr uint8_t TYPE_1 = 0x10;
constexpr uint8_t TO_BWRAM = 0x04;
constexpr uint8_t FROM_IRAM = 0x02;
constexpr uint8_t FROM_BWRAM = 0x01;

constexpr uint8_t END_CONVERSION = 0x80; // in SA1_CONVERSION_CONTROL

// A place in one of the two RAMs. A transfer that reaches the end goes on at the beginning.
struct RamPlace {
    std::span<uint8_t> ram;
    uint32_t start;
    uint32_t longest_transfer;
};

RamPlace place_in(bool bwram, uint32_t address)
{
    if (bwram)
        return {{Memory.SaveRam, SAVE_RAM_SIZE}, address & Memory.SaveRamMask, save_ram_size()};
    return {{&shadow(SA1_IRAM), SA1_IRAM_SIZE}, address % SA1_IRAM_SIZE, SA1_IRAM_SIZE};
}

// These two return the bytes that they have read.
std::span<uint8_t> read_ram(const RamPlace &place, std::span<uint8_t> buffer)
{
    const std::span bytes = buffer.first(std::min<size_t>(buffer.size(), place.longest_transfer));
    // From 16 bytes before the end, a transfer of 40 takes 16 there and 24 from the beginning.
    const size_t before_end = std::min(bytes.size(), place.ram.size() - place.start);
    std::copy_n(&place.ram[place.start], before_end, bytes.begin());
    std::copy_n(place.ram.begin(), bytes.size() - before_end, bytes.begin() + before_end);
    return bytes;
}

// The map is consulted for the first byte only; the rest follow in host memory, whatever the map
// shows at later addresses. Zeros fill what lies past the end, so that nothing of an earlier
// transfer stays in the buffer.
std::span<uint8_t> read_rom(uint32_t address, std::span<uint8_t> bytes)
{
    const BlockEntry entry = SA1.read_map[block_of(address)];
    const std::span rom =
        rest_of_memory(host_byte(is_host_memory(entry) ? entry : block_entry(Memory.Rom), address));
    const auto end = std::copy_n(rom.begin(), std::min(rom.size(), bytes.size()), bytes.begin());
    std::fill(end, bytes.end(), 0);
    return bytes;
}

void write_ram(const RamPlace &place, std::span<const uint8_t> bytes)
{
    const size_t length = std::min<size_t>(bytes.size(), place.longest_transfer);
    const size_t before_end = std::min(length, place.ram.size() - place.start);
    std::copy_n(bytes.begin(), before_end, &place.ram[place.start]);
    std::copy_n(bytes.begin() + before_end, length - before_end, place.ram.begin());
}

void MvxSA1DMA()
{
    static std::array<uint8_t, BANK_SIZE> in_transit; // source and destination may overlap
    const uint8_t control = shadow(SA1_DMA_CONTROL);
    const uint32_t source = shadow_address(SA1_DMA_SOURCE);
    const std::span buffer = std::span(in_transit).first(shadow_word(SA1_DMA_LENGTH));
    // I-RAM wins when both source bits are set; with neither, the source is ROM.
    const std::span bytes = control & (FROM_IRAM | FROM_BWRAM)
                                ? read_ram(place_in(!(control & FROM_IRAM), source), buffer)
                                : read_rom(source, buffer);
    write_ram(place_in(control & TO_BWRAM, shadow_address(SA1_DMA_DESTINATION)), bytes);
    signal_sa1(SA1_SIGNAL_DMA);
}

} // namespace

void write_sa1_dma_register(uint8_t byte, uint16_t address)
{
    // Without the source and type bits, equality with ENABLE means a plain copy into I-RAM, which
    // starts at the second destination byte. With TO_BWRAM it waits for the third.
    const uint8_t copy = shadow(SA1_DMA_CONTROL) & (ENABLE | CONVERT | TO_BWRAM);
    const uint8_t conversion = shadow(SA1_DMA_CONTROL) & (ENABLE | CONVERT | TYPE_1);
    switch (address) {
    case SA1_CONVERSION_CONTROL:
        if (byte & END_CONVERSION)
            SA1.char_conv_active = false;
        break;
    case SA1_DMA_DESTINATION + 1: // the last byte that an address in I-RAM needs
        if (copy == ENABLE) {
            MvxSA1DMA();
        } else if (conversion == (ENABLE | CONVERT | TYPE_1)) {
            SA1.char_conv_active = true;
            signal_console(SA1_SIGNAL_DMA);
        }
        break;
    case SA1_DMA_DESTINATION + 2:
        if (copy == (ENABLE | TO_BWRAM))
            MvxSA1DMA();
        break;
    case SA1_BITMAP_FORMAT:
        apply_sa1_bitmap_format();
        break;
    case SA1_LAST_BITMAP_REGISTER:
        // Type 2 starts without a signal to the console.
        if (conversion == (ENABLE | CONVERT))
            SA1.char_conv_active = true;
        break;
    }
}

} // namespace snes
