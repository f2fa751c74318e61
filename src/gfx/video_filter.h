// Software video filters: plug-ins that rework each frame on the CPU before it is drawn. This is
// the host: it reads the ".filt" file, loads the plug-in that it names from the same directory and
// runs its work on worker threads. What a plug-in has to offer is in softfilter.h.
#pragma once

#include "api/ruzidaze.h"

#include <cstddef>
#include <memory>
#include <string>

struct kesta_softfilter_t;

struct kesta_softfilter_deleter {
    void operator()(kesta_softfilter_t *filter) const;
};
using kesta_softfilter_ptr = std::unique_ptr<kesta_softfilter_t, kesta_softfilter_deleter>;

// As many threads as there are processors.
inline constexpr unsigned KESTA_SOFTFILTER_THREADS_AUTO = 0;

// A filter for RGB565 or XRGB8888 frames up to the given size. Null, with the reason logged, on
// failure.
kesta_softfilter_ptr kesta_softfilter_new(const std::string &filter_config, unsigned threads,
                                          zelto_pixel_format in_pixel_format, unsigned max_width,
                                          unsigned max_height);

// The size of the output for the largest input, and for a given one.
void kesta_softfilter_get_max_output_size(kesta_softfilter_t *filter, unsigned *width,
                                          unsigned *height);
void kesta_softfilter_get_output_size(kesta_softfilter_t *filter, unsigned *out_width,
                                      unsigned *out_height, unsigned width, unsigned height);

zelto_pixel_format kesta_softfilter_get_output_format(const kesta_softfilter_t *filter);

// Filters one frame and returns when all of it is done. Strides are in bytes.
void kesta_softfilter_process(kesta_softfilter_t *filter, void *output, size_t output_stride,
                              const void *input, unsigned width, unsigned height,
                              size_t input_stride);
