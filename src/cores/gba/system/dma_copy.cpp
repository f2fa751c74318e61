#include "cores/gba/system/dma_copy.h"

#include "cores/gba/cpu/code_metadata.h"
#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/sound/direct_sound.h"
#include "cores/gba/system/bits.h"
#include "cores/gba/system/bus.h"
#include "cores/gba/system/dma.h"
#include "cores/gba/system/gamepak.h"
#include "cores/gba/system/io_registers.h"
#include "cores/gba/system/io_writes.h"
#include "cores/gba/system/memory.h"
#include "cores/gba/system/timers.h"
#include "cores/gba/system/timing.h"
#include "cores/gba/video/display_registers.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <utility>

namespace gba {

transfer_read_moment transfer_read;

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
    KIND_BIOS, // which a channel cannot read, whatever the processor runs
    KIND_UNMAPPED,
};

constexpr size_t DESTINATION_KINDS = KIND_GAMEPAK;
constexpr size_t SOURCE_KINDS = KIND_UNMAPPED + 1;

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

constexpr uint32_t array_sizes[] = {IWRAM_SIZE,   EWRAM_SIZE, VRAM_SIZE,
                                    PALETTE_SIZE, OAM_SIZE,   IO_PAGE_SIZE};

template <memory_kind kind> uint32_t offset_in(uint32_t address)
{
    return kind == KIND_VRAM ? vram_offset(address) : address % array_sizes[kind];
}

// The last unit that the running channel read, with a halfword in both halves. A read where
// nothing answers leaves it as it is.
uint32_t bus_value;

template <typename Unit> Unit remember(Unit value)
{
    bus_value = sizeof(Unit) == 2 ? value * 0x00010001u : value;
    return value;
}

// Where nothing answers, the channel writes what it left on the bus: a halfword takes the half of
// it that the destination's place in its word selects. `destination` is aligned.
template <typename Unit> Unit bus_unit(uint32_t destination)
{
    return static_cast<Unit>(bus_value >> destination % 4 * 8);
}

template <typename Unit> std::optional<Unit> read_register_at_its_cycle(uint32_t address)
{
    transfer_read_moment &moment = transfer_read;
    const clock_moved_on at_its_cycle(moment.next);
    const std::optional<Unit> value = read_register_file<Unit>(address);
    moment.next += std::exchange(moment.gap, moment.later_gaps);
    return value;
}

template <typename Unit> Unit read_register_unit(uint32_t address, uint32_t destination)
{
    const std::optional<Unit> value = transfer_read.timed
                                          ? read_register_at_its_cycle<Unit>(address)
                                          : read_register_file<Unit>(address);
    return value ? remember(*value) : bus_unit<Unit>(destination);
}

// The unit at `address`, for the place `destination` (an address or an offset in its region).
template <memory_kind kind, typename Unit> Unit read_unit(uint32_t address, uint32_t destination)
{
    if constexpr (kind == KIND_BIOS || kind == KIND_UNMAPPED)
        return bus_unit<Unit>(destination);
    else if constexpr (kind == KIND_IO)
        return read_register_unit<Unit>(address, destination);
    else if constexpr (kind == KIND_GAMEPAK)
        return remember(load<Unit>(gamepak_page_at(address), address % READ_PAGE_SIZE));
    else if constexpr (kind == KIND_EXT)
        return remember(
            static_cast<Unit>(sizeof(Unit) == 2 ? read_memory16(address) : read_memory32(address)));
    else if (kind == KIND_VRAM && in_bitmap_hole(address)) [[unlikely]]
        return remember(Unit{0});
    else
        return remember(load<Unit>(array_of<kind>(), offset_in<kind>(address)));
}

// Whether translated code was made from the word at `offset` in the kind's array.
template <memory_kind kind> bool holds_code_at(uint32_t offset)
{
    if constexpr (kind <= KIND_VRAM) {
        const code_metadata_entry *const records[] = {iwram_metadata, ewram_metadata,
                                                      vram_metadata};
        return records[kind][offset / 4].flags != 0;
    }
    return false;
}

// Whether a unit at `offset` lands in registers that only store.
template <typename Unit> bool only_stores(uint32_t offset)
{
    return offset < IO_REGISTER_FILE_SIZE && io_store_rule(offset) != IO_STORE_HAS_EFFECT &&
           (sizeof(Unit) == 2 || io_store_rule(offset + 2) != IO_STORE_HAS_EFFECT);
}

template <typename Unit> cpu_alert write_io_unit(uint32_t offset, Unit value)
{
    if constexpr (sizeof(Unit) == 2)
        return write_io_halfword(offset, value);
    else
        return write_io_word(offset, value);
}

// The halfwords from `address` on that lie one after the other in the host's memory, up to where
// the source repeats or its page ends.
template <memory_kind kind> std::span<const uint16_t> source_span(uint32_t address)
{
    constexpr uint32_t MOST = 0x8000; // VRAM is contiguous within every 32 KiB of its window
    const uint32_t room = (MOST - address % MOST) / 2;
    if constexpr (kind == KIND_GAMEPAK) {
        const uint8_t *page = gamepak_page_at(address);
        return {reinterpret_cast<const uint16_t *>(page + address % READ_PAGE_SIZE), room};
    } else {
        static_assert(kind < KIND_IO);
        const auto *memory = static_cast<const uint8_t *>(array_of<kind>());
        const uint32_t offset = offset_in<kind>(address);
        return {reinterpret_cast<const uint16_t *>(memory + offset),
                std::min(room, (array_sizes[kind] - offset) / 2)};
    }
}

// Stores pairs of halfwords into registers that only store by the rules of a run, and returns
// how many pairs. `to` and `rule` are aligned to words, `from` as `Word` says.
template <typename Word>
[[gnu::always_inline]] inline uint32_t store_plain_pairs(const uint16_t *from, uint16_t *to,
                                                         const uint16_t *rule, uint32_t pairs)
{
    const auto word_at = [&](uint32_t index) {
        Word pair;
        std::memcpy(&pair, from + 2 * index, sizeof pair);
        return static_cast<uint32_t>(pair) & load<uint32_t>(rule, 4 * index);
    };
    constexpr uint32_t AT_ONCE = 4; // the long stretches of registers lie in the scrolls and above
    uint32_t left = pairs;
    for (; left >= AT_ONCE;
         left -= AT_ONCE, from += 2 * AT_ONCE, to += 2 * AT_ONCE, rule += 2 * AT_ONCE) {
        const uint32_t first = word_at(0), second = word_at(1);
        const uint32_t third = word_at(2), fourth = word_at(3);
        store<uint32_t>(to, 0, first);
        store<uint32_t>(to, 4, second);
        store<uint32_t>(to, 8, third);
        store<uint32_t>(to, 12, fourth);
    }
    for (; left > 0; --left, from += 2, to += 2, rule += 2)
        store<uint32_t>(to, 0, word_at(0));
    return pairs;
}

struct [[gnu::packed, gnu::aligned(2)]] unaligned_word
{
    uint32_t value;
    explicit operator uint32_t() const
    {
        return value;
    }
};

// Into registers that only store by the rules of a run: a halfword to align the registers, then a
// word at a time.
[[gnu::always_inline]] inline void store_plain_halfwords(const uint16_t *from, uint32_t offset,
                                                         uint32_t count)
{
    uint16_t *to = &io16(offset);
    const uint16_t *rule = &io_run_rules[offset / 2];
    if (count == 1) { // between registers with effects, as among the sound registers
        *to = *from & *rule;
        return;
    }
    if (offset % 4 != 0 && count > 0) {
        *to++ = *from++ & *rule++;
        --count;
    }
    const uint32_t pairs = reinterpret_cast<uintptr_t>(from) % 4 == 0
                               ? store_plain_pairs<uint32_t>(static_cast<const uint16_t *>(
                                                                 __builtin_assume_aligned(from, 4)),
                                                             to, rule, count / 2)
                               : store_plain_pairs<unaligned_word>(from, to, rule, count / 2);
    if (count % 2 != 0)
        to[2 * pairs] = from[2 * pairs] & rule[2 * pairs];
}

// Halfwords from memory that lies in arrays into consecutive registers: each stretch of those that
// only store is stored in one loop, and each register with an effect has its own write.
template <memory_kind from>
cpu_alert copy_array_up_the_registers(uint32_t source, uint32_t offset, uint32_t left)
{
    uint32_t alerts = 0;
    while (left > 0) {
        const std::span<const uint16_t> span = source_span<from>(source);
        const uint16_t *unit = span.data();
        uint32_t count = std::min<uint32_t>(left, span.size());
        left -= count;
        source += 2 * count;
        const uint16_t *const first = unit;
        while (count > 0) {
            if (const uint32_t plain = io_plain_halfwords[offset / 2]; plain > 0) {
                const uint32_t stored = std::min(count, plain);
                store_plain_halfwords(unit, offset, stored);
                unit += stored;
                offset += 2 * stored;
                count -= stored;
                if (count == 0)
                    break;
            }
            alerts |= 1u << write_io_effect(offset, *unit++);
            offset += 2;
            --count;
            if (from == KIND_GAMEPAK && count > 0) {
                // The write may have started a transfer that took another page of the cartridge.
                left += count;
                source -= 2 * count;
                break;
            }
        }
        if (unit != first)
            remember(unit[-1]);
    }
    return gravest_alert(alerts);
}

// The same from any source, unit after unit.
template <memory_kind from>
cpu_alert copy_units_up_the_registers(uint32_t source, uint32_t source_step, uint32_t offset,
                                      uint32_t left)
{
    cpu_alert alert = CPU_ALERT_NONE;
    for (; left > 0; --left, offset += 2, source += source_step) {
        const uint16_t value = read_unit<from, uint16_t>(source, offset);
        if (io_run_rules[offset / 2] == IO_STORE_HAS_EFFECT)
            alert = graver_alert(alert, write_io_effect(offset, value));
        else
            io16(offset) = value & io_run_rules[offset / 2];
    }
    return alert;
}

// Halfwords into consecutive registers.
template <memory_kind from>
cpu_alert copy_up_the_registers(uint32_t source, uint32_t source_step, uint32_t first,
                                uint32_t left)
{
    // Nothing above the registers is written.
    left = first < IO_REGISTER_FILE_SIZE ? std::min(left, (IO_REGISTER_FILE_SIZE - first) / 2) : 0;
    const bool swapped_before = io16(REG_GREEN_SWAP) & GREEN_SWAP;
    cpu_alert alert;
    if constexpr (from < KIND_IO || from == KIND_GAMEPAK) {
        // VRAM's hole in the bitmap modes holds no halfwords to take as they lie.
        const bool lies_in_memory = from != KIND_VRAM || display_mode() < FIRST_BITMAP_MODE;
        if (source_step == 2 && lies_in_memory)
            alert = copy_array_up_the_registers<from>(source, first, left);
        else
            alert = copy_units_up_the_registers<from>(source, source_step, first, left);
    } else
        alert = copy_units_up_the_registers<from>(source, source_step, first, left);
    finish_register_run(first, first + 2 * left, swapped_before);
    return alert;
}

// Into the registers, each unit through the path of its register: most only store. Nothing above
// the registers can be written.
template <memory_kind from, typename Unit> cpu_alert copy_to_registers(const dma_run &run)
{
    const auto source_step = static_cast<uint32_t>(run.source_step);
    const auto destination_step = static_cast<uint32_t>(run.destination_step);
    uint32_t source = run.source;
    uint32_t offset = run.destination % REGION_SIZE; // the run stays in the region
    if (sizeof(Unit) == 2 && destination_step == 2)
        return copy_up_the_registers<from>(source, source_step, offset, run.unit_count);
    if (sizeof(Unit) == 4 && destination_step == 0 &&
        (offset == REG_FIFO_A || offset == REG_FIFO_B)) {
        // A FIFO's refill: each word is queued as it is stored.
        for (uint32_t left = run.unit_count; left > 0; --left, source += source_step) {
            write_fifo_word(offset, read_unit<from, Unit>(source, offset));
        }
        return CPU_ALERT_NONE;
    }
    if (destination_step == 0 && from != KIND_EXT && run.unit_count > 0 &&
        only_stores<Unit>(offset)) {
        // Of the units stored into one such register, the last is what stays. Only the save
        // chips' reads have effects of their own.
        return write_io_unit(
            offset, read_unit<from, Unit>(source + (run.unit_count - 1) * source_step, offset));
    }
    cpu_alert alert = CPU_ALERT_NONE;
    for (uint32_t left = run.unit_count; left > 0; --left) {
        const Unit value = read_unit<from, Unit>(source, offset);
        if (offset < IO_REGISTER_FILE_SIZE) [[likely]]
            alert = graver_alert(alert, write_io_unit(offset, value));
        source += source_step;
        offset += destination_step;
        transfer_write.delay += transfer_write.unit_cycles; // the next unit's
        transfer_write.offset = offset;
    }
    return alert;
}

// How many of the units that are left land one after the other in the destination's array: up to
// where the array repeats, and in VRAM up to the end of a kilobyte, for its mark. Wherever the
// window repeats VRAM, each of its kilobytes is one of VRAM's.
template <memory_kind to, typename Unit>
uint32_t units_in_stretch(uint32_t destination, int32_t step, uint32_t left)
{
    constexpr uint32_t stretch = to == KIND_VRAM ? 1u << VRAM_PAGE_SHIFT : array_sizes[to];
    const uint32_t within = destination % stretch;
    if (step > 0)
        return std::min<uint32_t>(left, (stretch - within) / sizeof(Unit));
    if (step < 0)
        return std::min<uint32_t>(left, within / sizeof(Unit) + 1);
    return left;
}

// Where the destination cannot be written, the units are still read, and the last stays on the
// bus. Nothing that the channel does changes them in between.
template <memory_kind from, typename Unit> void read_only(const dma_run &run)
{
    if (run.unit_count > 0) {
        const auto step = static_cast<uint32_t>(run.source_step);
        const auto destination_step = static_cast<uint32_t>(run.destination_step);
        const uint32_t last = run.unit_count - 1;
        read_unit<from, Unit>(run.source + last * step, run.destination + last * destination_step);
    }
}

template <memory_kind from, memory_kind to, typename Unit> dma_outcome copy(const dma_run &run)
{
    const auto source_step = static_cast<uint32_t>(run.source_step);
    const auto destination_step = static_cast<uint32_t>(run.destination_step);
    uint32_t source = run.source;
    uint32_t destination = run.destination;
    if constexpr (to == KIND_IO) {
        return {.copied = true, .alert = copy_to_registers<from, Unit>(run)};
    } else if constexpr (to == KIND_EXT) {
        for (uint32_t left = run.unit_count; left > 0; --left) {
            const Unit value = read_unit<from, Unit>(source, destination);
            if constexpr (sizeof(Unit) == 2)
                write_memory16(destination, value);
            else
                write_memory32(destination, value);
            source += source_step;
            destination += destination_step;
        }
        return {.copied = true, .alert = CPU_ALERT_NONE};
    } else {
        if (to == KIND_OAM)
            oam_update = 1;
        if (to == KIND_PALETTE)
            palette_update = 1;

        dma_outcome outcome = {.copied = true, .alert = CPU_ALERT_NONE};
        for (uint32_t left = run.unit_count; left > 0;) {
            uint32_t units = units_in_stretch<to, Unit>(destination, run.destination_step, left);
            left -= units;
            uint32_t offset = offset_in<to>(destination);
            if constexpr (to == KIND_VRAM) {
                if (in_bitmap_hole(destination)) [[unlikely]] { // a stretch lies in it whole
                    read_only<from, Unit>({.source = source,
                                           .destination = destination,
                                           .source_step = run.source_step,
                                           .destination_step = run.destination_step,
                                           .unit_count = units});
                    source += units * source_step;
                    destination += units * destination_step;
                    continue;
                }
                mark_vram_written(offset);
            }
            for (; units > 0; --units) {
                store(array_of<to>(), offset, read_unit<from, Unit>(source, destination));
                if (holds_code_at<to>(offset)) [[unlikely]] {
                    partial_clear_metadata(destination);
                    outcome.alert = CPU_ALERT_SMC;
                }
                source += source_step;
                destination += destination_step;
                offset += destination_step;
            }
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

template <typename Unit>
constexpr auto read_only_routines = []<size_t... from>(std::index_sequence<from...>)
{
    return std::array{&read_only<memory_kind{from}, Unit>...};
}
(std::make_index_sequence<SOURCE_KINDS>());

} // namespace

dma_outcome dma_copy(const dma_run &run, uint32_t unit_size, uint32_t &bus)
{
    const size_t from = kind_of(run.source);
    const size_t to = kind_of(run.destination);
    // A transfer that the copy starts has a bus value of its own.
    const uint32_t outer = std::exchange(bus_value, bus);
    dma_outcome outcome = {.copied = false, .alert = CPU_ALERT_NONE};
    if (to >= DESTINATION_KINDS) {
        const auto &routines =
            unit_size == 2 ? read_only_routines<uint16_t> : read_only_routines<uint32_t>;
        routines[from](run);
    } else {
        const auto &routines = unit_size == 2 ? copy_routines<uint16_t> : copy_routines<uint32_t>;
        outcome = routines[to * SOURCE_KINDS + from](run);
    }
    bus = std::exchange(bus_value, outer);
    return outcome;
}

} // namespace gba
