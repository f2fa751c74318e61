// The arithmetic that the voices, the echo and the mixer share.
#pragma once

#include <cstdint>
#include <limits>

namespace snes {

template <typename T> struct Stereo {
    T left, right;
};

/// Volumes, envelope levels and filter coefficients are fractions of this. They are applied by
/// division, which rounds towards zero, and not by shifting.
constexpr int UNITY = 128;

constexpr Stereo<int8_t> FULL_VOLUME = {UNITY - 1, UNITY - 1};

/// `value`, limited to the range of the narrower type.
template <typename Narrow, typename Wide> constexpr Wide saturate(Wide value)
{
    if (static_cast<Narrow>(value) == value) [[likely]]
        return value;
    return value < 0 ? std::numeric_limits<Narrow>::min() : std::numeric_limits<Narrow>::max();
}

template <typename Wide> constexpr int32_t clamp_sample(Wide value)
{
    return static_cast<int32_t>(saturate<int16_t>(value));
}

} // namespace snes
