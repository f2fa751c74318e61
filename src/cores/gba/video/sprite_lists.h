// Which sprites lie on which line. OAM is sorted into these lists when it has changed, so that
// drawing a line never searches it.
#pragma once

#include "cores/gba/video/oam.h"

#include <span>

namespace gba {

// One list for each priority, and one for the sprites that shape the OBJ window.
constexpr uint32_t OBJ_WINDOW_LIST = PRIORITY_COUNT;
constexpr uint32_t OBJ_LIST_COUNT = PRIORITY_COUNT + 1;

extern uint8_t obj_priority_list[OBJ_LIST_COUNT][SCREEN_HEIGHT][OBJ_COUNT];
extern uint8_t obj_priority_count[OBJ_LIST_COUNT][SCREEN_HEIGHT];
extern uint8_t obj_alpha_count[SCREEN_HEIGHT]; // semi-transparent sprites on each line

void order_obj(uint32_t video_mode);

// The OAM numbers of a list's sprites on the current line, back to front.
inline std::span<const uint8_t> sprites_on_line(uint32_t list)
{
    return {obj_priority_list[list][current_line()], obj_priority_count[list][current_line()]};
}

} // namespace gba
