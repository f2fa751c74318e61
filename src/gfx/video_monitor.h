// Frame timing: the frames-per-second texts, the estimate of the display's real refresh rate, and
// the decision whether vsync can pace the core.
#pragma once

#include <cstdint>
#include <string_view>

// The next three belong to the thread that draws; their texts are valid until its next frame.

// Counts a frame presented at `now` (in microseconds). Gives a new window title, or null while the
// last one stands.
const char *video_monitor_get_fps(uint64_t frame_count, int64_t now);

// The short text for the screen.
const char *video_monitor_fps_text(uint64_t frame_count);

// Both, for a context's title update: counts a frame presented just now and shows the short text
// when the user wants it.
const char *video_monitor_show_fps(uint64_t frame_count);

// The start of every window title; cut to 63 characters.
void video_monitor_set_title(std::string_view title);

// The refresh rate in Hz that the last frames suggest, their relative deviation and their number.
// False under threaded video and without enough frames.
bool video_monitor_fps_statistics(double *refresh_rate, double *deviation, unsigned *sample_points);

// Makes `hz` the configured refresh rate and says so on screen.
void video_monitor_set_refresh_rate(float hz);

// Forgets the measured frames.
void video_monitor_reset();

// Logs the estimate, when video stops.
void video_monitor_compute_fps_statistics();

// Forces non-blocking video when the core is too much faster than the display for vsync to pace it.
void video_monitor_adjust_system_rates();
