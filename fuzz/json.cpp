/*
 * Parses JSON and copies each key, string and number handed over, so that the whole view is read.
 */
#include "fuzz.h"
#include "ruzidaze-common/formats/json/jsonsax.h"

namespace {

int keep(void *copy, std::string_view text)
{
    *static_cast<std::string *>(copy) = text;
    return 0;
}

} // namespace

void fuzz(fuzz_input input)
{
    std::string copy;
    jsonsax_parse(as_text(input), {.key = keep, .string = keep, .number = keep}, &copy);
}
