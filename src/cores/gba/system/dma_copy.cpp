#include "cores/gba/system/dma_copy.h"

#include "cores/gba/cpu/code_metadata.h"
#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/bus.h"
#include "cores/gba/system/gamepak.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/io_writes.h"
#include "cores/gba/system/memory.h"

#include <algorithm>
#include <array>
#include <utility>

namespace gba {
namespace {

// The kinds that can be written come first.
enum memory_kind : uint8_t {
    KIND_IWRAM,
    KIND_EWRAM,
    KIND_VRAM,
    KIND_PALETTE,
    KIND_OAM,
    KIND_IO,
    KIND_EXT, // the cartridge's save chips, reached through the general bus
    KIND_GAMEPAK,
    KIND_BIOS,
    KIND_UNMAPPED,
};

constexpr size_t DESTINATION_KINDS = KIND_GAMEPAK;
constexpr size_t SOURCE_KINDS = KIND_UNMAPPED;

constexpr memory_kind dma_region_map[REGION_COUNT] = {
    KIND_BIOS,    KIND_UNMAPPED, KIND_EWRAM,   KIND_IWRAM,   KIND_IO,      KIND_PALETTE,
    KIND_VRAM,    KIND_OAM,      KIND_GAMEPAK, KIND_GAMEPAK, KIND_GAMEPAK, KIND_GAMEPAK,
    KIND_GAMEPAK, KIND_EXT,      KIND_EXT,     KIND_EXT,
};

memory_kind kind_of(uint32_t address)
{
    return region_of(address) < REGION_COUNT ? dma_region_map[region_of(address)] : KIND_UNMAPPED;
}

// The kinds up to KIND_IO are plain arrays.
template <memory_kind kind> void *array_of()
{
    void *const arrays[] = {iwram_data, ewram_data, vram, palette_ram, oam_ram, io_registers};
    return arrays[kind];
}

template <memory_kind kind> uint32_t offset_in(uint32_t address)
{
    constexpr uint32_t sizes[] = {IWRAM_SIZE,   EWRAM_SIZE, VRAM_SIZE,
                                  PALETTE_SIZE, OAM_SIZE,   IO_PAGE_SIZE};
    return kind == KIND_VRAM ? vram_offset(address) : address % sizes[kind];
}

template <memory_kind kind, typename Unit> Unit read_unit(uint32_t address)
{
    if constexpr (kind == KIND_BIOS)
        return 0;
    else if constexpr (kind == KIND_GAMEPAK)
        return load<Unit>(gamepak_page_at(address), address % READ_PAGE_SIZE);
    else if constexpr (kind == KIND_EXT)
        return static_cast<Unit>(sizeof(Unit) == 2 ? read_memory16(address)
                                                   : read_memory32(address));
    else
        return load<Unit>(array_of<kind>(), offset_in<kind>(address));
}

template <memory_kind kind, typename Unit> void write_unit(uint32_t address, Unit value)
{
    if constexpr (kind == KIND_EXT && sizeof(Unit) == 2)
        write_memory16(address, value);
    else if constexpr (kind == KIND_EXT)
        write_memory32(address, value);
    else
        store(array_of<kind>(), offset_in<kind>(address), value);
}

template <memory_kind kind> bool holds_code(uint32_t address)
{
    if constexpr (kind <= KIND_VRAM) {
        const code_metadata_entry *const records[] = {iwram_metadata, ewram_metadata,
                                                      vram_metadata};
        return records[kind][offset_in<kind>(address) / 4].flags != 0;
    }
    return false;
}

// Whether a unit at `offset` lands in registers that only store.
template <typename Unit> bool only_stores(uint32_t offset)
{
    return offset < IO_REGISTER_FILE_SIZE && io_store_rule(offset) != IO_STORE_HAS_EFFECT &&
           (sizeof(Unit) == 2 || io_store_rule(offset + 2) != IO_STORE_HAS_EFFECT);
}

template <typename Unit> void write_io_unit(uint32_t offset, Unit value)
{
    if constexpr (sizeof(Unit) == 2)
        write_io_halfword(offset, value);
    else
        write_io_word(offset, value);
}

// Halfwords into consecutive registers: each stretch of those that only store is stored in one
// loop, and each register with an effect has its own write.
template <memory_kind from>
void copy_up_the_registers(uint32_t source, uint32_t source_step, uint32_t offset, uint32_t left)
{
    while (left > 0 && offset < IO_REGISTER_FILE_SIZE) {
        const uint32_t plain = std::min<uint32_t>(left, io_plain_halfwords[offset / 2]);
        for (const uint32_t end = offset + 2 * plain; offset != end; offset += 2) {
            store<uint16_t>(io_registers, offset,
                            read_unit<from, uint16_t>(source) & io_store_rule(offset));
            source += source_step;
        }
        left -= plain;
        if (left > 0 && offset < IO_REGISTER_FILE_SIZE) {
            write_io_register16(offset, read_unit<from, uint16_t>(source));
            source += source_step;
            offset += 2;
            --left;
        }
    }
}

// Into the registers, each unit through the path of its register: most only store. Nothing above
// the registers can be written.
template <memory_kind from, typename Unit> void copy_to_registers(const dma_run &run)
{
    const auto source_step = static_cast<uint32_t>(run.source_step);
    const auto destination_step = static_cast<uint32_t>(run.destination_step);
    uint32_t source = run.source;
    uint32_t offset = run.destination % REGION_SIZE; // the run stays in the region
    if (sizeof(Unit) == 2 && destination_step == 2)
        return copy_up_the_registers<from>(source, source_step, offset, run.unit_count);
    if (destination_step == 0 && from != KIND_EXT && run.unit_count > 0 &&
        only_stores<Unit>(offset)) {
        // Of the units stored into one such register, the last is what stays. Only the save
        // chips' reads have effects of their own.
        const uint32_t last = source + (run.unit_count - 1) * source_step;
        return write_io_unit(offset, read_unit<from, Unit>(last));
    }
    for (uint32_t left = run.unit_count; left > 0; --left) {
        const Unit value = read_unit<from, Unit>(source);
        if (offset < IO_REGISTER_FILE_SIZE) [[likely]]
            write_io_unit(offset, value);
        source += source_step;
        offset += destination_step;
    }
}

template <memory_kind from, memory_kind to, typename Unit> dma_outcome copy(const dma_run &given)
{
    if constexpr (to == KIND_IO) {
        copy_to_registers<from, Unit>(given);
        return dma_outcome::copied;
    } else {
        dma_run run = given;
        if (to == KIND_OAM)
            oam_update = 1;
        if (to == KIND_PALETTE)
            palette_update = 1;

        dma_outcome outcome = dma_outcome::copied;
        for (; run.unit_count > 0; --run.unit_count) {
            write_unit<to>(run.destination, read_unit<from, Unit>(run.source));
            if constexpr (to == KIND_VRAM)
                mark_vram_written(offset_in<to>(run.destination));
            if (holds_code<to>(run.destination)) [[unlikely]] {
                partial_clear_metadata(run.destination);
                outcome = dma_outcome::overwrote_code;
            }
            run.source += static_cast<uint32_t>(run.source_step);
            run.destination += static_cast<uint32_t>(run.destination_step);
        }
        return outcome;
    }
}

// Indexed by destination * SOURCE_KINDS + source.
template <typename Unit>
constexpr auto copy_routines = []<size_t... pair>(std::index_sequence<pair...>)
{
    return std::array{
        &copy<memory_kind{pair % SOURCE_KINDS}, memory_kind{pair / SOURCE_KINDS}, Unit>...};
}
(std::make_index_sequence<DESTINATION_KINDS * SOURCE_KINDS>());

} // namespace

dma_outcome dma_copy(const dma_run &run, uint32_t unit_size)
{
    const size_t from = kind_of(run.source);
    const size_t to = kind_of(run.destination);
    if (from >= SOURCE_KINDS || to >= DESTINATION_KINDS)
        return dma_outcome::skipped;
    const auto &routines = unit_size == 2 ? copy_routines<uint16_t> : copy_routines<uint32_t>;
    return routines[to * SOURCE_KINDS + from](run);
}

} // namespace gba
