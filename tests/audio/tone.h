// Making and measuring pure tones.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace test {

inline double tone_at(size_t frame, double hertz, double rate)
{
    return std::sin(2 * std::numbers::pi * hertz * frame / rate);
}

struct tone_fit {
    double amplitude;
    double signal_to_noise; // in decibels; whatever is not the tone counts as noise
};

// `samples` should hold a whole number of the tone's periods.
inline tone_fit measure_tone(std::span<const double> samples, double hertz, double rate)
{
    const double step = 2 * std::numbers::pi * hertz / rate;
    double sine = 0, cosine = 0;
    for (size_t i = 0; i < samples.size(); i++) {
        sine += samples[i] * std::sin(step * i) * 2 / samples.size();
        cosine += samples[i] * std::cos(step * i) * 2 / samples.size();
    }
    double noise = 0;
    for (size_t i = 0; i < samples.size(); i++)
        noise += std::pow(samples[i] - sine * std::sin(step * i) - cosine * std::cos(step * i), 2);
    const double amplitude = std::hypot(sine, cosine);
    return {amplitude, 10 * std::log10(amplitude * amplitude / 2 / (noise / samples.size()))};
}

} // namespace test
