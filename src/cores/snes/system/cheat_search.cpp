/*
 * Finds where a game keeps a value by narrowing down offsets in three RAM areas.
 * MvxStartCheatSearch must come first: it copies each area and marks all offsets as candidates.
 * Each search then packs its terms into a Query, and narrow clears the candidates whose live value
 * fails it. A cleared offset stays out until the next start. The caller owns the CheatSearch that
 * carries this state between calls.
 */
#include "cores/snes/system/cheat_search.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <span>

#include "cores/snes/chips/sa1.h"

namespace snes {
namespace {

struct LiveArea {
    const char *name;
    int offset_digits;
    std::span<const uint8_t> bytes;
};

std::array<LiveArea, 3> live_areas()
{
    // Position ties each entry to search.areas, so the order must not change between a start and
    // its searches.
    return {{
        {"WRAM", 5, {Memory.WorkRam, WORK_RAM_SIZE}},
        {"SRAM", 4, {Memory.SaveRam, BANK_SIZE}},
        {"IRAM", 5, {&shadow(SA1_IRAM), 2 * BLOCK_SIZE}},
    }};
}

struct Query {
    CheatComparison comparison;
    CheatDataSize size;
    bool is_signed;
    bool update;
    std::optional<int64_t> value; // without one, the snapshot is compared
};

int64_t value_at(const uint8_t *bytes, unsigned width, bool is_signed)
{
    // Little-endian, so the last byte is the highest and alone carries the sign. Bytes FE FF read
    // as -1 * 256 + 254 = -2 when signed, 65534 when not.
    int64_t value = is_signed ? static_cast<int8_t>(bytes[width - 1]) : bytes[width - 1];
    for (unsigned i = width - 1; i-- > 0;)
        value = value * 256 + bytes[i];
    return value;
}

bool holds(int64_t current, CheatComparison comparison, int64_t other)
{
    switch (comparison) {
    case LessThan:
        return current < other;
    case GreaterThan:
        return current > other;
    case LessOrEqual:
        return current <= other;
    case GreaterOrEqual:
        return current >= other;
    case Equal:
        return current == other;
    default:
        return current != other;
    }
}

void narrow_area(CheatSearch::Area &area, std::span<const uint8_t> live, const Query &query)
{
    // The size enumeration counts from zero, so one more gives the width in bytes.
    const unsigned width = std::min<unsigned>(query.size, Bits32) + 1;
    // Written as a sum, since subtracting the width from a smaller size would wrap.
    for (size_t i = 0; i + width <= area.candidates.size(); ++i) {
        if (!area.candidates[i])
            continue;
        const int64_t other =
            query.value.value_or(value_at(&area.snapshot[i], width, query.is_signed));
        if (!holds(value_at(&live[i], width, query.is_signed), query.comparison, other))
            area.candidates[i] = false;
        else if (query.update)
            area.snapshot[i] = live[i];
    }
}

void narrow(CheatSearch &search, const Query &query)
{
    for (size_t i = 0; i < search.areas.size(); ++i)
        narrow_area(search.areas[i], live_areas()[i].bytes, query);
}

} // namespace

void MvxStartCheatSearch(CheatSearch &search)
{
    for (size_t i = 0; i < search.areas.size(); ++i) {
        const std::span live = live_areas()[i].bytes;
        search.areas[i] = {{live.begin(), live.end()}, std::vector(live.size(), true)};
    }
}

void MvxSearchForChange(CheatSearch &search, CheatComparison comparison, CheatDataSize size,
                        bool is_signed, bool update)
{
    narrow(search, {comparison, size, is_signed, update, std::nullopt});
}

void MvxSearchForValue(CheatSearch &search, CheatComparison comparison, CheatDataSize size,
                       int32_t value, bool is_signed, bool update)
{
    // Widened the way value_at reads memory: -1 stays -1 when signed and becomes 4294967295
    // otherwise.
    const int64_t wanted = is_signed ? int64_t{value} : int64_t{static_cast<uint32_t>(value)};
    narrow(search, {comparison, size, is_signed, update, wanted});
}

void MvxOutputCheatSearchResults(const CheatSearch &search)
{
    for (size_t i = 0; i < search.areas.size(); ++i) {
        const LiveArea live = live_areas()[i];
        const std::vector<bool> &candidates = search.areas[i].candidates;
        for (unsigned offset = 0; offset < candidates.size(); ++offset) {
            // Shows the byte in memory now, not the snapshot, and one byte whatever size was
            // searched.
            if (candidates[offset])
                std::printf("%s: %0*x: %02x\n", live.name, live.offset_digits, offset,
                            live.bytes[offset]);
        }
    }
}

} // namespace snes
