// Finds the bytes that hold a game's value by narrowing down candidates: take a snapshot, let the
// game run, keep the bytes that changed in the wanted way, and repeat. It covers work RAM, the
// first 64 KiB of battery RAM and the SA-1's RAM window. The core itself never searches, so the
// caller owns the record.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace snes {

// The current value is always on the left. Any other number acts as NotEqual.
enum CheatComparison : int {
    LessThan,
    GreaterThan,
    LessOrEqual,
    GreaterOrEqual,
    Equal,
    NotEqual
};

// Little-endian values. Any larger number acts as Bits32.
enum CheatDataSize : int {
    Bits8,
    Bits16,
    Bits24,
    Bits32
};

struct CheatSearch {
    struct Area {
        std::vector<uint8_t> snapshot;
        std::vector<bool> candidates;
    };
    std::array<Area, 3> areas;
};

// Takes the snapshots and makes every byte a candidate.
void MvxStartCheatSearch(CheatSearch &search);

// Keep the candidates that compare as wanted with their snapshot, or with a number. `update`
// refreshes the snapshot of the bytes that stay. A value that would reach past its area's end is
// not tested and stays.
void MvxSearchForChange(CheatSearch &search, CheatComparison comparison, CheatDataSize size,
                        bool is_signed, bool update);
void MvxSearchForValue(CheatSearch &search, CheatComparison comparison, CheatDataSize size,
                       int32_t value, bool is_signed, bool update);

// Prints each candidate's offset in its area and its current byte on standard output.
void MvxOutputCheatSearchResults(const CheatSearch &search);

} // namespace snes
