/*
 * Builds sorted tables from CRC-32 and serial keys to record offsets, then answers lookups by
 * binary search and a single record read. database_lookup_new scans the file once through
 * read_keys and sorts the tables, which find_record needs for its search. A lookup reopens the
 * file by the stored path, so no handle stays open between calls.
 */
#include "library/database_lookup.h"

#include "runtime/log.h"
#include "ruzidaze-common/utils/byte_order.h"
#include "ruzidaze-db/rurorureza.h"

#include <algorithm>
#include <cstring>

namespace {

template <size_t key_size>
void add_key(database_key_table<key_size> &table, const vmsgpack_dom_value *field, uint32_t offset)
{
    // The size must be exact because the key array is filled completely and compared as a whole.
    if (!field || field->type != RDT_BINARY || field->bytes.size() != key_size)
        return;
    std::array<char, key_size> key;
    field->bytes.copy(key.data(), key_size);
    table.emplace_back(key, offset);
}

// RURORUREZA_END when the whole file was read.
int read_keys(database_lookup &lookup)
{
    rurorureza_t db;
    rurorureza_cursor_t cursor;
    int result = rurorureza_open(lookup.path, db);
    if (result == 0)
        result = rurorureza_cursor_open(db, cursor, nullptr);

    vmsgpack_dom_value record;
    while (result == 0) {
        // Taken before the read, which moves the cursor on to the next record.
        const uint64_t offset = rurorureza_cursor_offset(cursor);
        result = rurorureza_cursor_read_item(cursor, record);
        add_key(lookup.crcs, vmsgpack_dom_value_map_value(record, "crc"), offset);
        add_key(lookup.serials, vmsgpack_dom_value_map_value(record, "serial"), offset);
    }
    return result;
}

template <size_t key_size>
std::optional<database_info_t> find_record(const std::string &path,
                                           const database_key_table<key_size> &table,
                                           const std::array<char, key_size> &key)
{
    // Pairs compare by key and then by offset, so a search with offset 0 lands on the lowest
    // offset of the key. With entries for one key at 40 and 900, the record at 40 is found.
    const auto entry = std::lower_bound(table.begin(), table.end(), std::pair(key, uint32_t(0)));
    if (entry == table.end() || entry->first != key)
        return std::nullopt;

    rurorureza_t db;
    vmsgpack_dom_value record;
    if (rurorureza_open(path, db) != 0 || rurorureza_read_entry(db, entry->second, record) != 0)
        return std::nullopt;
    return database_info_from_record(record);
}

} // namespace

database_lookup database_lookup_new(std::string_view rdb_path)
{
    database_lookup lookup = {.path = std::string(rdb_path)};
    // After an error the keys gathered so far stay in use, so the tables are sorted in any case.
    if (const int result = read_keys(lookup); result != RURORUREZA_END)
        KESTA_ERR("Could not read database '%s': %s\n", lookup.path.c_str(),
                  std::strerror(-result));
    std::sort(lookup.crcs.begin(), lookup.crcs.end());
    std::sort(lookup.serials.begin(), lookup.serials.end());
    return lookup;
}

// Both check the record that they find, since the file may have been replaced by a download.

std::optional<database_info_t> database_lookup_crc(const database_lookup &lookup, uint32_t crc)
{
    std::array<char, sizeof crc> key;
    // Stored big-endian to match the raw bytes that add_key took from the record.
    store_be32(key.data(), crc);
    auto info = find_record(lookup.path, lookup.crcs, key);
    return crc != 0 && info && info->crc32 == crc ? info : std::nullopt;
}

std::optional<database_info_t> database_lookup_serial(const database_lookup &lookup,
                                                      std::string_view serial)
{
    // Zero-filled, so that a short serial is padded as in the database. A serial of more than ten
    // characters is cut here, but the comparison below uses the whole text.
    std::array<char, DATABASE_SERIAL_SIZE> key = {};
    serial.copy(key.data(), key.size());
    auto info = find_record(lookup.path, lookup.serials, key);
    return !serial.empty() && info && info->serial == serial ? info : std::nullopt;
}
