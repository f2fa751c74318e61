// The interface of audio filter plug-ins. A plug-in is a shared library that lies beside a DSP
// configuration file and exports dspfilter_get_implementation; all records have the C layout.
#pragma once

#include "ruzidaze-common/dynamic/plugin_config.h"

extern "C" {

constexpr unsigned DSPFILTER_API_VERSION = 1;

// The core API's mask of the processor's features.
using dspfilter_simd_mask_t = unsigned;

struct dspfilter_info {
    float input_rate; // Hz
};

// Interleaved stereo.
struct dspfilter_input {
    const float *samples;
    unsigned frames;
};

// A filter may work in place or answer with a buffer of its own, of any length.
struct dspfilter_output {
    float *samples;
    unsigned frames;
};

// Reads a filter's parameters, "filterN_KEY" or else "SHORTIDENT_KEY", while `init` runs.
using dspfilter_config = plugin_config;

struct dspfilter_implementation {
    // Returns the filter's state, null on failure.
    void *(*init)(const dspfilter_info *info, const dspfilter_config *config, void *userdata);
    void (*process)(void *state, dspfilter_output *output, const dspfilter_input *input);
    void (*free)(void *state);
    unsigned api_version;
    const char *ident;       // for people
    const char *short_ident; // for the configuration file
};

// Null when the plug-in has nothing for this processor.
const dspfilter_implementation *dspfilter_get_implementation(dspfilter_simd_mask_t mask);
using dspfilter_get_implementation_t = decltype(&dspfilter_get_implementation);
}
