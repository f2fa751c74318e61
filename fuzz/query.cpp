/*
 * Compiles the input as a query and, if that succeeds, runs it on one record built only once.
 */
#include "ruzidaze-db/query.h"
#include "fuzz.h"
#include "support/database_values.h"

void fuzz(fuzz_input input)
{
    static const auto record = test::record(
        {{"name", vmsgpack_dom_string("A game [1994]")}, {"size", vmsgpack_dom_uint(5)}});
    std::string error;
    if (const auto query = rurorureza_query_compile(as_text(input), error))
        rurorureza_query_filter(*query, record);
}
