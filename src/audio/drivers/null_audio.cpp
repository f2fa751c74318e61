// The driver that takes everything at once and plays nothing.
#include "audio/audio_driver.h"

#include "runtime/log.h"

namespace {

void *null_audio_init(const char *, unsigned, unsigned)
{
    KESTA_ERR("Using the null audio driver. Kestavane will be silent.");
    // Nothing needs storing, but a null result is how the other drivers report failure, so the
    // address of a static byte serves as state. It is never freed.
    static char token;
    return &token;
}

bool answer_yes(void *)
{
    return true;
}

} // namespace

// A write claims the full size at once, so it neither waits nor comes up short.
const audio_driver_t audio_null = {
    .init = null_audio_init,
    .write = [](void *, const void *, size_t size) -> ssize_t { return size; },
    .stop = answer_yes,
    .start = answer_yes,
    .alive = answer_yes,
    .set_nonblock_state = [](void *, bool) {},
    .free = [](void *) {},
    .use_float = answer_yes,
    .ident = "null",
    .write_avail = [](void *) -> size_t { return 0; },
};
