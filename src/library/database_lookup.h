// Finding one game after another in a database. A query would parse the whole file for each game;
// this reads it once and remembers only where each CRC-32 and serial number stands.
#pragma once

#include "library/database_info.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

// Databases hold a serial number as a binary of this size, padded with zero bytes.
constexpr size_t DATABASE_SERIAL_SIZE = 10;

// Keys with the offsets of their records, sorted.
template <size_t key_size>
using database_key_table = std::vector<std::pair<std::array<char, key_size>, uint32_t>>;

struct database_lookup {
    std::string path;
    database_key_table<sizeof(uint32_t)> crcs;
    database_key_table<DATABASE_SERIAL_SIZE> serials;
};

// A file that is no database gives a lookup that finds nothing, and a damaged one finds the games
// before the damage.
[[nodiscard]] database_lookup database_lookup_new(std::string_view rdb_path);

// The first such record in the file. A CRC-32 of 0 and an empty serial stand for none.
std::optional<database_info_t> database_lookup_crc(const database_lookup &lookup, uint32_t crc);
std::optional<database_info_t> database_lookup_serial(const database_lookup &lookup,
                                                      std::string_view serial);
