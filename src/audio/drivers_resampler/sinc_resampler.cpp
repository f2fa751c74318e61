// The default resampler: a Kaiser-windowed sinc kernel, tabulated at 256 positions between two
// input frames and interpolated linearly between those.
#include "audio/audio_resampler.h"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

// Time counts input frames in 8.24 fixed point; the fraction is a phase and a place within it.
constexpr unsigned PHASES = 256;
constexpr unsigned SUBPHASE_BITS = 16;
constexpr uint32_t SUBPHASES = 1u << SUBPHASE_BITS;
constexpr uint32_t ONE_FRAME = PHASES * SUBPHASES;

constexpr unsigned BASE_TAPS = 16;
constexpr unsigned TAPS_PER_ROUND = 4; // the tap loop is unrolled this far
constexpr double BASE_CUTOFF = 0.825;  // of half the lower of the two rates
constexpr double KAISER_BETA = 5.5;

struct kernel_tap {
    float weight;
    float delta; // to the weight of the next phase
};

struct kesta_sinc_resampler_t {
    unsigned taps;
    std::vector<kernel_tap> phase_table; // `taps` entries for each phase
    // Every frame is stored twice, `taps` apart, so that the latest `taps` frames always lie side
    // by side from `newest` on.
    std::vector<stereo_frame> history;
    unsigned newest = 0;
    uint32_t time = 0;
};

// The modified Bessel function of the first kind and order 0, by its power series.
double bessel_i0(double x)
{
    constexpr int TERMS = 18;
    const double quarter_square = x * x / 4;
    double sum = 0;
    double term = 1;
    for (int k = 1; k <= TERMS; k++) {
        sum += term;
        term *= quarter_square / (k * k);
    }
    return sum;
}

// The kernel at `position`, which runs from 0 to PHASES * taps.
float kernel_weight(unsigned position, unsigned taps, double cutoff)
{
    static const double window_peak = bessel_i0(KAISER_BETA);
    const double w = 2.0 * position / (PHASES * taps) - 1;
    const double x = std::numbers::pi * cutoff * (taps / 2) * w;
    const double sinc = std::abs(x) < 0.00001 ? 1 : std::sin(x) / x;
    const double window = bessel_i0(KAISER_BETA * std::sqrt(static_cast<float>(1 - w * w)));
    return static_cast<float>(cutoff * sinc * window / window_peak);
}

std::vector<kernel_tap> make_phase_table(unsigned taps, double cutoff)
{
    std::vector<kernel_tap> table(PHASES * taps);
    float weight = kernel_weight(0, taps, cutoff);
    for (unsigned position = 0; position < PHASES * taps; position++) {
        const float next = kernel_weight(position + 1, taps, cutoff);
        table[position % PHASES * taps + position / PHASES] = {weight, next - weight};
        weight = next;
    }
    return table;
}

void *resampler_sinc_new(double bandwidth_mod)
{
    unsigned taps = BASE_TAPS;
    double cutoff = BASE_CUTOFF;
    if (bandwidth_mod < 1) {
        // A lower cutoff stretches the kernel, which needs more taps to stay as steep.
        cutoff *= bandwidth_mod;
        taps = static_cast<unsigned>(std::ceil(BASE_TAPS / bandwidth_mod));
        taps = (taps + TAPS_PER_ROUND - 1) / TAPS_PER_ROUND * TAPS_PER_ROUND;
    }
    return new kesta_sinc_resampler_t{
        .taps = taps,
        .phase_table = make_phase_table(taps, cutoff),
        .history = std::vector<stereo_frame>(2 * taps),
    };
}

// Most of the time that sound costs is spent here.
stereo_frame convolve(const stereo_frame *history, const kernel_tap *kernel, unsigned taps,
                      float subphase)
{
    stereo_frame sum = {};
    const stereo_frame *const end = history + taps;
    do {
#pragma GCC unroll 4
        for (unsigned i = 0; i < TAPS_PER_ROUND; i++)
            sum.add(history[i], kernel[i].weight + subphase * kernel[i].delta);
        history += TAPS_PER_ROUND;
        kernel += TAPS_PER_ROUND;
    } while (history != end);
    return sum;
}

void resampler_sinc_process(void *state, resampler_data *data)
{
    auto &sinc = *static_cast<kesta_sinc_resampler_t *>(state);
    const auto step = static_cast<uint32_t>(ONE_FRAME / data->ratio);
    const unsigned taps = sinc.taps;
    const kernel_tap *const table = sinc.phase_table.data();
    stereo_frame *const history = sinc.history.data();
    unsigned newest = sinc.newest;
    uint32_t time = sinc.time;

    const stereo_frame *in = data->data_in;
    const stereo_frame *const in_end = in + data->input_frames;
    stereo_frame *out = data->data_out;
    while (in != in_end) {
        for (; in != in_end && time >= ONE_FRAME; time -= ONE_FRAME) {
            newest = (newest == 0 ? taps : newest) - 1;
            history[newest] = history[newest + taps] = *in++;
        }
        for (; time < ONE_FRAME; time += step) {
            const float subphase = static_cast<int>(time % SUBPHASES) * (1.0f / SUBPHASES);
            *out++ = convolve(history + newest, table + time / SUBPHASES * taps, taps, subphase);
        }
    }

    sinc.newest = newest;
    sinc.time = time;
    data->output_frames = out - data->data_out;
}

void resampler_sinc_free(void *state)
{
    delete static_cast<kesta_sinc_resampler_t *>(state);
}

} // namespace

const kesta_resampler_t sinc_resampler = {
    .init = resampler_sinc_new,
    .process = resampler_sinc_process,
    .free = resampler_sinc_free,
    .api_version = RESAMPLER_API_VERSION,
    .ident = "sinc",
    .short_ident = "sinc",
};
