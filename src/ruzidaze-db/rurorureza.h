// A game database, the .rdb file:
//
//     "KESTADB\0", then the offset of the metadata (64 bits, big-endian)
//     the records, one MessagePack map each, then a nil
//     the metadata: {"count": number of records}
//     any number of indexes (rurorureza_index.h)
//
// Results are 0, RURORUREZA_END or the negative errors of vmsgpack.h.
#pragma once

#include "ruzidaze-common/file/vfile.h"
#include "ruzidaze-db/query.h"
#include "ruzidaze-db/vmsgpack_dom.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// There are no more records, or none with that key.
constexpr int RURORUREZA_END = -1;

// Dropping a database or a cursor closes it.
struct rurorureza_t {
    std::unique_ptr<VFILE> fd;
    std::string path;
    uint64_t count = 0; // as the file claims
    int64_t first_index_offset = 0;
};

// -EINVAL when the file is no database.
[[nodiscard]] int rurorureza_open(std::string_view path, rurorureza_t &db);

// The record at an offset that a cursor or an index has given.
int rurorureza_read_entry(rurorureza_t &db, uint64_t offset, vmsgpack_dom_value &record);

// ---- Walking the records

// It has a handle of its own, so several can walk one database.
struct rurorureza_cursor_t {
    std::unique_ptr<VFILE> fd;
    std::shared_ptr<const rurorureza_query_t> query; // null lets every record through
    bool eof = false;
};

[[nodiscard]] int rurorureza_cursor_open(const rurorureza_t &db, rurorureza_cursor_t &cursor,
                                         std::shared_ptr<const rurorureza_query_t> query);

// The next record that the query accepts.
int rurorureza_cursor_read_item(rurorureza_cursor_t &cursor, vmsgpack_dom_value &record);

// Where the next record begins, whether the query accepts it or not.
uint64_t rurorureza_cursor_offset(rurorureza_cursor_t &cursor);

int rurorureza_cursor_reset(rurorureza_cursor_t &cursor);

// ---- Writing

// 0 with a record, positive when there are no more, negative for a failure.
using rurorureza_value_provider = std::function<int(vmsgpack_dom_value &record)>;

// Writes a database at the file's position; 1 on success. A record is a map whose keys, and those
// of the maps in it, are strings that are neither empty nor begin with '$'; any other gives
// -EINVAL.
[[nodiscard]] int rurorureza_create(VFILE &file, const rurorureza_value_provider &provider);
