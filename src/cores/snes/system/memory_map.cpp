/*
 * Builds the console's memory map for a cartridge board by filling the block tables of Memory,
 * which hold a host address or a device code for each block of the address space. A builder works
 * in layers: it clears the read map, places the console's own devices, then lays ROM, chips and
 * RAM over one another, so a later call replaces what an earlier one put in the same blocks.
 * Checksums taken through the map are therefore summed right after ROM is placed, before devices
 * cover it. The write map is derived at the end from the read map and the ROM marks, so read-map
 * changes made after that do not reach it.
 */
#include "cores/snes/system/memory_map.h"

#include <algorithm>
#include <numeric>

#include "cores/snes/chips/sa1_bus.h"
#include "cores/snes/chips/spc7110.h"
#include "cores/snes/chips/superfx.h"
#include "cores/snes/system/cartridge_header.h"
#include "cores/snes/system/settings.h"

namespace snes {
namespace {

constexpr Banks ALL_BANKS{0x00, 0x7F, true};
constexpr Banks CARTRIDGE_BANKS{0x40, 0x7F, true};
constexpr uint8_t SATELLITE_RAM_SIZE_CODE = 5;

// ---- Where a block lies in the image

// A LoROM board wires 32 KiB of ROM to a bank, a HiROM board 64 KiB.
constexpr uint32_t low_unit(uint32_t unit, uint32_t offset)
{
    // The remainder makes both halves of a bank show the same 32 KiB: offsets 0x0123 and 0x8123
    // both give byte 0x123 of the unit.
    return unit * HALF_BANK_SIZE + offset % HALF_BANK_SIZE;
}

constexpr uint32_t lorom(uint32_t bank, uint32_t offset)
{
    // Dropping bit 7 makes bank 0x81 equal to bank 0x01; 128 banks of 32 KiB reach 4 MiB.
    return low_unit(bank & 0x7F, offset);
}

constexpr uint32_t lorom_2mb(uint32_t bank, uint32_t offset)
{
    // With six bank bits the wiring starts over every 64 banks, so bank 0x40 shows the same 32 KiB
    // as bank 0x00.
    return low_unit(bank & 0x3F, offset);
}

constexpr uint32_t hirom(uint32_t bank, uint32_t offset)
{
    // The offset is kept whole, so a system bank's upper half shows the upper half of its 64 KiB:
    // 0x01:8000 and 0xC1:8000 are both byte 0x18000.
    return (bank & 0x3F) * BANK_SIZE + offset;
}

using Wiring = uint32_t (*)(uint32_t bank, uint32_t offset);

// Beyond its end, the image repeats.
template <Wiring wiring> uint32_t repeating(uint32_t bank, uint32_t offset)
{
    return wiring(bank, offset) % Memory.LoadedSize;
}

// Beyond its end, the address lines that the image's last unit does not use are dropped.
template <Wiring wiring, uint32_t unit_size> uint32_t masked(uint32_t bank, uint32_t offset)
{
    const uint32_t position = wiring(bank, offset);
    // The number of the last unit serves as the mask, which differs from a remainder when the unit
    // count is no power of two. With 48 units of 64 KiB the mask is 0x2F, so unit 0x30 becomes
    // 0x20, where repeating() would give unit 0. Units inside the image are left alone, as the
    // mask would damage them too: 0x10 would become 0.
    const uint32_t last_unit = Memory.LoadedSize / unit_size - 1;
    const uint32_t unit = position / unit_size;
    return (unit > last_unit ? unit & last_unit : unit) * unit_size + position % unit_size;
}

template <typename IndexOf> void map_rom(Banks banks, Offsets offsets, IndexOf index_of)
{
    map_memory(banks, offsets, Memory.Rom, ROM_BLOCK, index_of);
}

// Everything that is not the console's own: the system banks' upper halves and all other banks.
template <typename IndexOf> void map_rom_everywhere(IndexOf index_of)
{
    map_rom(SYSTEM_BANKS, UPPER_HALF, index_of);
    map_rom(CARTRIDGE_BANKS, WHOLE_BANK, index_of);
}

// ---- Checksums, over ROM as it has been mapped so far

uint32_t sum_mapped(Banks banks, Offsets offsets)
{
    // The blocks summed must hold host memory, not device codes, because their entries are turned
    // into pointers. A block that is shown twice counts twice, so an image shorter than the range
    // is summed with its repeats.
    uint32_t sum = 0;
    for_each_block(banks, offsets, [&sum](uint32_t block, uint32_t, uint32_t offset) {
        const uint8_t *bytes = host_byte(Memory.BlockRead[block], offset);
        sum = std::accumulate(bytes, bytes + BLOCK_SIZE, sum);
    });
    return sum & 0xFFFF;
}

// Sums `count` banks from `first`, as far as they go before `last`.
uint32_t sum_banks(uint32_t first, uint32_t last, int64_t count, Offsets offsets)
{
    if (count <= 0)
        return 0;
    // The count stays in 64 bits, so a huge claimed size cannot wrap before it is cut. From 0x80,
    // a count of 32 ends at bank 0x9F and one of 512 ends at `last`.
    return sum_mapped({first, static_cast<uint32_t>(std::min<int64_t>(last, first + count - 1))},
                      offsets);
}

uint32_t lorom_checksum()
{
    constexpr int32_t largest_believable = 128;
    const int64_t megabits = claimed_megabits(Memory.RomSizeByte);
    // A megabit is 128 KiB, or four LoROM banks: 8 megabits give 32 banks, 0x80 to 0x9F. If the
    // header claims more than the limit, the size of the loaded image decides instead.
    const int64_t banks =
        megabits <= largest_believable ? 4 * megabits : Memory.LoadedSize / HALF_BANK_SIZE;
    return sum_banks(0x80, 0xFF, banks, UPPER_HALF);
}

// ---- What all boards share

// Forgets the previous map and places the console's own devices.
void begin_map()
{
    // Clearing all banks first leaves no entry or mark of an earlier map in blocks that a builder
    // does not fill.
    map_device(ALL_BANKS, WHOLE_BANK, BLOCK_NONE);
    map_in_each_bank(SYSTEM_BANKS, {0, PPU_BLOCKS_START - 1}, Memory.WorkRam, RAM_BLOCK);
    map_device(SYSTEM_BANKS, {PPU_BLOCKS_START, CPU_BLOCKS_START - 1}, BLOCK_PPU);
    map_device(SYSTEM_BANKS, {CPU_BLOCKS_START, CHIP_WINDOW_START - 1}, BLOCK_CPU);
}

// An SA-1 cartridge's BW-RAM, for the console and then for the SA-1 alone.
constexpr Banks CONSOLE_BWRAM_BANKS{0x40, 0x4F};
constexpr Banks SA1_ONLY_BWRAM_BANKS{0x50, 0x5F};

// Even banks show the first 64 KiB, odd banks the second.
constexpr uint32_t two_banks(uint32_t bank, uint32_t offset)
{
    return bank % 2 * BANK_SIZE + offset;
}

// Work RAM goes in late because builders may have laid ROM over all cartridge banks, 0x7E and 0x7F
// included. The write map has to follow, since it copies the read map as it stands.
void finish_map()
{
    map_memory({0x7E, 0x7F}, WHOLE_BANK, Memory.WorkRam, RAM_BLOCK, two_banks);
    WriteProtectROM();
}

// Finishes a map that has its battery RAM, if it is a LoROM, in the usual place.
void MapRAM()
{
    if (Memory.IsLoRom) {
        // The range stops at 0x7D because finish_map gives the next two banks to work RAM.
        map_device({0x70, 0x7D}, LOWER_HALF, BLOCK_LOROM_SRAM, RAM_BLOCK);
        // With an S-DD1, banks 0xF0 and up stay ROM, as they belong to the last of its switched
        // windows.
        if (!Settings.Sdd1)
            map_device({0xF0, 0xFE}, LOWER_HALF, BLOCK_LOROM_SRAM, RAM_BLOCK);
    }
    finish_map();
}

void map_lorom_chip_window()
{
    // Without either chip the window is plain host memory, so what is written there can be read
    // back, and all system banks share the same bytes.
    if (Settings.Dsp1)
        map_device(SYSTEM_BANKS, CHIP_WINDOW, BLOCK_DSP);
    else if (Settings.C4)
        map_device(SYSTEM_BANKS, CHIP_WINDOW, BLOCK_C4);
    else
        map_in_each_bank(SYSTEM_BANKS, CHIP_WINDOW, Memory.DummyBank, PLAIN_BLOCK);
}

void map_hirom_chip_window()
{
    if (Settings.Dsp1)
        map_device(SYSTEM_BANKS, CHIP_WINDOW, BLOCK_DSP);
    // This comes after the DSP, so in banks 0x30-0x3F and 0xB0-0xBF battery RAM wins the window.
    map_device({0x30, 0x3F, true}, CHIP_WINDOW, BLOCK_HIROM_SRAM, RAM_BLOCK);
}

void begin_lorom_map()
{
    begin_map();
    map_rom(ALL_BANKS, UPPER_HALF, masked<lorom, HALF_BANK_SIZE>);
    // Summed here because LoROMMap and SetaDSPMap go on to put device codes over some of the banks
    // that the sum reads.
    Memory.ComputedChecksum = lorom_checksum();
    map_lorom_chip_window();
}

// The boards that show up to 4 MiB without any wrapping, and battery RAM as plain memory.
void begin_large_ram_map()
{
    begin_map();
    map_rom_everywhere(lorom);
    map_memory({0x70, 0x73}, WHOLE_BANK, Memory.SaveRam, RAM_BLOCK,
               [](uint32_t bank, uint32_t offset) {
                   // Banks advance by 32 KiB but show 64 KiB, so neighbours overlap: 0x70:8000 and
                   // 0x71:0000 are the same byte.
                   return ((bank - 0x70) * HALF_BANK_SIZE + offset) % SAVE_RAM_SIZE;
               });
}

// The satellite receiver's memory pack, and the RAM that stands in for its registers.
void map_satellite_windows(Offsets pack_offsets)
{
    const auto pack = [](uint32_t bank, uint32_t offset) {
        return (bank * BANK_SIZE + offset) % BS_PACK_RAM_SIZE;
    };
    // All system banks share these bytes, which are also work RAM's own at 0x7E:5000-7FFF. The
    // pack then replaces part of this in banks 0x20-0x3F, so the order matters.
    map_in_each_bank(SYSTEM_BANKS, {SATELLITE_WINDOW.first, CHIP_WINDOW.last},
                     Memory.WorkRam + SATELLITE_WINDOW.first, RAM_BLOCK);
    map_memory({0x20, 0x3F}, SATELLITE_WINDOW, Memory.BsPackRam, RAM_BLOCK, pack);
    map_memory({0x70, 0x77}, pack_offsets, Memory.BsPackRam, RAM_BLOCK, pack);
}

// Where the two parts of an image above 4 MiB begin.
struct LargeImage {
    uint32_t big;
    uint32_t small;
    uint32_t small_size;
};

// The image must be longer than BIG_PART_SIZE, as the builders divide by small_size. For 6 MiB,
// the small part is 2 MiB: if it comes first, small is 0 and big is 2 MiB; otherwise big is 0 and
// small is 4 MiB.
LargeImage large_image(bool small_part_first)
{
    const uint32_t small_size = Memory.LoadedSize - BIG_PART_SIZE;
    return {small_part_first ? small_size : 0, small_part_first ? 0 : BIG_PART_SIZE, small_size};
}

void DetectSuperFxRamSize()
{
    const CartridgeHeader header{Memory.Rom + LOROM_HEADER};
    // Only an extended header states the size; without one, it is chosen by title.
    if (header.is_extended())
        Memory.SaveRamSizeCode = header.expansion_ram_size();
    else
        Memory.SaveRamSizeCode = Memory.RomTitle.starts_with("STAR FOX 2") ? 6 : 5;
}

// The SA-1 has its own RAM where the console has work RAM, and no work RAM. It sees BW-RAM in twice
// as many banks as the console, and then again as pixels.
void derive_sa1_maps()
{
    // Both tables start as copies of the console's, so the console's write map must be finished by
    // now. The changes below write the entries directly, because set_block would alter the
    // console's tables and marks.
    SA1.read_map = Memory.BlockRead;
    SA1.write_map = Memory.BlockWrite;
    const auto place = [](Banks banks, Offsets offsets, BlockEntry entry) {
        for_each_block(banks, offsets, [entry](uint32_t block, uint32_t, uint32_t) {
            SA1.read_map[block] = SA1.write_map[block] = entry;
        });
    };
    place(SYSTEM_BANKS, {0x0000, 0x0FFF}, block_entry(&shadow(SA1_IRAM)));
    place(SYSTEM_BANKS, {0x1000, 0x1FFF}, BLOCK_NONE);
    for_each_block(SA1_ONLY_BWRAM_BANKS, WHOLE_BANK, [](uint32_t block, uint32_t bank, uint32_t) {
        SA1.read_map[block] = SA1.write_map[block] =
            block_entry(Memory.SaveRam + two_banks(bank, 0));
    });
    place({0x60, 0x6F}, WHOLE_BANK, BLOCK_BWRAM_BITMAP);
    place({0x7E, 0x7F}, WHOLE_BANK, BLOCK_NONE);
}

} // namespace

void set_block(uint32_t block, BlockEntry entry, unsigned kind)
{
    Memory.BlockRead[block] = entry;
    // The kinds are bits and may be combined: ROM_BLOCK | RAM_BLOCK sets both marks.
    Memory.BlockIsRam[block] = kind & RAM_BLOCK;
    Memory.BlockIsRom[block] = kind & ROM_BLOCK;
}

void map_device(Banks banks, Offsets offsets, BlockCode code, BlockKind kind)
{
    for_each_block(banks, offsets,
                   [=](uint32_t block, uint32_t, uint32_t) { set_block(block, code, kind); });
}

void map_in_each_bank(Banks banks, Offsets offsets, uint8_t *first, BlockKind kind)
{
    map_memory(banks, offsets, first, kind,
               [offsets](uint32_t, uint32_t offset) { return offset - offsets.first; });
}

void WriteProtectROM()
{
    // The ROM mark decides, even for a device or for a block that is also marked as RAM. The whole
    // write map is replaced, so entries set in it by hand are lost.
    for (uint32_t block = 0; block < BLOCK_COUNT; ++block)
        Memory.BlockWrite[block] = Memory.BlockIsRom[block] ? BLOCK_NONE : Memory.BlockRead[block];
}

void LoROMMap()
{
    begin_lorom_map();
    // Fills the lower halves that begin_lorom_map left empty. MapRAM later puts battery RAM over
    // part of them, so it has to stay last.
    map_rom(CARTRIDGE_BANKS, LOWER_HALF, repeating<lorom_2mb>);
    if (Settings.Dsp1) {
        map_device({0x30, 0x3F, true}, UPPER_HALF, BLOCK_DSP);
        map_device({0xE0, 0xEF}, WHOLE_BANK, BLOCK_DSP);
    } else if (Settings.Obc1) {
        map_device(SYSTEM_BANKS, CHIP_WINDOW, BLOCK_OBC1);
    }
    if (Settings.SetaChip == SETA_ST018)
        map_device(SYSTEM_BANKS, {0x3000, 0x3FFF}, BLOCK_ST018);
    MapRAM();
}

void SetaDSPMap()
{
    begin_lorom_map();
    // A background for the two narrower DSP ranges that follow, which replace it in banks
    // 0x60-0x6F.
    map_device(CARTRIDGE_BANKS, LOWER_HALF, BLOCK_PPU);
    map_device({0x60, 0x67}, {0x0000, 0x3FFF}, BLOCK_SETA_DSP);
    map_device({0x68, 0x6F}, LOWER_HALF, BLOCK_SETA_DSP, RAM_BLOCK);
    MapRAM();
}

void HiROMMap()
{
    begin_map();
    map_rom_everywhere(masked<hirom, BANK_SIZE>);
    // HiROM banks hold 64 KiB, so a claim of 8 megabits gives 16 banks, 0x40 to 0x4F. The sum may
    // run up to 0x7F because work RAM has not yet covered the last two banks.
    const int64_t banks = claimed_megabits(Memory.RomSizeByte + 1); // two to the megabit
    Memory.ComputedChecksum = sum_banks(0x40, 0x7F, banks, WHOLE_BANK);
    map_hirom_chip_window();
    MapRAM();
}

void AlphaROMMap()
{
    begin_map();
    // The same image is wired in two ways: byte 0x8000 appears at 0x01:8000 in 32 KiB units and at
    // 0x40:8000 in 64 KiB units.
    map_rom(SYSTEM_BANKS, UPPER_HALF, lorom_2mb);
    map_rom(CARTRIDGE_BANKS, WHOLE_BANK, repeating<hirom>);
    MapRAM();
}

void SRAM512KLoROMMap()
{
    begin_large_ram_map();
    // Not MapRAM, which on a LoROM would replace the lower halves of the plain battery RAM banks
    // with a device code.
    finish_map();
}

void LoROM24MBSMap()
{
    begin_large_ram_map();
    // Banks 0x80-0x9F would otherwise repeat 0x00-0x1F; now they show the third megabyte, with
    // 0x9F:8000 at 0x2F8000.
    map_rom({0x80, 0x9F}, UPPER_HALF,
            [](uint32_t bank, uint32_t offset) { return 2 * MEGABYTE + lorom(bank, offset); });
    finish_map();
}

void SufamiTurboLoROMMap()
{
    begin_map();
    map_rom_everywhere(lorom);
    map_device({0x60, 0x67}, WHOLE_BANK, BLOCK_LOROM_SRAM, RAM_BLOCK);
    finish_map();
}

void BSLoROMMap()
{
    if (Settings.BsCartridge)
        Memory.SaveRamSizeCode = SATELLITE_RAM_SIZE_CODE;
    begin_map();
    map_rom(SYSTEM_BANKS, UPPER_HALF, repeating<lorom_2mb>);
    map_device(CARTRIDGE_BANKS, WHOLE_BANK, BLOCK_PPU);
    map_device({0x41, 0x44}, WHOLE_BANK, BLOCK_LOROM_SRAM, RAM_BLOCK);
    // The pack takes only the upper halves of banks 0x70-0x77, as MapRAM gives the lower halves to
    // a LoROM's battery RAM. The two narrower windows below must follow this call, which covers
    // their banks too.
    map_satellite_windows(UPPER_HALF);
    map_in_each_bank({0x00, 0x07}, SATELLITE_WINDOW, Memory.BsPackRam, RAM_BLOCK);
    map_device({0x10, 0x17}, SATELLITE_WINDOW, BLOCK_LOROM_SRAM, RAM_BLOCK);
    MapRAM();
}

void BSHiROMMap()
{
    Memory.SaveRamSizeCode = SATELLITE_RAM_SIZE_CODE;
    begin_map();
    map_rom_everywhere(repeating<hirom>);
    // Shows the same bytes as before but adds the RAM mark. The ROM mark still keeps writes out,
    // except where the pack then replaces banks 0x70-0x77.
    map_memory({0x60, 0x7D}, WHOLE_BANK, Memory.Rom, ROM_BLOCK | RAM_BLOCK, repeating<hirom>);
    map_satellite_windows(WHOLE_BANK);
    MapRAM();
}

void TalesROMMap(bool small_part_first)
{
    if (Memory.LoadedSize <= BIG_PART_SIZE)
        return HiROMMap();
    const LargeImage image = large_image(small_part_first);
    begin_map();
    map_rom_everywhere([image](uint32_t bank, uint32_t offset) {
        // Banks from 0x80 on show the big part, the others the small one, repeated. With a small
        // part of 1 MiB, bank 0x52 starts at 0x120000 % 0x100000, which is 0x20000 into it.
        return bank & 0x80 ? image.big + hirom(bank, offset)
                           : image.small + hirom(bank, 0) % image.small_size + offset;
    });
    const CartridgeHeader header{Memory.Rom + HIROM_HEADER};
    Memory.HeaderChecksum = header.checksum();
    Memory.HeaderComplement = header.complement();
    // These 128 banks span 8 MiB, so a small part of 1 MiB is counted four times and the big part
    // once.
    Memory.ComputedChecksum = sum_mapped(CARTRIDGE_BANKS, WHOLE_BANK);
    map_hirom_chip_window();
    MapRAM();
}

void JumboLoROMMap(bool small_part_first)
{
    const LargeImage image = large_image(small_part_first);
    const auto wiring = [image](uint32_t bank, uint32_t offset) {
        return bank & 0x80 ? image.big + lorom(bank, offset)
                           : image.small + lorom(bank, 0) % image.small_size + low_unit(0, offset);
    };
    begin_map();
    map_rom_everywhere(wiring);
    // The upper halves of all 256 banks show 4 MiB of each part, so a small part of 2 MiB is
    // counted twice.
    Memory.ComputedChecksum = sum_mapped(ALL_BANKS, UPPER_HALF);
    map_lorom_chip_window();
    if (Settings.Dsp1) {
        map_memory({0x30, 0x3F}, UPPER_HALF, Memory.Rom, PLAIN_BLOCK, wiring);
        map_device({0xB0, 0xBF}, UPPER_HALF, BLOCK_DSP);
    }
    MapRAM();
}

void SuperFXROMMap()
{
    DetectSuperFxRamSize();
    begin_map();
    // These are the first bytes of the same RAM that bank 0x70 shows from offset 0.
    map_in_each_bank(SYSTEM_BANKS, CHIP_WINDOW, Memory.SaveRam, RAM_BLOCK);
    map_rom(SYSTEM_BANKS, UPPER_HALF, lorom_2mb);
    map_rom(CARTRIDGE_BANKS, WHOLE_BANK, repeating<hirom>);
    map_memory({0x70, 0x71}, WHOLE_BANK, Memory.SaveRam, RAM_BLOCK, two_banks);
    finish_map();
    FxLoadCartridge(SuperFX);
}

void SA1ROMMap()
{
    begin_map();
    map_in_each_bank(SYSTEM_BANKS, {SA1_IRAM, SA1_IRAM + BLOCK_SIZE - 1}, &shadow(SA1_IRAM),
                     PLAIN_BLOCK);
    map_device(SYSTEM_BANKS, CHIP_WINDOW, BLOCK_BWRAM);
    map_rom(SYSTEM_BANKS, UPPER_HALF, lorom_2mb);
    map_memory(CONSOLE_BWRAM_BANKS, WHOLE_BANK, Memory.SaveRam, PLAIN_BLOCK, two_banks);
    map_rom({0xC0, 0xFF}, WHOLE_BANK, repeating<hirom>);
    finish_map();
    // Replaces both of the SA-1's tables whole, so it must follow finish_map and come before
    // anything that adjusts them.
    derive_sa1_maps();
    set_console_bwram_window(0);
    MvxSA1SetBWRAMMemMap(0);
}

void SPC7110HiROMMap()
{
    begin_map();
    map_device({0x00, 0x2F}, CHIP_WINDOW, BLOCK_HIROM_SRAM);
    map_device({0x30, 0x3F}, CHIP_WINDOW, BLOCK_HIROM_SRAM, RAM_BLOCK);
    map_rom_everywhere(repeating<hirom>);
    // The ROM mark makes the port readable only: its blocks get BLOCK_NONE in the write map.
    map_device({SPC7110_PORT_BANK, SPC7110_PORT_BANK}, WHOLE_BANK, BLOCK_SPC7110_PORT, ROM_BLOCK);
    map_rom({0x51, 0x7D}, WHOLE_BANK, hirom);
    map_device({0xD0, 0xFF}, WHOLE_BANK, BLOCK_SPC7110_ROM, ROM_BLOCK);
    MapRAM();
    MvxSpc7110Init();

    const uint32_t sum = std::accumulate(Memory.Rom, Memory.Rom + Memory.LoadedSize, 0u);
    // A 3 MiB image counts twice, as if it filled 6 MiB.
    Memory.ComputedChecksum = (Memory.LoadedSize == 3 * MEGABYTE ? 2 * sum : sum) & 0xFFFF;
}

void show_megabyte_in_high_banks(BlockTable &table, unsigned window, unsigned megabyte)
{
    // Window 2 with megabyte 5 fills banks 0xE0-0xEF from byte 0x500000 of the image. Only the
    // given table changes, not the marks or the other map, and neither number is checked here.
    const uint32_t start = 0xC00000 + window * MEGABYTE;
    for (uint32_t offset = 0; offset < MEGABYTE; offset += BANK_SIZE)
        std::fill_n(&table[block_of(start + offset)], BLOCKS_PER_BANK,
                    block_entry(Memory.Rom + megabyte * MEGABYTE + offset));
}

void SPC7110Sram(uint8_t value)
{
    const BlockCode code = value & 0x80 ? BLOCK_HIROM_SRAM : BLOCK_RO_SRAM;
    // Only these two banks switch; the window in the others keeps its entry. Both maps are set
    // here because the write map is not derived again.
    for (const uint32_t bank : {0x00, 0x30}) {
        for_each_block({bank, bank}, CHIP_WINDOW, [code](uint32_t block, uint32_t, uint32_t) {
            Memory.BlockRead[block] = Memory.BlockWrite[block] = code;
        });
    }
}

} // namespace snes
