// For tests that a piece of work grows in step with its input, and not faster: the time a job
// takes on the processor, so that other programs on the machine count for little.
#pragma once

#include <algorithm>
#include <ctime>

namespace test {

// The least of three runs, in seconds.
template <typename Job> double processor_seconds(Job &&job)
{
    double least = 1e9;
    for (int run = 0; run < 3; run++) {
        const std::clock_t start = std::clock();
        job();
        least = std::min(least, double(std::clock() - start) / CLOCKS_PER_SEC);
    }
    return least;
}

// How many times longer the job takes on an input `factor` times as large. Work that grows with
// the square of its input gives about factor², linear work about factor.
template <typename Job> double growth(Job &&job, unsigned size, unsigned factor)
{
    const double small = processor_seconds([&] { job(size); });
    const double large = processor_seconds([&] { job(size * factor); });
    return large / std::max(small, 1e-4);
}

} // namespace test
