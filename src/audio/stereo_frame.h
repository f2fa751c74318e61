// One instant of sound as the filters and resamplers see it.
#pragma once

// Full scale is -1 to 1. An array of these is laid out as interleaved stereo.
struct stereo_frame {
    float left, right;

    void add(const stereo_frame &other, float weight)
    {
        left += other.left * weight;
        right += other.right * weight;
    }
};
