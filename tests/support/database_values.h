// Short ways to write database records in tests, and to store them.
#pragma once

#include "ruzidaze-db/rurorureza.h"

namespace test {

inline vmsgpack_dom_value
record(std::initializer_list<std::pair<const char *, vmsgpack_dom_value>> fields)
{
    vmsgpack_dom_value map = {.type = RDT_MAP};
    for (const auto &[key, value] : fields)
        map.map.push_back({vmsgpack_dom_string(key), value});
    return map;
}

// The result is that of rurorureza_create.
inline int write_database(const std::string &path, const std::vector<vmsgpack_dom_value> &records)
{
    size_t next = 0;
    return rurorureza_create(*zelto_fopen(path, VFILE_MODE_WRITE), [&](vmsgpack_dom_value &value) {
        if (next == records.size())
            return 1;
        value = records[next++];
        return 0;
    });
}

} // namespace test
