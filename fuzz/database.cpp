/*
 * Opens the input as a database in two ways: through a list made with a query, and through a
 * lookup by key.
 */
#include "fuzz.h"
#include "library/database_info.h"
#include "ruzidaze-db/rurorureza_index.h"

#include <tuple>

void fuzz(fuzz_input input)
{
    const std::string path = as_file(input, "input.rdb");
    std::ignore = database_info_list_new(path, "or({name: glob('*a*')}, {size: between(1, 9)})");

    rurorureza_t database;
    vmsgpack_dom_value record;
    // 0 means that the database opened.
    if (rurorureza_open(path, database) == 0)
        rurorureza_find_entry(database, "crc", "abcd", record);
}
