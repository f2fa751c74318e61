#include "cores/snes/chips/sa1_bus.h"

#include <algorithm>

#include "cores/snes/system/memory_map.h"

namespace snes {

constinit Sa1State SA1;

namespace {

// A copy of bank 0's ROM, whole, so that code which runs on or branches out of the block of the
// console's vectors finds what the bank holds; and the blocks it was copied from. The ROM's memory
// is one for every game, so a new game's is told from the last one's only by a reset.
struct {
    std::array<uint8_t, BANK_SIZE> bank;
    std::array<BlockEntry, BLOCKS_PER_BANK / 2> copied;
} console_vectors;

constexpr uint8_t WINDOW_SHOWS_BITMAP = 0x80;
constexpr uint32_t BITMAP_WINDOW_STEP = 0x800;
constexpr uint8_t ROM_BANK_MOVES_SYSTEM_BANKS = 0x80;
constexpr uint8_t ROM_BANK_MEGABYTE = 0x07;

uint8_t &bwram(uint32_t offset)
{
    return Memory.SaveRam[offset % SAVE_RAM_SIZE];
}

// ---- Write protection

constexpr uint8_t BWRAM_WRITABLE = 0x80; // in either processor's enable register
constexpr uint32_t SMALLEST_AREA = 0x100;
constexpr uint8_t LARGEST_AREA_SHIFT = 10; // 256 KiB
constexpr uint32_t IRAM_PAGE_SIZE = 0x100;
constexpr uint32_t BWRAM_ADDRESS_MASK = 0x3FFFF; // BW-RAM addresses have 18 bits
constexpr Banks CONSOLE_BWRAM_BANKS{0x40, 0x4F};
constexpr Banks SA1_BWRAM_BANKS{0x40, 0x5F};
constexpr uint32_t BITMAP_BANKS_START = 0x600000;

// The bytes of BW-RAM from its start that neither processor may write; 0 while either may.
uint32_t protected_bwram()
{
    if ((shadow(SA1_CONSOLE_BWRAM_ENABLE) | shadow(SA1_BWRAM_ENABLE)) & BWRAM_WRITABLE)
        return 0;
    return SMALLEST_AREA << std::min<uint8_t>(shadow(SA1_PROTECTED_AREA) & 0x0F,
                                              LARGEST_AREA_SHIFT);
}

void write_bwram(uint8_t byte, uint32_t offset)
{
    if ((offset & BWRAM_ADDRESS_MASK) >= protected_bwram())
        bwram(offset) = byte;
}

// Bytes of I-RAM from an offset in a block that shows it; beyond its 2 KiB lie register shadow
// bytes, which nothing protects.
void write_iram(uint8_t byte, uint32_t offset, uint8_t open_pages)
{
    offset %= BLOCK_SIZE;
    if (offset >= SA1_IRAM_SIZE || (open_pages >> offset / IRAM_PAGE_SIZE & 1))
        shadow(SA1_IRAM + offset) = byte;
}

// The 18-bit BW-RAM address of a byte in the banks that show it.
uint32_t in_bwram_banks(uint32_t address)
{
    return address & BWRAM_ADDRESS_MASK;
}

void write_guarded(uint8_t byte, uint32_t address, uint32_t window, uint8_t open_pages)
{
    if (!is_system_bank(address >> 16))
        write_bwram(byte, in_bwram_banks(address));
    else if (in_chip_window(address))
        write_bwram(byte, window + address % CHIP_WINDOW_SIZE);
    else
        write_iram(byte, address, open_pages);
}

// Gives a write map `guarded` for the blocks that need it and the read map's entries elsewhere.
template <typename Closed>
void guard_blocks(BlockTable &write, const BlockTable &read, Banks banks, Offsets offsets,
                  Closed closed)
{
    for_each_block(banks, offsets, [&](uint32_t block, uint32_t bank, uint32_t offset) {
        if (is_host_memory(read[block]))
            write[block] = closed(bank, offset) ? BLOCK_SA1_GUARDED : read[block];
    });
}

// Whether the 4 KiB of BW-RAM from `start` on hold protected bytes.
bool closes_bwram(uint32_t start)
{
    return (start & BWRAM_ADDRESS_MASK) < protected_bwram();
}

void guard_bwram_banks(BlockTable &write, const BlockTable &read, Banks banks)
{
    guard_blocks(write, read, banks, WHOLE_BANK, [](uint32_t bank, uint32_t offset) {
        return closes_bwram(in_bwram_banks(bank << 16 | offset));
    });
}

void guard_iram(BlockTable &write, const BlockTable &read, Offsets offsets, uint8_t open_pages)
{
    guard_blocks(write, read, SYSTEM_BANKS, offsets,
                 [open_pages](uint32_t, uint32_t) { return open_pages != 0xFF; });
}

// BW-RAM seen as one pixel at each address, packed from the lowest bits up.
struct Pixel {
    uint8_t &byte;
    uint32_t offset; // of the byte in BW-RAM
    unsigned shift;
    unsigned mask;
};

Pixel bitmap_pixel(BlockEntry code, uint32_t address)
{
    const bool windowed = code == BLOCK_BWRAM_BITMAP_WINDOW;
    const uint32_t index = windowed ? address % CHIP_WINDOW_SIZE : address - BITMAP_BANKS_START;
    const uint32_t bit = index * SA1.bitmap_bpp;
    const uint32_t offset = (windowed ? SA1.bwram_window : 0) + bit / 8 % BANK_SIZE;
    return {bwram(offset), offset, bit % 8, (1u << SA1.bitmap_bpp) - 1};
}

// The same megabyte appears in the upper halves of 32 system banks.
void show_megabyte_in_low_banks(BlockTable &table, unsigned window, unsigned megabyte)
{
    constexpr uint32_t first_banks[] = {0x00, 0x20, 0x80, 0xA0};
    uint32_t address = first_banks[window] * BANK_SIZE + HALF_BANK_SIZE;
    for (uint32_t offset = 0; offset < MEGABYTE; offset += HALF_BANK_SIZE, address += BANK_SIZE)
        std::fill_n(&table[block_of(address)], BLOCKS_PER_BANK / 2,
                    block_entry(Memory.Rom + megabyte * MEGABYTE + offset, HALF_BANK_SIZE));
}

// Where code in a block that is not host memory seems to lie.
const uint8_t *device_code_base(BlockEntry code)
{
    switch (code) {
    case BLOCK_PPU:
        return Memory.RegisterShadow - PPU_BLOCKS_START;
    case BLOCK_CPU:
        return Memory.RegisterShadow - CPU_BLOCKS_START;
    case BLOCK_DSP:
        return Memory.RegisterShadow - CHIP_WINDOW_START;
    case BLOCK_LOROM_SRAM:
    case BLOCK_SA1_SRAM:
        return Memory.SaveRam;
    case BLOCK_HIROM_SRAM:
        return Memory.SaveRam - CHIP_WINDOW_START;
    default:
        return Memory.WorkRam;
    }
}

// The host bytes of the direct page, where the page and the byte after it lie in plain memory of
// one block for reads and writes.
uint8_t *find_direct_page()
{
    const uint32_t first = SA1.D;
    const uint32_t after = first + 0x100; // a word's second byte
    const BlockEntry entry = SA1.read_map[block_of(first)];
    const bool plain = block_of(after) == block_of(first) && is_host_memory(entry) &&
                       SA1.write_map[block_of(first)] == entry;
    return plain ? host_byte(entry, first) : nullptr;
}

} // namespace

uint8_t sa1_read_device(uint32_t address)
{
    switch (const BlockEntry code = SA1.read_map[block_of(address)]) {
    case BLOCK_PPU:
        return MvxGetSA1(address & 0xFFFF);
    case BLOCK_LOROM_SRAM:
    case BLOCK_SA1_SRAM:
        return bwram(address & 0xFFFF);
    case BLOCK_BWRAM_BITMAP:
    case BLOCK_BWRAM_BITMAP_WINDOW: {
        const Pixel pixel = bitmap_pixel(code, address);
        return (pixel.byte >> pixel.shift) & pixel.mask;
    }
    default:
        return OpenBus;
    }
}

void sa1_write_device(uint8_t byte, uint32_t address)
{
    switch (const BlockEntry code = SA1.write_map[block_of(address)]) {
    case BLOCK_PPU:
        sa1_write_register(byte, address & 0xFFFF);
        break;
    case BLOCK_LOROM_SRAM:
    case BLOCK_SA1_SRAM:
        bwram(address & 0xFFFF) = byte;
        break;
    case BLOCK_SA1_GUARDED:
        write_guarded(byte, address, SA1.bwram_window, shadow(SA1_IRAM_PAGES));
        break;
    case BLOCK_BWRAM_BITMAP:
    case BLOCK_BWRAM_BITMAP_WINDOW: {
        const Pixel pixel = bitmap_pixel(code, address);
        if ((pixel.offset & BWRAM_ADDRESS_MASK) < protected_bwram())
            break;
        pixel.byte &= ~(pixel.mask << pixel.shift);
        pixel.byte |= (byte & pixel.mask) << pixel.shift;
        break;
    }
    default:
        break;
    }
}

[[gnu::noinline]] uint16_t MvxSA1GetWord(uint32_t address)
{
    const uint8_t low = MvxSA1GetByte(address);
    OpenBus = low;
    return low | MvxSA1GetByte(address + 1) << 8;
}

[[gnu::noinline]] void MvxSA1SetWord(uint16_t word, uint32_t address)
{
    MvxSA1SetByte(word & 0xFF, address);
    MvxSA1SetByte(word >> 8, address + 1);
}

// Programs work the arithmetic unit hard, and by words, so these two have a short cut to it.
uint16_t sa1_read_device_word(BlockEntry code, uint32_t address)
{
    const uint16_t offset = address & 0xFFFF;
    const bool is_result = offset >= SA1_ALU_RESULT && offset + 1 < SA1_ALU_RESULT_END;
    if (code != BLOCK_PPU || !is_result)
        return MvxSA1GetWord(address);
    const uint16_t word = sa1_result_from(offset);
    OpenBus = word & 0xFF;
    return word;
}

void sa1_write_device_word(BlockEntry code, uint16_t word, uint32_t address)
{
    const uint16_t offset = address & 0xFFFF;
    const bool is_operand = offset == SA1_ALU_A || offset == SA1_ALU_B;
    if (code == BLOCK_PPU && is_operand)
        set_sa1_operand(word, offset);
    else
        MvxSA1SetWord(word, address);
}

void derive_sa1_view(uint16_t pc)
{
    const BlockEntry entry = SA1.read_map[block_of(SA1.pb_shifted | pc)];
    const bool plain = is_host_memory(entry);
    SA1.pc_base = plain ? host_byte(entry, 0) : device_code_base(entry);
    SA1.plain_end = SA1.pc_base + SA1_PLAIN_END;
    update_sa1_turn();
    // Outside host memory the blocks of a bank may show different devices under one base.
    SA1.code_block_start = pc & (BANK_SIZE - BLOCK_SIZE);
    SA1.code_block_size =
        plain ? std::min<uint32_t>(BLOCK_SIZE, SA1_PLAIN_END - SA1.code_block_start) : 0;
    set_sa1_pc(pc);
    look_at_sa1_bank_end();
    SA1.direct_page = find_direct_page();
}

void MvxSetSA1MemMap(unsigned which, uint8_t value)
{
    const unsigned megabyte = value & ROM_BANK_MEGABYTE;
    const unsigned system_megabyte = value & ROM_BANK_MOVES_SYSTEM_BANKS ? megabyte : which;
    for (BlockTable *table : {&Memory.BlockRead, &SA1.read_map}) {
        show_megabyte_in_high_banks(*table, which, megabyte);
        show_megabyte_in_low_banks(*table, which, system_megabyte);
    }
    show_console_vectors();
    refresh_sa1_view();
}

void apply_sa1_bitmap_format()
{
    SA1.bitmap_bpp = shadow(SA1_BITMAP_FORMAT) & SA1_BITMAP_2BPP ? 2 : 4;
}

void set_console_bwram_window(uint8_t value)
{
    Memory.BwRam = Memory.SaveRam + (value & 7) * CHIP_WINDOW_SIZE;
}

void MvxSA1SetBWRAMMemMap(uint8_t value)
{
    const bool bitmap = value & WINDOW_SHOWS_BITMAP;
    SA1.bwram_window =
        bitmap ? value * BITMAP_WINDOW_STEP % SAVE_RAM_SIZE : (value & 7) * CHIP_WINDOW_SIZE;
    // Games keep their variables here, so bytes are mapped as plain memory.
    const BlockEntry entry = bitmap ? BLOCK_BWRAM_BITMAP_WINDOW
                                    : block_entry(&bwram(SA1.bwram_window), CHIP_WINDOW_START);
    if (SA1.read_map[block_of(CHIP_WINDOW_START)] == entry)
        return;
    for_each_block(SYSTEM_BANKS, CHIP_WINDOW, [entry](uint32_t block, uint32_t, uint32_t) {
        SA1.read_map[block] = SA1.write_map[block] = entry;
    });
    apply_sa1_protection();
}

void apply_sa1_protection()
{
    BlockTable &console = Memory.BlockWrite;
    const uint8_t console_pages = shadow(SA1_CONSOLE_IRAM_PAGES);
    guard_iram(console, Memory.BlockRead, {SA1_IRAM, SA1_IRAM + BLOCK_SIZE - 1}, console_pages);
    guard_bwram_banks(console, Memory.BlockRead, CONSOLE_BWRAM_BANKS);

    const uint8_t sa1_pages = shadow(SA1_IRAM_PAGES);
    guard_iram(SA1.write_map, SA1.read_map, {0x0000, BLOCK_SIZE - 1}, sa1_pages);
    guard_iram(SA1.write_map, SA1.read_map, {SA1_IRAM, SA1_IRAM + BLOCK_SIZE - 1}, sa1_pages);
    guard_bwram_banks(SA1.write_map, SA1.read_map, SA1_BWRAM_BANKS);
    guard_blocks(SA1.write_map, SA1.read_map, SYSTEM_BANKS, CHIP_WINDOW,
                 [](uint32_t, uint32_t offset) {
                     return closes_bwram(SA1.bwram_window + offset - CHIP_WINDOW_START);
                 });
    refresh_sa1_view(); // the direct page may have become plain memory, or stopped being so
}

void console_write_guarded(uint8_t byte, uint32_t address)
{
    write_guarded(byte, address, Memory.BwRam - Memory.SaveRam, shadow(SA1_CONSOLE_IRAM_PAGES));
}

void console_write_bwram_window(uint8_t byte, uint32_t address)
{
    write_bwram(byte, Memory.BwRam - Memory.SaveRam + address % CHIP_WINDOW_SIZE);
}

void forget_console_vectors()
{
    console_vectors.copied.fill(BlockEntry{});
}

void show_console_vectors()
{
    constexpr uint32_t VECTORS = 0x00F000; // the block of bank 0 that holds them
    constexpr struct {
        uint8_t bit;
        uint16_t vector;
        uint16_t replacement;
    } REPLACED[] = {
        {SA1_REPLACES_NMI_VECTOR, 0xFFEA, SA1_CONSOLE_NMI_VECTOR},
        {SA1_REPLACES_IRQ_VECTOR, 0xFFEE, SA1_CONSOLE_IRQ_VECTOR},
    };
    auto &[bank, copied] = console_vectors;
    // The SA-1's own map shows bank 0's ROM as the console's would.
    const BlockEntry *rom = &SA1.read_map[block_of(HALF_BANK_SIZE)];
    const uint8_t control = shadow(SA1_CONSOLE_CONTROL);
    BlockEntry &shown = Memory.BlockRead[block_of(VECTORS)];
    shown = rom[copied.size() - 1];
    if (!(control & (SA1_REPLACES_NMI_VECTOR | SA1_REPLACES_IRQ_VECTOR)) ||
        !std::all_of(rom, rom + copied.size(), is_host_memory))
        return;
    if (!std::equal(copied.begin(), copied.end(), rom)) {
        std::copy_n(rom, copied.size(), copied.begin());
        for (uint32_t block = 0; block < copied.size(); ++block) {
            const uint32_t start = HALF_BANK_SIZE + block * BLOCK_SIZE;
            std::copy_n(host_byte(copied[block], start), BLOCK_SIZE, &bank[start]);
        }
    }
    for (const auto &[bit, vector, replacement] : REPLACED) {
        const bool replaced = control & bit;
        const uint8_t *from = replaced ? &shadow(replacement) : host_byte(shown, vector);
        std::copy_n(from, 2, &bank[vector]);
    }
    shown = block_entry(bank.data());
}

} // namespace snes
