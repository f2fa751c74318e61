/*
 * Carries the guest's reads and writes to the memory or device behind an address, and keeps the
 * tables of what an access costs. A read goes through read_memory(), which asks read_device(),
 * falls back on the open bus when nothing answers, and rotates a misaligned value. A write goes
 * through write_memory(), which passes on the alert of an I/O register. timing_for() computes the
 * costs from WAITCNT and adopt() puts them into the exported tables. The functions that show
 * registers bring the stored copies up to date, so they have to run before a copy is read.
 */
#include "cores/gba/system/bus.h"

#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/cpu/processor.h"
#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/sound/gb_channels.h"
#include "cores/gba/system/backup.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/gamepak.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/rtc.h"
#include "cores/gba/system/serial.h"
#include "cores/gba/system/timers.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/video/display_registers.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace gba {
namespace {

using cost_table = uint8_t[REGION_COUNT][ACCESS_KIND_COUNT][WIDTH_COUNT];

constexpr uint16_t WAITCNT_PREFETCH = 1 << 14;

// Wait states by the fields of WAITCNT.
constexpr uint8_t NONSEQUENTIAL_WAITS[] = {4, 3, 2, 8};
constexpr uint8_t SEQUENTIAL_WAITS[3][2] = {{2, 1}, {4, 1}, {8, 1}}; // of the three ROM windows

// One complete setting, kept apart from the tables in use so that set_access_timing() can compare
// the two before it replaces anything.
struct bus_timing {
    uint8_t cycles[REGION_COUNT][ACCESS_KIND_COUNT][WIDTH_COUNT];
    bool prefetch;
};

// The fixed regions: bytes, halfwords and words, the same in both kinds of access.
constexpr uint8_t FIXED_CYCLES[REGION_ROM][WIDTH_COUNT] = {
    {1, 1, 1}, // BIOS
    {1, 1, 1}, // nothing, which answers as the open bus
    {3, 3, 6}, // EWRAM, on a 16-bit bus
    {1, 1, 1}, // IWRAM
    {1, 1, 1}, // I/O
    {1, 1, 2}, // palette, on a 16-bit bus
    {1, 1, 2}, // VRAM, on a 16-bit bus
    {1, 1, 1}, // OAM
};

// Bits 0 and 1 of `waitcnt` serve the save memory. Each ROM window has three bits from bit 2 up:
// two for nonsequential accesses, one for sequential. With 0x4317 a halfword in the first window
// costs 4 cycles, or 2 in sequence, and a word 6 or 4; the save memory costs 9, and prefetch is
// on.
constexpr bus_timing timing_for(uint16_t waitcnt)
{
    bus_timing timing{};
    for (uint32_t region = 0; region < REGION_ROM; ++region) {
        for (uint32_t kind = 0; kind < ACCESS_KIND_COUNT; ++kind) {
            for (uint32_t width = 0; width < WIDTH_COUNT; ++width)
                timing.cycles[region][kind][width] = FIXED_CYCLES[region][width];
        }
    }
    // The cartridge's windows have 16-bit buses; a word is a halfword and the one after it.
    for (uint32_t window = 0; window < 3; ++window) {
        // The tables hold wait states, which come on top of the one cycle that an access takes
        // anyway.
        const auto first =
            static_cast<uint8_t>(1 + NONSEQUENTIAL_WAITS[field(waitcnt, 2 + 3 * window, 2)]);
        const auto next =
            static_cast<uint8_t>(1 + SEQUENTIAL_WAITS[window][bit(waitcnt, 4 + 3 * window)]);
        // Each window spans two neighbouring regions, which have to cost the same.
        for (const uint32_t region : {REGION_ROM + 2 * window, REGION_ROM + 2 * window + 1}) {
            auto &cycles = timing.cycles[region];
            cycles[ACCESS_NONSEQUENTIAL][WIDTH_8] = cycles[ACCESS_NONSEQUENTIAL][WIDTH_16] = first;
            // Even a nonsequential word reads its second half in sequence: with WAITCNT at 0 that
            // is 5 + 3 = 8 cycles in the first window.
            cycles[ACCESS_NONSEQUENTIAL][WIDTH_32] = static_cast<uint8_t>(first + next);
            cycles[ACCESS_SEQUENTIAL][WIDTH_8] = cycles[ACCESS_SEQUENTIAL][WIDTH_16] = next;
            cycles[ACCESS_SEQUENTIAL][WIDTH_32] = static_cast<uint8_t>(2 * next);
        }
    }
    // The save memory has an 8-bit bus, and a wider access reads a byte.
    const auto sram = static_cast<uint8_t>(1 + NONSEQUENTIAL_WAITS[field(waitcnt, 0, 2)]);
    for (const uint32_t region : {REGION_BACKUP, REGION_BACKUP_MIRROR}) {
        for (auto &kind : timing.cycles[region])
            std::ranges::fill(kind, sram);
    }
    timing.prefetch = waitcnt & WAITCNT_PREFETCH;
    return timing;
}

constexpr bus_timing TIMING_AFTER_RESET = timing_for(0);

// What a branch pays to refill the pipeline at its target: one nonsequential fetch and one
// sequential. With WAITCNT at 0 the first ROM window takes 5 + 3 = 8 cycles for Thumb and 8 + 6 =
// 14 for ARM.
std::array<uint8_t, REGION_COUNT> refill_cycles(const bus_timing &timing, access_width width)
{
    std::array<uint8_t, REGION_COUNT> cycles;
    for (uint32_t region = 0; region < REGION_COUNT; ++region) {
        const auto &region_cycles = timing.cycles[region];
        cycles[region] = static_cast<uint8_t>(region_cycles[ACCESS_NONSEQUENTIAL][width] +
                                              region_cycles[ACCESS_SEQUENTIAL][width]);
    }
    return cycles;
}

// Relies on the size being a power of two: 0x1003 becomes 0x1000 for a word and 0x1002 for a
// halfword.
template <typename Unit> constexpr uint32_t aligned(uint32_t address)
{
    return address & ~uint32_t{sizeof(Unit) - 1};
}

constexpr bool is_save_memory(uint32_t address)
{
    return region_of(address) == REGION_BACKUP || region_of(address) == REGION_BACKUP_MIRROR;
}

// The save memory has an 8-bit bus, which sees every address bit. A wider load finds the addressed
// byte in every lane, and a wider store drives the lane that the address picks.
template <typename Unit> Unit read_save_memory(uint32_t address)
{
    // The byte 0xAB becomes 0xABABABAB, which the cast cuts to the width of the load.
    return static_cast<Unit>(read_backup(address % BACKUP_WINDOW_SIZE) * 0x01010101u);
}

template <typename Unit> void write_save_memory(uint32_t address, Unit value)
{
    // The word 0x44332211 written two bytes past a word boundary stores 0x33. The address has to
    // arrive here unaligned, or the lowest lane would be stored every time.
    write_backup(address % BACKUP_WINDOW_SIZE,
                 static_cast<uint8_t>(value >> address % sizeof(Unit) * 8));
}

template <typename Unit> std::optional<Unit> read_bios(uint32_t address)
{
    // The image can be read while the processor runs inside it. Code elsewhere gets bytes of
    // bios_read_protect, picked by the low address bits.
    if (reg[REG_PC] < BIOS_SIZE)
        return load<Unit>(bios, address % BIOS_SIZE);
    if (address < BIOS_SIZE)
        return load<Unit>(&bios_read_protect, address % sizeof bios_read_protect);
    return std::nullopt;
}

// Past the image, the EEPROM answers in its region, and otherwise the open bus of the slot.
template <typename Unit> Unit read_cartridge(uint32_t address)
{
    // gamepak_size divides the region between image and EEPROM. write_eeprom() lowers it for a
    // full-size image, so that the end of the region comes here.
    if (region_of(address) == REGION_EEPROM && address % ROM_MAX_SIZE >= gamepak_size)
        return static_cast<Unit>(read_eeprom());
    return load<Unit>(gamepak_page_at(address), address % READ_PAGE_SIZE);
}

// Nothing where no device answers. The address is aligned.
template <typename Unit> std::optional<Unit> read_device(uint32_t address)
{
    // Has to come before the switch, which has no cases for the cartridge's ROM windows.
    if (is_rom_address(address))
        return read_cartridge<Unit>(address);

    switch (region_of(address)) {
    case REGION_BIOS:
        return read_bios<Unit>(address);
    case REGION_EWRAM:
        return load<Unit>(ewram_data, address % EWRAM_SIZE);
    case REGION_IWRAM:
        return load<Unit>(iwram_data, address % IWRAM_SIZE);
    case REGION_IO:
        // Whatever address is_memory_control() accepts leads to the one stored word, in which the
        // low two bits pick the place.
        if (is_memory_control(address))
            return load<Unit>(io_registers, MEMORY_CONTROL + address % 4);
        return read_register_file<Unit>(address);
    case REGION_PALETTE:
        return load<Unit>(palette_ram, address % PALETTE_SIZE);
    case REGION_VRAM:
        return in_bitmap_hole(address) ? Unit{0} : load<Unit>(vram, vram_offset(address));
    case REGION_OAM:
        return load<Unit>(oam_ram, address % OAM_SIZE);
    case REGION_BACKUP:
    case REGION_BACKUP_MIRROR:
        return read_save_memory<Unit>(address);
    default:
        // A silent address does answer, with 0. An empty result is the lack of an answer and sends
        // read_memory() to the open bus.
        return is_silent_address(address) ? std::optional<Unit>(0) : std::nullopt;
    }
}

// The bus still holds the prefetched opcode; a Thumb one fills both halves.
template <typename Unit> Unit read_open_bus(uint32_t address)
{
    // Asks read_device() and not read_memory(), so that a fetch from where nothing answers gives 0
    // instead of asking for the open bus again without end.
    const auto fetch = []<typename Part>(Part, uint32_t from) -> uint32_t {
        return read_device<Part>(aligned<Part>(from)).value_or(0);
    };
    // In ARM state the low address bits pick the part of the opcode: a halfword read two bytes
    // past a word boundary gets the upper half.
    if (!in_thumb_state())
        return static_cast<Unit>(fetch(Unit{}, reg[REG_PC] + 4 + address % 4));
    // The Thumb opcode 0x4770 is read as the word 0x47704770.
    if constexpr (sizeof(Unit) == 4)
        return fetch(uint16_t{}, reg[REG_PC] + 2) * 0x00010001;
    else
        return static_cast<Unit>(fetch(Unit{}, reg[REG_PC] + 2 + address % 2));
}

template <typename Unit> uint32_t read_memory(uint32_t address)
{
    uint32_t value;
    if (is_save_memory(address)) {
        value = read_save_memory<Unit>(address);
    } else {
        const std::optional<Unit> answer = read_device<Unit>(aligned<Unit>(address));
        value = answer ? *answer : read_open_bus<Unit>(aligned<Unit>(address));
    }
    // A misaligned load turns the aligned value until the addressed byte is lowest. The word
    // 0x44332211 read one byte past its start gives 0x11443322, and the halfword 0xBBAA gives
    // 0xAA0000BB, which is why the result has 32 bits at every width.
    return std::rotr(value, static_cast<int>(address % sizeof(Unit) * 8));
}

// The video memories have a 16-bit bus, on which a byte appears in both halves.
template <typename Unit> void store_video(void *memory, uint32_t offset, Unit value)
{
    // The byte 0x7F is stored as 0x7F7F in the halfword that contains its address.
    if constexpr (sizeof(Unit) == 1)
        store<uint16_t>(memory, aligned<uint16_t>(offset), value * 0x0101);
    else
        store(memory, offset, value);
}

// The sprites' tiles take no bytes: from 0x10000 of VRAM, or 0x14000 in the bitmap modes.
bool takes_no_bytes(uint32_t vram_offset)
{
    constexpr uint32_t OBJECT_TILES = 0x10000, OBJECT_TILES_BESIDE_BITMAPS = 0x14000;
    const bool bitmaps = display_mode() >= FIRST_BITMAP_MODE;
    return vram_offset >= (bitmaps ? OBJECT_TILES_BESIDE_BITMAPS : OBJECT_TILES);
}

template <typename Unit> cpu_alert write_memory(uint32_t address, Unit value)
{
    // Tested before the address is aligned, because the low bits pick the lane that the 8-bit bus
    // takes.
    if (is_save_memory(address)) {
        write_save_memory(address, value);
        return CPU_ALERT_NONE;
    }
    address = aligned<Unit>(address);
    switch (region_of(address)) {
    case REGION_EWRAM:
        store(ewram_data, address % EWRAM_SIZE, value);
        break;
    case REGION_IWRAM:
        store(iwram_data, address % IWRAM_SIZE, value);
        break;
    case REGION_IO:
        if (address % REGION_SIZE < IO_REGISTER_FILE_SIZE)
            return write_io_register(address % REGION_SIZE, value);
        if (is_memory_control(address)) {
            store(io_registers, MEMORY_CONTROL + address % 4, value);
            // A store of any width may have set bits outside MEMORY_CONTROL_BITS, so the whole
            // word is masked after it.
            store<uint32_t>(io_registers, MEMORY_CONTROL,
                            io32(MEMORY_CONTROL) & MEMORY_CONTROL_BITS);
        }
        break;
    case REGION_PALETTE:
        store_video(palette_ram, address % PALETTE_SIZE, value);
        palette_update = 1;
        break;
    case REGION_VRAM:
        // A refused write leaves before mark_vram_written(), so it does not count as a change.
        if ((sizeof(Unit) == 1 && takes_no_bytes(vram_offset(address))) || in_bitmap_hole(address))
            break;
        store_video(vram, vram_offset(address), value);
        mark_vram_written(vram_offset(address));
        break;
    case REGION_OAM:
        // OAM takes no bytes, and a refused one does not raise oam_update either.
        if constexpr (sizeof(Unit) > 1) {
            store(oam_ram, address % OAM_SIZE, value);
            oam_update = 1;
        }
        break;
    case REGION_ROM:
        // The clock is reached by halfword writes; other widths do nothing here.
        if constexpr (sizeof(Unit) == 2)
            write_rtc(address % RTC_WINDOW_SIZE, value);
        break;
    case REGION_EEPROM:
        // Whatever its width, a write hands the EEPROM one bit, the lowest.
        write_eeprom(value);
        break;
    }
    return CPU_ALERT_NONE;
}

} // namespace

bool in_bitmap_hole(uint32_t address)
{
    // The mask keeps bits 14 to 16, so the hole covers 0x18000 to 0x1BFFF of each 128 KiB repeat
    // of the video memory.
    return (address & 0x1C000) == 0x18000 && display_mode() >= FIRST_BITMAP_MODE;
}

// Prepares the stored word for a caller that reads the register file, doing only the work that the
// word's kind needs. False means that no register lies there.
bool show_register_word(uint32_t address)
{
    switch (io_word_kind_at(address % REGION_SIZE)) {
    case IO_WORD_NONE:
        return false;
    case IO_WORD_TIMER:
        show_live_counters();
        break;
    case IO_WORD_DISPLAY:
        // While display_reads_plain_now() holds, the stored word will do and the work is spared.
        if (!display_reads_plain_now())
            show_live_register(address);
        break;
    case IO_WORD_LIVE:
        show_live_register(address);
        break;
    case IO_WORD_REGISTERS:
        break;
    }
    return true;
}

void show_live_register_after_refills(uint32_t address)
{
    // The refills come before the register is shown, which would otherwise lack their effect.
    if (any_fifo_may_ask())
        take_refills_passed();
    show_live_register(address);
}

void show_counters_after_refills()
{
    take_refills_passed();
    show_live_counters();
}

void show_live_register(uint32_t address)
{
    // Compared by word, so that an address in either half finds its register.
    const uint32_t word = address % REGION_SIZE / 4;
    if (word == REG_DISPSTAT / 4) {
        show_display_registers();
    } else if (word == REG_IE / 4) {
        show_display_requests();
    } else if (word == REG_SIOCNT / 4) {
        show_serial_state();
    } else {
        // Any other word is taken for SOUNDCNT_X, so callers have to pass an address in one of the
        // four words handled here.
        uint16_t &status = io16(REG_SOUNDCNT_X);
        // The cycles used in the current slice are added, so that the channels are judged at this
        // moment and not at the slice's start.
        const uint32_t now = timing_loop.cpu_ticks + slice_cycles_used();
        status = (status & ~SOUNDCNT_X_ACTIVE_CHANNELS) | channels_on_at(now);
    }
}

uint8_t access_cycles[REGION_COUNT][ACCESS_KIND_COUNT][WIDTH_COUNT];
// The cost beyond an access's first cycle. No access costs less than 1, so the subtraction in
// adopt() cannot wrap.
uint8_t access_extra_cycles[REGION_COUNT][ACCESS_KIND_COUNT][WIDTH_COUNT];
std::array<uint8_t, REGION_COUNT> branch_refill_cycles_arm, branch_refill_cycles_thumb;
bool rom_prefetch_enabled;

namespace {

// Everything is replaced together, because the other tables derive from the cycles.
// set_access_timing() relies on this when it compares the cycles and the prefetch flag alone.
void adopt(const bus_timing &timing)
{
    std::memcpy(access_cycles, timing.cycles, sizeof access_cycles);
    for (uint32_t region = 0; region < REGION_COUNT; ++region) {
        for (uint32_t kind = 0; kind < ACCESS_KIND_COUNT; ++kind) {
            for (uint32_t width = 0; width < WIDTH_COUNT; ++width)
                access_extra_cycles[region][kind][width] =
                    static_cast<uint8_t>(timing.cycles[region][kind][width] - 1);
        }
    }
    rom_prefetch_enabled = timing.prefetch;
    branch_refill_cycles_arm = refill_cycles(timing, WIDTH_32);
    branch_refill_cycles_thumb = refill_cycles(timing, WIDTH_16);
}

// Translated code is charged by the costs at hand, from its first block on.
[[maybe_unused]] const bool adopted_at_start = (adopt(TIMING_AFTER_RESET), true);

} // namespace

bool set_access_timing(uint16_t waitcnt)
{
    const bus_timing timing = timing_for(waitcnt);
    // A game that writes an equivalent setting again gets false, which spares waitcnt_write() from
    // discarding all translated code.
    if (timing.prefetch == rom_prefetch_enabled &&
        std::memcmp(timing.cycles, access_cycles, sizeof access_cycles) == 0)
        return false;
    adopt(timing);
    return true;
}

cpu_alert waitcnt_write(uint16_t value)
{
    if (!set_access_timing(value))
        return CPU_ALERT_NONE;
    // Blocks hold their costs, and any that runs now may go on only to its next lookup.
    forget_all_code();
    reg[CHANGED_PC_STATUS] = 1;
    return CPU_ALERT_SMC;
}

uint32_t read_memory8(uint32_t address)
{
    return read_memory<uint8_t>(address);
}

uint32_t read_memory16(uint32_t address)
{
    return read_memory<uint16_t>(address);
}

uint32_t read_memory32(uint32_t address)
{
    return read_memory<uint32_t>(address);
}

uint32_t read_memory16_signed(uint32_t address)
{
    if (address % 2 == 0)
        return read_memory16(address);
    // At an odd address the load takes one byte and extends it to 16 bits: 0x80 gives 0x0000FF80.
    // As with an even address, bit 15 holds the sign and the upper half is clear; it is not
    // extended to 32 bits here.
    return static_cast<uint16_t>(sign_extend(read_memory8(address), 8));
}

cpu_alert write_memory8(uint32_t address, uint8_t value)
{
    return write_memory(address, value);
}

cpu_alert write_memory16(uint32_t address, uint16_t value)
{
    return write_memory(address, value);
}

cpu_alert write_memory32(uint32_t address, uint32_t value)
{
    return write_memory(address, value);
}

} // namespace gba
