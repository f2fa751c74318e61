// The resampler that never starts, so that choosing it runs the game without sound.
#include "audio/audio_resampler.h"

const kesta_resampler_t null_resampler = {
    .init = [](double) -> void * { return nullptr; },
    .process = [](void *, resampler_data *) {},
    .free = [](void *) {},
    .api_version = RESAMPLER_API_VERSION,
    .ident = "null",
    .short_ident = "null",
};
