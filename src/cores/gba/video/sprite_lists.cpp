/*
 * Sorts the sprites of line_oam into lists by screen line, kept apart by priority and for the OBJ
 * window, and counts the semi-transparent ones. order_obj rebuilds everything from line_oam, which
 * must therefore be filled first.
 */
#include "cores/gba/video/sprite_lists.h"

#include <cstring>

namespace gba {

uint8_t obj_priority_list[OBJ_LIST_COUNT][SCREEN_HEIGHT][OBJ_COUNT];
uint8_t obj_priority_count[OBJ_LIST_COUNT][SCREEN_HEIGHT];
uint8_t obj_alpha_count[SCREEN_HEIGHT];

namespace {

// In the bitmap modes the pages take the place of the tiles before this one.
constexpr uint32_t FIRST_TILE_AFTER_BITMAP = 512;

bool is_drawn(oam_entry sprite, uint32_t video_mode)
{
    if (sprite.is_hidden() || sprite.mode() == obj_mode::prohibited || sprite.width() == 0)
        return false;
    if (video_mode >= FIRST_BITMAP_MODE && sprite.tile() < FIRST_TILE_AFTER_BITMAP)
        return false;
    // Only columns are tested here; a sprite off the screen vertically gets an empty range of
    // lines in enter_sprite.
    return !overlap(sprite.columns(), WHOLE_LINE).empty();
}

void enter_sprite(uint32_t number, oam_entry sprite)
{
    const uint32_t list = sprite.mode() == obj_mode::window ? OBJ_WINDOW_LIST : sprite.priority();
    const int32_t first = std::max(sprite.top(), 0);
    const int32_t end = std::min<int32_t>(sprite.top() + sprite.box_height(), SCREEN_HEIGHT);

    // A sprite enters one list, once for each line, so no count can pass OBJ_COUNT.
    for (int32_t line = first; line < end; ++line)
        obj_priority_list[list][line][obj_priority_count[list][line]++] = number;
    if (sprite.mode() == obj_mode::semi_transparent)
        for (int32_t line = first; line < end; ++line)
            ++obj_alpha_count[line];
}

} // namespace

void order_obj(uint32_t video_mode)
{
    std::memset(obj_priority_count, 0, sizeof obj_priority_count);
    std::memset(obj_alpha_count, 0, sizeof obj_alpha_count);

    // The lowest number is in front, so it is drawn last.
    for (uint32_t number = OBJ_COUNT; number-- > 0;)
        if (const oam_entry sprite = oam_entry_at(number); is_drawn(sprite, video_mode))
            enter_sprite(number, sprite);
}

} // namespace gba
