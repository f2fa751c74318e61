// A video driver that shows nothing and keeps what it is given.
#pragma once

#include "gfx/video_fixture.h"

#include <set>
#include <thread>

struct spy_t {
    bool starts = true;
    bool draws = true;
    bool focused = true;
    bool alive = true;
    video_viewport_t vp = {0, 0, 4, 4, 4, 4};
    std::function<void()> during_frame;

    video_info_t info;
    picture frame; // in the driver's own format, not as 0xRRGGBB; empty after a repeat
    std::string message;
    unsigned frames = 0;
    unsigned frees = 0;
    unsigned rotation = 0;
    std::vector<float> alphas;
    std::set<std::thread::id> threads; // that it was called on
};

extern spy_t spy;

class SpiedVideo : public Video {
protected:
    SpiedVideo();
};
