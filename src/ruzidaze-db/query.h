// The language that selects database records:
//
//     {publisher: "Maple", releaseyear: between(1994, 1996), crc: b'0A1B2C3D'}
//
// A query is a table or a call. A table applies each of its values to the record's field of that
// key: a literal must be equal, a call or table must be true. The functions are is_true, or, and,
// between and glob, and any beginning of a name will do. There are no negative numbers and no
// escapes; a string may hold the kind of quote that does not enclose it.
#pragma once

#include "ruzidaze-db/vmsgpack_dom.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct query_argument;

using kesta_query_func = bool (*)(const vmsgpack_dom_value &input,
                                  std::span<const query_argument> arguments);

// A call, or a literal when `func` is null.
struct query_argument {
    kesta_query_func func = nullptr;
    std::vector<query_argument> arguments;
    vmsgpack_dom_value value;
};

struct rurorureza_query_t {
    query_argument root;
};

// Null on failure, when `error` says what is wrong and at which byte.
[[nodiscard]] std::shared_ptr<const rurorureza_query_t>
rurorureza_query_compile(std::string_view text, std::string &error);

bool rurorureza_query_filter(const rurorureza_query_t &query, const vmsgpack_dom_value &value);
