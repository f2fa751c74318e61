// The indexes at the end of a database. Each is a header, {"name", "key_size", "next"}, and a block
// of "next" bytes: for every record, sorted by key, the key and the record's offset (64 bits,
// little-endian).
#pragma once

#include "ruzidaze-db/rurorureza.h"

// Appends an index over a field that is, in every record, a unique binary of the same 1 to 255
// bytes. Otherwise says why not on standard output, writes nothing and gives -EINVAL.
[[nodiscard]] int rurorureza_create_index(rurorureza_t &db, std::string_view name,
                                          std::string_view field_name);

// RURORUREZA_END, with `record` untouched, when there is no such index or key.
int rurorureza_find_entry(rurorureza_t &db, std::string_view index_name, std::string_view key,
                          vmsgpack_dom_value &record);
