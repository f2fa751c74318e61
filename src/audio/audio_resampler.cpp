/*
 * Keeps the table of resamplers and replaces the running one on request. Lookup by index and
 * choice by name use the same table, so they agree on what is on offer.
 */
#include "audio/audio_resampler.h"

#include "frontend/program_traits.h"
#include "runtime/driver_table.h"
#include "runtime/special_lists.h"

#include <span>

namespace {

std::span<const kesta_resampler_t *const> resampler_drivers()
{
    // The null resampler has to stay last: a program without it gets a span one entry shorter.
    static constexpr const kesta_resampler_t *all[] = {&sinc_resampler, &CC_resampler,
                                                       &nearest_resampler, &null_resampler};
    return {all, std::size(all) - (program_traits.has_null_resampler ? 0 : 1)};
}

} // namespace

const kesta_resampler_t *audio_resampler_driver_find_handle(int index)
{
    return driver_table_handle(resampler_drivers(), index);
}

const char *audio_resampler_driver_find_ident(int index)
{
    return driver_table_ident(resampler_drivers(), index);
}

std::string config_get_audio_resampler_driver_options()
{
    return char_list_new_special(STRING_LIST_AUDIO_RESAMPLER_DRIVERS);
}

bool kesta_resampler_realloc(void **state, const kesta_resampler_t **backend,
                             const std::string &ident, double bandwidth_mod)
{
    // The old resampler goes first, so a failure below leaves the caller with none, not with the
    // old one.
    if (*state && *backend)
        (*backend)->free(*state);

    const kesta_resampler_t *chosen = driver_table_choose(resampler_drivers(), "resampler", ident);

    // A NaN fails both comparisons, so it is refused like a ratio out of range and `init` is not
    // called.
    const bool possible =
        bandwidth_mod >= RESAMPLER_MIN_RATIO && bandwidth_mod <= RESAMPLER_MAX_RATIO;
    *state = possible ? chosen->init(bandwidth_mod) : nullptr;
    *backend = *state ? chosen : nullptr;
    return *state != nullptr;
}
