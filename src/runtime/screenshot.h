// Screenshots, as 24-bit PNG files in the screenshot directory or else beside the content.
#pragma once

#include <string_view>

/// Takes a shot of the screen without the menu when the video driver can read it back, and of the
/// core's last frame otherwise. Logs the outcome and shows it on screen.
bool take_screenshot();

/// The two sources, without any message.
bool take_screenshot_viewport();
bool take_screenshot_raw();

/// Writes one picture into `folder`, in the background where the program has a worker, so a
/// failure to store it is told later. `frame` is its bottom row and `pitch` the distance in bytes
/// from a row to the one above. The pixels are BGR24 when `bgr24` is set, else in the core's
/// format.
bool screenshot_dump(std::string_view folder, const void *frame, unsigned width, unsigned height,
                     int pitch, bool bgr24);

/// Returns once every shot that was taken is stored.
void screenshot_wait();
