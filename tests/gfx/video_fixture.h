// Pictures to send and to expect, and a fixture that starts and stops the video output.
#pragma once

#include "gfx/fake_frontend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

inline constexpr uint32_t BLACK = 0x000000, RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF,
                          YELLOW = 0xFFFF00, WHITE = 0xFFFFFF;

// 0xRRGGBB pixels, top row first.
struct picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(unsigned x, unsigned y) const { return pixels.at(y * width + x); }
};

picture paint(unsigned width, unsigned height, const std::function<uint32_t(unsigned, unsigned)> &);
picture solid(unsigned width, unsigned height, uint32_t color);

// Has no symmetry, and only colours that every pixel format holds exactly.
picture pattern(unsigned width, unsigned height, unsigned seed = 0);

picture enlarged(const picture &source, unsigned factor);
picture turned_left(const picture &source, unsigned quarter_turns);

// Each channel may be off by `tolerance`.
testing::AssertionResult same(const picture &actual, const picture &expected, int tolerance = 0);

// Whether what was logged since the last look holds the text.
testing::AssertionResult logged(std::string_view text);

class Video : public testing::Test {
protected:
    Video();
    ~Video() override { stop(); }

    // Starts video for a core with frames of this size; the window is `video.scale` times that.
    bool start(unsigned width, unsigned height,
               zelto_pixel_format format = ZELTO_PIXEL_FORMAT_XRGB8888);
    void stop();

    // Sends a frame in the core's format, with `padding` pixels of rubbish after each row.
    void show(const picture &frame, unsigned padding = 0);

    video_viewport_t viewport();

    // Redraws the last frame and reads the viewport; empty when that fails.
    picture read_back();

    fake::frontend_t &frontend = fake::frontend;
    video_settings &video = fake::frontend.settings.video;

private:
    std::vector<uint8_t> frame_bytes;
};
