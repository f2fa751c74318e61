#include "cores/gba/cpu/code_metadata.h"

#include <algorithm>
#include <span>

namespace gba {

code_metadata_entry bios_metadata[BIOS_SIZE / 4];
code_metadata_entry ewram_metadata[EWRAM_SIZE / 4];
code_metadata_entry iwram_metadata[IWRAM_SIZE / 4];
code_metadata_entry vram_metadata[VRAM_SIZE / 4];

uint32_t bios_block_ptrs[33529];
uint32_t ewram_block_ptrs[65535];
uint32_t iwram_block_ptrs[24577];

namespace {

uint32_t vram_block_ptrs[65535];

// A word's flags for one instruction set. No block goes on past an end mark.
struct code_marks {
    uint16_t code;
    uint16_t end;
};

constexpr code_marks marks_of(instruction_set set)
{
    return set == instruction_set::thumb ? code_marks{1, 4} : code_marks{2, 8};
}

struct code_area {
    std::span<code_metadata_entry> records;
    std::span<uint32_t> block_ptrs;
    uint32_t tag_top = 1; // the next tag to give out
    // The records that may be in use, as a half-open range of indexes.
    uint32_t code_min = UINT32_MAX;
    uint32_t code_max = 0;
};

code_area bios_area = {bios_metadata, bios_block_ptrs};
code_area ewram_area = {ewram_metadata, ewram_block_ptrs};
code_area iwram_area = {iwram_metadata, iwram_block_ptrs};
code_area vram_area = {vram_metadata, vram_block_ptrs};

code_area &area_of(uint32_t region)
{
    switch (region) {
    case REGION_EWRAM:
        return ewram_area;
    case REGION_IWRAM:
        return iwram_area;
    case REGION_VRAM:
        return vram_area;
    default:
        return bios_area;
    }
}

uint32_t record_index(const code_area &area, uint32_t address)
{
    return &area == &vram_area ? vram_offset(address) / 4 : address / 4 & (area.records.size() - 1);
}

uint16_t &tag_of(code_area &area, uint32_t address, instruction_set set)
{
    return area.records[record_index(area, address)]
        .tags[set == instruction_set::arm ? 1 : address & 2];
}

void clear_record(code_metadata_entry &record, instruction_set set)
{
    record.flags &= ~(marks_of(set).code | marks_of(set).end);
    if (set == instruction_set::arm)
        record.tags[1] = 0;
    else
        record.tags[0] = record.tags[2] = 0;
}

// Clears the whole run of code around a word, from one end mark or gap to the next.
void clear_run(std::span<code_metadata_entry> records, uint32_t written, instruction_set set)
{
    const code_marks marks = marks_of(set);
    if (!(records[written].flags & marks.code))
        return;

    uint32_t index = written;
    while (index > 0 && (records[index - 1].flags & (marks.code | marks.end)) == marks.code)
        --index;
    bool is_last = false;
    for (; !is_last && index < records.size() && (records[index].flags & marks.code); ++index) {
        is_last = records[index].flags & marks.end;
        clear_record(records[index], set);
    }
}

} // namespace

void partial_clear_metadata(uint32_t address)
{
    if (!is_ram_address(address))
        return;
    const code_area &area = area_of(region_of(address));
    for (const instruction_set set : {instruction_set::thumb, instruction_set::arm})
        clear_run(area.records, record_index(area, address), set);
}

uint32_t find_tagged_block(uint32_t address, instruction_set set)
{
    code_area &area = area_of(region_of(address));
    return area.block_ptrs[tag_of(area, address, set)]; // entry 0 stays 0
}

void tag_block(uint32_t address, uint32_t size, bool is_closed, instruction_set set, uint32_t entry)
{
    code_area &area = area_of(region_of(address));
    if (area.tag_top == area.block_ptrs.size())
        clear_metadata_area(region_of(address));
    tag_of(area, address, set) = static_cast<uint16_t>(area.tag_top);
    area.block_ptrs[area.tag_top++] = entry;

    const uint32_t first = record_index(area, address);
    const uint32_t last = record_index(area, address + size - 1);
    area.code_min = std::min(area.code_min, first);
    area.code_max = std::max(area.code_max, last + 1);
    if (!is_ram_address(address))
        return;

    const code_marks marks = marks_of(set);
    for (uint32_t index = first; index < last; ++index)
        area.records[index].flags = (area.records[index].flags & ~marks.end) | marks.code;
    // After an end in the low half of a word, another block may start in the high half.
    const bool ends_run = is_closed && (address + size) % 4 == 0;
    area.records[last].flags |= marks.code | (ends_run ? marks.end : 0);
}

void clear_metadata_area(uint32_t region)
{
    code_area &area = area_of(region);
    if (area.code_min < area.code_max) {
        std::ranges::fill(area.records.subspan(area.code_min, area.code_max - area.code_min),
                          code_metadata_entry{});
    }
    area = {area.records, area.block_ptrs};
}

} // namespace gba
