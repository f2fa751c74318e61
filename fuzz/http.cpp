// A server's answer, which must mean the same in one piece and byte by byte.
#include "fuzz.h"
#include "ruzidaze-common/net/http_response.h"

#include <cstdlib>

void fuzz(fuzz_input input)
{
    http_response whole;
    http_response_feed(whole, as_text(input));
    http_response_close(whole);

    http_response trickled;
    for (const char byte : as_text(input))
        http_response_feed(trickled, {&byte, 1});
    http_response_close(trickled);

    if (whole.part != trickled.part || (whole.part == P_DONE && whole.body != trickled.body))
        std::abort();
}
