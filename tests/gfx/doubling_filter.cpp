// A filter plug-in for the tests: it doubles each pixel in both directions and widens it to 32
// bits, adding the parameter "bias". It keeps a copy of the frame, sized when it is created.
#include "gfx/softfilter.h"

#include <vector>

namespace {

// create fills rows, copy and bias once; get_work_packets sets the other fields for each frame
// before any packet runs. The workers share the object and only read these fields, apart from
// writing to separate parts of copy and output.
struct doubler {
    // The packets point at these elements, so the vector must not grow once create has returned.
    std::vector<unsigned> rows; // the first of each thread; the others follow at equal steps
    std::vector<uint32_t> copy;
    int bias;
    unsigned width, height;
    const uint8_t *input;
    uint8_t *output;
    size_t input_stride, output_stride;
};

void *create(const softfilter_config *config, unsigned, unsigned, unsigned max_width,
             unsigned max_height, unsigned threads, unsigned, void *userdata)
{
    // The copy has room for the announced maximum only, and work reaches it through at(), so a
    // frame with more pixels throws instead of writing past the end.
    auto *filter = new doubler{.copy = std::vector<uint32_t>(max_width * max_height)};
    for (unsigned row = 0; row < threads; row++)
        filter->rows.push_back(row);
    // The filter file spells this key with the filter's short name in front, as in "double_bias =
    // 5". Without it the bias is 0.
    config->get_int(userdata, "bias", &filter->bias, 0);
    return filter;
}

// With three threads the worker that starts at row 1 takes rows 1, 4, 7 and so on. Input row y
// goes to output rows 2y and 2y+1 alone, so no two workers write the same row and no lock is
// needed.
void work(void *instance, void *first_row)
{
    doubler &filter = *static_cast<doubler *>(instance);
    for (unsigned y = *static_cast<unsigned *>(first_row); y < filter.height;
         y += filter.rows.size()) {
        // Strides count bytes, so the row is found on the byte pointer before the cast to pixels.
        auto *in = reinterpret_cast<const uint16_t *>(filter.input + y * filter.input_stride);
        for (unsigned x = 0; x < filter.width; x++) {
            // The 16-bit value is widened as a number, with no conversion of its colour channels.
            const uint32_t pixel = filter.copy.at(y * filter.width + x) = in[x] + filter.bias;
            for (const unsigned row : {2 * y, 2 * y + 1}) {
                auto *out =
                    reinterpret_cast<uint32_t *>(filter.output + row * filter.output_stride);
                out[2 * x] = out[2 * x + 1] = pixel;
            }
        }
    }
}

// No pixel is touched here. The caller runs the packets afterwards, so input and output must stay
// valid until the last one is done.
void get_work_packets(void *instance, softfilter_work_packet *packets, void *output,
                      size_t output_stride, const void *input, unsigned width, unsigned height,
                      size_t input_stride)
{
    doubler &filter = *static_cast<doubler *>(instance);
    filter.width = width;
    filter.height = height;
    filter.input = static_cast<const uint8_t *>(input);
    filter.output = static_cast<uint8_t *>(output);
    filter.input_stride = input_stride;
    filter.output_stride = output_stride;
    for (unsigned &row : filter.rows)
        *packets++ = {work, &row};
}

void query_output_size(void *, unsigned *out_width, unsigned *out_height, unsigned width,
                       unsigned height)
{
    *out_width = 2 * width;
    *out_height = 2 * height;
}

constexpr softfilter_implementation implementation = {
    .query_input_formats = [] { return SOFTFILTER_FMT_RGB565; },
    .query_output_formats = [](unsigned) { return SOFTFILTER_FMT_XRGB8888; },
    .create = create,
    .destroy = [](void *instance) { delete static_cast<doubler *>(instance); },
    .query_num_threads = [](void *instance) -> unsigned {
        // This must equal the number of packets that get_work_packets writes, as the caller's
        // array has to hold them; both come from rows.
        return static_cast<doubler *>(instance)->rows.size();
    },
    .query_output_size = query_output_size,
    .get_work_packets = get_work_packets,
    .api_version = SOFTFILTER_API_VERSION,
    .ident = "Doubler",
    .short_ident = "double",
};

} // namespace

const softfilter_implementation *softfilter_get_implementation(unsigned)
{
    return &implementation;
}
