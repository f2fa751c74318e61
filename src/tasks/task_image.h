// Loads a PNG file in the background, a little in each pass, so that no frame waits for it.
#pragma once

#include "ruzidaze-common/queues/task_queue.h"

#include <string>
#include <string_view>

// For the types "cb_menu_wallpaper" and "cb_menu_boxart" the callback's task data is a
// `texture_image` in the video driver's channel order, or null with an error when the file is no
// whole PNG. A file of any other type is only read. False, and no task, when it cannot be opened.
bool kesta_task_push_image_load(const std::string &fullpath, std::string_view type,
                                zelto_task_callback_t callback, void *user_data);
