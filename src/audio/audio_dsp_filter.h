// A chain of filter plug-ins, which runs at the core's rate ahead of the resampler. Its file says
//
//     filters = 2
//     filter0 = "SHORTIDENT"
//     filter1 = "SHORTIDENT"
//
// followed by the filters' parameters. No plug-in comes with Kestavane; see dspfilter.h.
#pragma once

#include "audio/dspfilter.h"
#include "audio/stereo_frame.h"
#include "ruzidaze-common/dynamic/dylib.h"
#include "ruzidaze-common/file/config_file.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

struct kesta_dsp_plug {
    dylib_t lib;
    const dspfilter_implementation *impl;
};

struct kesta_dsp_instance {
    const dspfilter_implementation *impl;
    std::unique_ptr<void, void (*)(void *)> impl_data;
};

// The instances come last so that they are freed while their code is still loaded.
struct kesta_dsp_filter_t {
    std::unique_ptr<config_file_t> conf;
    std::vector<kesta_dsp_plug> plugs;
    std::vector<kesta_dsp_instance> instances;
};

// Null when the file cannot be read or one of its filters cannot be started.
std::unique_ptr<kesta_dsp_filter_t> kesta_dsp_filter_new(std::string_view config_path,
                                                         float sample_rate);

// The result lies in `input`, which may be overwritten, or in a plug-in's buffer.
std::span<const stereo_frame> kesta_dsp_filter_process(kesta_dsp_filter_t &chain,
                                                       std::span<stereo_frame> input);
