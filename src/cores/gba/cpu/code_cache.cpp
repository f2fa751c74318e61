#include "cores/gba/cpu/code_cache.h"

#include "cores/gba/cpu/block_translator.h"
#include "cores/gba/cpu/cpu_state.h"
#include "cores/gba/cpu/processor.h"
#include "cores/gba/cpu/runtime.h"
#include "cores/gba/system/port.h"
#include "cores/gba/system/video_memory.h"

#include <algorithm>
#include <bit>

namespace gba {

uint32_t translation_flush_count;
uint32_t rom_branch_hash[HASH_BUCKET_COUNT];
uint32_t stepped_block_start;

namespace {

using mips32::address_of;

// The largest block takes about half of this, so one always fits into an emptied cache.
constexpr uint32_t CACHE_WORDS = (4 << 20) / 4;
constexpr uint32_t LARGEST_HOST_PAGE = 0x10000;

alignas(LARGEST_HOST_PAGE) uint32_t cache_words[2 * CACHE_WORDS];

struct code_cache {
    uint32_t *start;
    uint32_t *next_code = start;
    uint32_t generation = 0; // how often it has been emptied

    const uint32_t *limit() const { return start + CACHE_WORDS - TRANSLATION_OVERRUN_WORDS; }
};

code_cache readonly_code_cache = {cache_words};
code_cache writable_code_cache = {cache_words + CACHE_WORDS};

// Each block of the cartridge or of RAM follows a header, which chains it into a hash bucket.
// A RAM block's header goes on with the count of its opcodes and a copy of them.
enum : uint32_t {
    HEADER_KEY, // the guest address, with bit 0 set for Thumb
    HEADER_NEXT,
    ROM_HEADER_WORDS,
    HEADER_COUNT = ROM_HEADER_WORDS,
    RAM_HEADER_WORDS,
};

// RAM blocks by their contents. Games copy the same routines to the same place again and again.
uint32_t writable_checksum_hash[HASH_BUCKET_COUNT];

uint32_t key_of(uint32_t address, instruction_set set)
{
    return address | (set == instruction_set::thumb);
}

uint32_t bucket_of(uint32_t value)
{
    constexpr uint32_t GOLDEN_RATIO = 0x9E3779B1;
    return value * GOLDEN_RATIO >> 16;
}

uint32_t entry_after(uint32_t *head)
{
    return address_of(head + BLOCK_HEAD_WORDS);
}

// The first header of a chain that has the key and is accepted; null when there is none.
uint32_t *search_chain(uint32_t link, uint32_t key, auto accepts)
{
    while (link != 0) {
        uint32_t *header = cache_words + (link - address_of(cache_words)) / 4;
        if (header[HEADER_KEY] == key && accepts(header))
            return header;
        link = header[HEADER_NEXT];
    }
    return nullptr;
}

void join_chain(uint32_t &bucket, uint32_t *header, const scanned_block &source)
{
    header[HEADER_KEY] = key_of(source.start, source.set);
    header[HEADER_NEXT] = bucket;
    bucket = address_of(header);
}

// RAM blocks jump straight into the read-only cache, so emptying that one empties both.
void flush_translation_cache(code_cache &cache)
{
    ++translation_flush_count;
    if (&cache == &readonly_code_cache) {
        ++cache.generation;
        cache.next_code = cache.start;
        std::ranges::fill(rom_branch_hash, 0);
        clear_metadata_area(REGION_BIOS);
    }
    ++writable_code_cache.generation;
    writable_code_cache.next_code = writable_code_cache.start;
    std::ranges::fill(writable_checksum_hash, 0);
    forget_ram_code();
}

// Translates into the cache, after room for a header. Returns the header's place.
uint32_t *append_block(code_cache &cache, const scanned_block &source, uint32_t header_words,
                       bool steps = false, block_place place = block_place::own)
{
    for (;;) {
        uint32_t *header = cache.next_code;
        const bool has_room = cache.limit() - header > static_cast<ptrdiff_t>(header_words);
        if (uint32_t *end = has_room ? translate_block(source, header + header_words, cache.limit(),
                                                       steps, place)
                                     : nullptr) {
            uint32_t *head = header + header_words;
            Ombrel_MakeCodeVisible(head, static_cast<uint32_t>(end - head) * 4);
            cache.next_code = end;
            return header;
        }
        flush_translation_cache(cache);
    }
}

uint32_t add_rom_block(const scanned_block &source)
{
    uint32_t *header = append_block(readonly_code_cache, source, ROM_HEADER_WORDS);
    join_chain(rom_branch_hash[bucket_of(source.start)], header, source);
    return entry_after(header + ROM_HEADER_WORDS);
}

uint32_t reuse_or_add_ram_block(const scanned_block &source)
{
    const std::span opcodes(source.opcodes, source.count);
    uint32_t checksum = source.start;
    for (const uint32_t opcode : opcodes)
        checksum = std::rotl(checksum, 5) ^ opcode;
    uint32_t &bucket = writable_checksum_hash[bucket_of(checksum)];

    uint32_t *header = search_chain(bucket, key_of(source.start, source.set), [&](uint32_t *found) {
        return std::ranges::equal(std::span(found + RAM_HEADER_WORDS, found[HEADER_COUNT]),
                                  opcodes);
    });
    if (!header) {
        header = append_block(writable_code_cache, source, RAM_HEADER_WORDS + source.count);
        join_chain(bucket, header, source);
        header[HEADER_COUNT] = source.count;
        std::ranges::copy(opcodes, header + RAM_HEADER_WORDS);
    }
    return entry_after(header + RAM_HEADER_WORDS + source.count);
}

// Code that may change is found again by its opcodes: that of RAM, and that of the memories whose
// writes nothing watches.
bool is_found_by_opcodes(uint32_t address)
{
    return is_ram_address(address) || !can_hold_code(address);
}

// Where the block of an address is kept: the BIOS is mirrored.
uint32_t block_address(uint32_t address, instruction_set set)
{
    address &= -instruction_size(set);
    return region_of(address) == REGION_BIOS ? address % BIOS_SIZE : address;
}

// Where nothing answers and every read is 0, a block is zeros up to the size limit or the region's
// end, whatever its address. Code that has gone astray there slides through it one block after
// another, for as long as a minute of the console's time: one translation of a whole block serves
// every address, and takes its own from a0, in which every lookup enters it, or, when it steps,
// from stepped_block_start, as every block that steps does.
bool is_whole_silent_block(uint32_t address, instruction_set set)
{
    return is_silent_address(address) &&
           address % REGION_SIZE <= REGION_SIZE - MAX_BLOCK_SIZE * instruction_size(set);
}

struct silent_block {
    uint32_t entry;
    uint32_t generation; // the writable cache's when it was translated
};
silent_block silent_blocks[2][2]; // by instruction set, plain and stepping

uint32_t silent_block_entry(instruction_set set, bool steps)
{
    silent_block &block = silent_blocks[static_cast<uint32_t>(set)][steps];
    if (block.entry != 0 && block.generation == writable_code_cache.generation)
        return block.entry;
    const scanned_block &source = scan_block(region_start(FIRST_SILENT_REGION), set);
    uint32_t *header = append_block(writable_code_cache, source, 0, steps, block_place::in_a0);
    const uint32_t entry =
        steps ? address_of(translated_instruction_starts()[0]) : entry_after(header);
    block = {entry, writable_code_cache.generation}; // of the cache that it went into
    return entry;
}

// Palette RAM and OAM, 1 KiB each, repeat through their regions, and code that has gone astray
// there slides through copy after copy of the same words. Nothing watches their writes, so code
// there is read afresh at every entry; here by comparing its words with those of the block
// translated last from the same place of a copy. A block that leaves only by falling through or by
// an indirect branch does the same in every copy, and that one translation serves them all, as a
// block of silent memory does.
struct mirrored_block {
    uint32_t key; // the region, the place in the copy, and the instruction set
    uint32_t count;
    uint32_t entries[2]; // plain and stepping, 0 until translated
    uint32_t generation; // the writable cache's when they were translated
    uint32_t opcodes[MAX_BLOCK_SIZE];
};
constexpr uint32_t MIRRORED_BLOCK_COUNT = 8;
mirrored_block mirrored_blocks[MIRRORED_BLOCK_COUNT];

constexpr uint32_t MIRRORED_SIZE = 0x400;
static_assert(PALETTE_SIZE == MIRRORED_SIZE && OAM_SIZE == MIRRORED_SIZE);

const uint16_t *mirrored_memory(uint32_t address)
{
    if (region_of(address) == REGION_PALETTE)
        return palette_ram;
    return region_of(address) == REGION_OAM ? oam_ram : nullptr;
}

uint32_t mirrored_key(uint32_t address, instruction_set set)
{
    return region_of(address) << 16 | address % MIRRORED_SIZE | key_of(0, set);
}

// Whether the copy at `address` holds the block's opcodes, which also fit in the region there.
bool holds_opcodes(const mirrored_block &block, uint32_t address, instruction_set set,
                   const uint16_t *memory)
{
    const uint32_t size = instruction_size(set);
    if (address % REGION_SIZE + block.count * size > REGION_SIZE)
        return false;
    for (uint32_t index = 0; index < block.count; ++index) {
        const uint32_t place = (address + index * size) % MIRRORED_SIZE / 2;
        const uint32_t opcode = set == instruction_set::arm
                                    ? memory[place] | uint32_t{memory[place + 1]} << 16
                                    : memory[place];
        if (opcode != block.opcodes[index])
            return false;
    }
    return true;
}

// The shared entry of the block at `address` in palette RAM or OAM; 0 where there is none.
uint32_t mirrored_block_entry(uint32_t address, instruction_set set, bool steps)
{
    const uint16_t *memory = mirrored_memory(address);
    if (!memory)
        return 0;
    const uint32_t key = mirrored_key(address, set);
    mirrored_block &block = mirrored_blocks[bucket_of(key) % MIRRORED_BLOCK_COUNT];
    const bool is_known = block.key == key && block.generation == writable_code_cache.generation &&
                          holds_opcodes(block, address, set, memory);
    const scanned_block *scanned = nullptr; // scanned once, for the record and the translation
    if (!is_known) {
        // One cut short by the region's end would be longer elsewhere.
        const scanned_block &source = *(scanned = &scan_block(address, set));
        if (source.has_exits || (!source.is_closed && source.count < MAX_BLOCK_SIZE))
            return 0;
        block = {.key = key, .count = source.count, .generation = writable_code_cache.generation};
        std::copy_n(source.opcodes, source.count, block.opcodes);
    }
    uint32_t &entry = block.entries[steps];
    if (entry == 0) {
        const scanned_block &source = scanned ? *scanned : scan_block(address, set);
        uint32_t *header = append_block(writable_code_cache, source, 0, steps, block_place::in_a0);
        entry = steps ? address_of(translated_instruction_starts()[0]) : entry_after(header);
        if (block.generation != writable_code_cache.generation) { // the append emptied the cache
            block.entries[!steps] = 0;
            block.generation = writable_code_cache.generation;
        }
    }
    return entry;
}

uint32_t lookup_block(uint32_t address, instruction_set set)
{
    address = block_address(address, set);
    if (const uint32_t entry = find_block(address, set))
        return entry;
    if (is_whole_silent_block(address, set))
        return silent_block_entry(set, false);
    if (const uint32_t entry = mirrored_block_entry(address, set, false))
        return entry;

    const scanned_block &source = scan_block(address, set);
    if (is_rom_address(address))
        return add_rom_block(source);
    // Nothing watches the writes to the other memories, so their code is read afresh at every
    // entry.
    if (!can_hold_code(address))
        return reuse_or_add_ram_block(source);
    const uint32_t entry = is_ram_address(address)
                               ? reuse_or_add_ram_block(source)
                               : entry_after(append_block(readonly_code_cache, source, 0));
    tag_block(address, source.size(), source.is_closed, set, entry);
    return entry;
}

// The blocks that test the time at every instruction, each beside its plain block in the same
// cache. One is entered at any of its instructions, where the plain code stopped, so each keeps
// where the code of every instruction begins. One from RAM is good while the lookup of its plain
// block finds the same one, which sees to code that has changed. A cache's flush takes only its
// own: the cartridge's stay through the many flushes of the writable cache.
struct stepped_block {
    uint32_t key;
    uint32_t plain_entry;
    const code_cache *cache; // where it lies, null for none
    uint32_t generation;     // the cache's when it was translated
    uint32_t count;
    const uint32_t *starts; // in stepped_starts
    uint32_t last_use;
};

// Blocks whose keys meet in a set share its ways, and the least used lately makes room.
constexpr uint32_t STEPPED_BLOCK_COUNT = 1024;
constexpr uint32_t STEPPED_WAYS = 4;
constexpr uint32_t STEPPED_SETS = STEPPED_BLOCK_COUNT / STEPPED_WAYS;
constexpr uint32_t STEPPED_START_WORDS = 0x10000;
stepped_block stepped_blocks[STEPPED_SETS][STEPPED_WAYS];
uint32_t stepped_starts[STEPPED_START_WORDS];
uint32_t stepped_starts_used;
uint32_t stepped_uses;

// Whether its cache has been flushed since it was translated, or it holds none.
bool is_stale(const stepped_block &block)
{
    return !block.cache || block.generation != block.cache->generation;
}

bool is_current(const stepped_block &block, uint32_t start, instruction_set set)
{
    return block.key == key_of(start, set) && !is_stale(block);
}

stepped_block &stepped_slot(uint32_t start, instruction_set set)
{
    stepped_block(&ways)[STEPPED_WAYS] =
        stepped_blocks[bucket_of(key_of(start, set)) % STEPPED_SETS];
    stepped_block *chosen = &ways[0];
    for (stepped_block &way : ways) {
        if (way.key == key_of(start, set) && way.cache) {
            chosen = &way;
            break;
        }
        const bool way_is_stale = is_stale(way);
        const bool chosen_is_stale = is_stale(*chosen);
        if ((way_is_stale && !chosen_is_stale) ||
            (way_is_stale == chosen_is_stale && way.last_use < chosen->last_use))
            chosen = &way;
    }
    chosen->last_use = ++stepped_uses;
    return *chosen;
}

// The block at `start` that steps, as it is now, translated if need be.
const stepped_block &stepped_block_of(uint32_t start, instruction_set set)
{
    stepped_block &slot = stepped_slot(start, set);
    if (is_current(slot, start, set) && !is_found_by_opcodes(start))
        return slot;
    // Code in RAM that is the same as before finds its plain block again.
    const uint32_t plain_entry = lookup_block(start, set);
    if (is_current(slot, start, set) && slot.plain_entry == plain_entry)
        return slot;
    const scanned_block &source = scan_block(start, set); // after any that the lookup made
    if (STEPPED_START_WORDS - stepped_starts_used < source.count) {
        for (auto &ways : stepped_blocks)
            std::ranges::fill(ways, stepped_block{});
        stepped_starts_used = 0;
    }
    code_cache &cache = is_found_by_opcodes(start) ? writable_code_cache : readonly_code_cache;
    const uint32_t generation = cache.generation; // one meanwhile has taken the plain block
    append_block(cache, source, 0, true);
    uint32_t *starts = stepped_starts + stepped_starts_used;
    stepped_starts_used += source.count;
    const std::span translated(translated_instruction_starts(), source.count);
    std::ranges::transform(translated, starts, [](uint32_t *code) { return address_of(code); });
    slot = {key_of(start, set), plain_entry, &cache,       generation,
            source.count,       starts,      slot.last_use};
    return slot;
}

// The entry for `address` of the block that steps which holds it: that of the block at `running`,
// where the plain code stopped, or else one of its own.
uint32_t lookup_stepped_block(uint32_t address, uint32_t running, instruction_set set)
{
    address = block_address(address, set);
    const uint32_t size = instruction_size(set);
    const bool runs_here =
        running % size == 0 && can_hold_code(running) && block_address(running, set) <= address;
    if (runs_here) {
        const uint32_t start = block_address(running, set);
        const stepped_block &block = stepped_block_of(start, set);
        if ((address - start) / size < block.count) {
            stepped_block_start = start;
            return block.starts[(address - start) / size];
        }
    }
    stepped_block_start = address;
    if (is_whole_silent_block(address, set))
        return silent_block_entry(set, true);
    if (const uint32_t entry = mirrored_block_entry(address, set, true))
        return entry;
    return stepped_block_of(address, set).starts[0];
}

} // namespace

std::span<uint32_t> code_cache_memory()
{
    return cache_words;
}

uint32_t find_block(uint32_t address, instruction_set set)
{
    if (!can_hold_code(address))
        return 0;
    if (!is_rom_address(address))
        return find_tagged_block(address, set);
    uint32_t *header = search_chain(rom_branch_hash[bucket_of(address)], key_of(address, set),
                                    [](uint32_t *) { return true; });
    return header ? entry_after(header + ROM_HEADER_WORDS) : 0;
}

uint32_t block_lookup_address_arm(uint32_t address)
{
    return lookup_block(address, instruction_set::arm);
}

uint32_t block_lookup_address_thumb(uint32_t address)
{
    return lookup_block(address, instruction_set::thumb);
}

uint32_t stepped_block_at(uint32_t address, uint32_t running)
{
    return lookup_stepped_block(address, running,
                                in_thumb_state() ? instruction_set::thumb : instruction_set::arm);
}

uint32_t link_exit(uint32_t address, uint32_t *place, instruction_set set)
{
    const uint32_t flushes = translation_flush_count;
    const uint32_t entry = lookup_block(address, set);
    // Otherwise the exit is gone, or the code that it leads to may change unseen.
    if (translation_flush_count == flushes && can_hold_code(address)) {
        mips32::emitter emit(place);
        emit.j(entry);
        emit.nop(); // unchanged, but see patch_call in memory_routines.S
        Ombrel_MakeCodeVisible(place, 2 * sizeof *place);
    }
    return entry;
}

void forget_all_code()
{
    flush_translation_cache(readonly_code_cache);
}

void forget_ram_code()
{
    for (const uint32_t region : {REGION_EWRAM, REGION_IWRAM, REGION_VRAM})
        clear_metadata_area(region);
}

} // namespace gba
