// The service's answers; the conditions in them are tested against the same bytes as memory.
#include "fuzz.h"
#include "online/razorov/documents.h"

void fuzz(fuzz_input input)
{
    razorov_get_value(as_text(input), "Token");
    auto sets = razorov_parse_sets(as_text(input));
    if (!sets)
        return;
    const razorov_memory_block_t memory[] = {{nullptr, 3}, {input.data(), input.size()}};
    for (int frame = 0; frame < 3; ++frame) {
        for (razorov_entry_t &entry : sets->core)
            razorov_test_condsets(entry.condsets, memory);
    }
    razorov_deactivate_unlocks(*sets, as_text(input));
}
