// What the calls and tables of a query do.
#pragma once

#include "ruzidaze-db/query.h"

// The first function whose name begins with the identifier; null when there is none.
kesta_query_func query_find_function(std::string_view identifier);

// A table; the arguments are its keys and values in turn. True for an input that is no map.
bool func_all_map(const vmsgpack_dom_value &input, std::span<const query_argument> arguments);
