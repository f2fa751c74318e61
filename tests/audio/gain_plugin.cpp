// A filter plug-in for the tests: multiplies by "factor" and repeats each frame "repeat" times.
#include "audio/dspfilter.h"

#include <vector>

namespace {

struct gain {
    float factor;
    int repeat;
    // Kept in the state because process hands out a pointer to it. That pointer holds until the
    // next call of process or the release of the filter.
    std::vector<float> output;
};

void *init(const dspfilter_info *info, const dspfilter_config *config, void *userdata)
{
    // Refuses any other rate by returning null, so a chain comes up only when the host passes
    // 48000.
    if (info->input_rate != 48000)
        return nullptr;
    auto *state = new gain;
    // Asks for the bare name. Which filter's parameter is meant is settled by the host, through
    // userdata.
    config->get_float(userdata, "factor", &state->factor, 1);
    config->get_int(userdata, "repeat", &state->repeat, 1);
    return state;
}

void process(void *data, dspfilter_output *output, const dspfilter_input *input)
{
    gain &state = *static_cast<gain *>(data);
    state.output.clear();
    // Counts output frames, and the division finds the input frame: with a repeat of 2, outputs 0
    // and 1 come from input 0, and 2 and 3 from input 1.
    for (unsigned i = 0; i < input->frames * state.repeat; i++) {
        for (unsigned channel = 0; channel < 2; channel++)
            state.output.push_back(input->samples[i / state.repeat * 2 + channel] * state.factor);
    }
    *output = {state.output.data(), input->frames * state.repeat};
}

constexpr dspfilter_implementation IMPLEMENTATION = {
    init,        process, [](void *state) { delete static_cast<gain *>(state); },
    API_VERSION, "Gain",  NAME,
};

} // namespace

// The mask is ignored, as there is one version for all processors. The table is static and lasts
// as long as the library is loaded.
const dspfilter_implementation *dspfilter_get_implementation(dspfilter_simd_mask_t)
{
    return &IMPLEMENTATION;
}
