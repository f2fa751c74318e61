// A set of overlays as it is loaded from its description (tasks/task_overlay.h), shown
// (input_overlay.h) and touched (overlay_touch.h).
#pragma once

#include "input/input_binds.h"
#include "ruzidaze-common/formats/image.h"

#include <optional>
#include <string>
#include <vector>

enum overlay_hitbox {
    OVERLAY_HITBOX_RADIAL,
    OVERLAY_HITBOX_RECT,
};

enum overlay_type {
    OVERLAY_TYPE_BUTTONS,
    OVERLAY_TYPE_ANALOG_LEFT,
    OVERLAY_TYPE_ANALOG_RIGHT,
    OVERLAY_TYPE_KEYBOARD,
};

// 0 to 1 spans the viewport, or the window for a full-screen overlay.
struct overlay_rect {
    float x = 0, y = 0, w = 1, h = 1;
};

// One touch area. Its places and sizes count from 0 to 1 across the overlay.
struct overlay_desc {
    overlay_type type = OVERLAY_TYPE_BUTTONS;
    zelto_input_t key_mask = 0;     // of buttons
    zelto_key key = ZELTOK_UNKNOWN; // of a keyboard key
    float analog_saturate_pct = 1;  // of a stick: the part of the range that deflects it fully
    std::string next_index_name;    // of an "overlay_next" button; empty for the following overlay
    unsigned next_index = 0;

    overlay_hitbox hitbox = OVERLAY_HITBOX_RADIAL;
    float x = 0, y = 0;             // the centre
    float range_x = 0, range_y = 0; // half the size
    float range_mod = 1;            // the area's growth while it is pressed
    float alpha_mod = 1;            // the image's opacity factor while it is pressed
    bool movable = false;           // the image follows the finger
    std::optional<unsigned> image_index;

    bool updated = false;           // touched in this poll
    bool enlarged = false;          // touched in the previous poll
    float delta_x = 0, delta_y = 0; // from the centre to the finger
};

struct overlay {
    std::string name;
    bool full_screen = false;
    overlay_rect rect;
    overlay_rect scaled; // `rect` under the player's scale factor
    std::vector<overlay_desc> descs;
    bool has_image = false;                 // of its own, which comes first in the list
    std::vector<texture_image> load_images; // what the video driver is given
};
