// The interface between the host of the software video filters and a plug-in. A plug-in is a shared
// library that exports softfilter_get_implementation(); the layouts here are fixed by that.
#pragma once

#include "ruzidaze-common/dynamic/plugin_config.h"

#include <cstddef>
#include <cstdint>

inline constexpr unsigned SOFTFILTER_API_VERSION = 2;

inline constexpr unsigned SOFTFILTER_FMT_RGB565 = 1 << 0;
inline constexpr unsigned SOFTFILTER_FMT_XRGB8888 = 1 << 1;

// Reads the plug-in's parameters from the ".filt" file; `userdata` is the one given to `create`.
using softfilter_config = plugin_config;

// One thread's share of a frame.
struct softfilter_work_packet {
    void (*work)(void *instance, void *thread_data);
    void *thread_data;
};

struct softfilter_implementation {
    unsigned (*query_input_formats)();
    unsigned (*query_output_formats)(unsigned input_format);
    void *(*create)(const softfilter_config *config, unsigned in_format, unsigned out_format,
                    unsigned max_width, unsigned max_height, unsigned threads,
                    unsigned cpu_features, void *userdata);
    void (*destroy)(void *instance);
    // The number of packets in each frame.
    unsigned (*query_num_threads)(void *instance);
    void (*query_output_size)(void *instance, unsigned *out_width, unsigned *out_height,
                              unsigned width, unsigned height);
    // Strides are in bytes.
    void (*get_work_packets)(void *instance, softfilter_work_packet *packets, void *output,
                             size_t output_stride, const void *input, unsigned width,
                             unsigned height, size_t input_stride);
    unsigned api_version;
    const char *ident;       // for people
    const char *short_ident; // what a ".filt" file selects it by
};

extern "C" const softfilter_implementation *softfilter_get_implementation(unsigned cpu_features);
